# Where Wine's VariantChangeType departs from the published documentation,
# the stand-in keeps the documented answer: departure() names the page for
# such a line (INPUT, STAND-IN and WINE answers), or answers "".
#
# The rules rest on "DISP_E_OVERFLOW: The data pointed to by pvarSrc does not
# fit in the destination type" (VariantChangeType, oleauto.h, Return value)
# and on the conversions' rounding to the nearest integer (VarI4FromR8 and
# its kin round; a value below one half in size is 0).

# The text of a line's hex units, white space as a space; "" when it holds
# other units beyond ASCII.
function ascii(hex,    text) {
    text = units_text(hex, "")
    gsub(/[\t\r\n]/, " ", text)
    return text
}

function departure(input, standin, wine,    i, s, w, integer, text) {
    split(input, i, " ")
    split(standin, s, " ")
    split(wine, w, " ")
    integer = " 2 3 16 17 18 19 20 21 22 23 "
    # Between integer types of one width Wine reinterprets the bits (and
    # cuts a VT_UI8 to VT_UI2) where the value does not fit.
    if (index(integer, " " i[1] " ") && index(integer, " " i[2] " ") && s[1] == "8002000a" && w[1] == "00000000" &&
        w[3] != i[4])
        return "DISP_E_OVERFLOW: the value does not fit the destination type"
    # Wine finds reals from 2^62 in size on too large for VT_I8, up to
    # -2^63 itself, which fits exactly.
    if ((i[1] == 4 || i[1] == 5) && i[2] == 20 && s[1] == "00000000" && w[1] == "8002000a")
        return "a real below 2^63 in size fits VT_I8: no DISP_E_OVERFLOW"
    if (i[1] != 8) return ""
    text = ascii(i[4])
    # Text that both refuse, for different reasons: the documentation sets no
    # order between a malformed text and one too large.
    if ((s[1] == "80020005" && w[1] == "8002000a") || (s[1] == "8002000a" && w[1] == "80020005"))
        return "DISP_E_TYPEMISMATCH or DISP_E_OVERFLOW: both refuse the text"
    # Wine takes an exponent without digits in front of it as the number 0.
    if (s[1] == "80020005" && w[1] == "00000000" && text ~ /^[ \t]*[-+(]?[$]?[eE]/)
        return "DISP_E_TYPEMISMATCH: text without digits is no number"
    # Wine wraps an exponent of ten digits or more around, to any value.
    if (text ~ /[eE][-+]?[0-9]*[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][^0-9]*$/ && s[1] != "80020005")
        return "an exponent of ten digits or more is beyond every range: DISP_E_OVERFLOW or 0"
    gsub(/^[ \t]+|[ \t]+$/, "", text)
    if (text !~ /^[-+]?[0-9]*\.?[0-9]*[eE][-+]?[0-9]+$/ && text !~ /^[-+]?[0-9]*\.[0-9]+$/) return ""
    # Wine rounds a number below one half in size to 1 or -1, or finds it
    # too small for an unsigned type.
    if (s[1] == "00000000" && s[3] == 0 && text + 0 < 0.5 && text + 0 > -0.5 && (w[1] == "8002000a" || w[3] != 0))
        return "rounding to the nearest integer: below one half in size is 0"
    # Wine finds a text too small for VT_R4 an overflow, though it makes 0 of
    # the same value as VT_R8.
    if (i[2] == 4 && (s[3] == "00000000" || s[3] == "80000000") && w[1] == "8002000a" && text + 0 < 1e-38 &&
        text + 0 > -1e-38)
        return "a real too small for VT_R4 is 0, as from VT_R8"
    return ""
}
