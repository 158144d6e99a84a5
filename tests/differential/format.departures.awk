# Where Wine's _snwprintf departs from the published documentation of the
# run-time library's formatter (its reference pages on printf format fields:
# flags, precision; _snwprintf return value), the stand-in keeps the documented
# answer: departure() names the rule for such a line (INPUT, STAND-IN and
# WINE answers), or answers "".

function departure(input, standin, wine,    i, s, w, f, directive) {
    split(input, i, " ")
    split(standin, s, " ")
    split(wine, w, " ")
    if (i[1] == "wtol") return ""
    f = units_text(i[2], "?")
    gsub(/%%/, "", f)
    directive = "%[-+ #0]*[0-9*]*(\\.[0-9*]*)?(h|l|ll|w|I64|I32|I)?"
    # "c, C: The precision has no effect" (the precision page of the device
    # run-time library's printf reference): Wine prints no character for a
    # precision of 0.
    if (f ~ (directive "[cC]") && f ~ /%[-+ #0]*[0-9*]*\.(0*|\*)[hlw]?[cC]/)
        return "precision has no effect on c and C"
    # "If 0 is specified for an integer format and a precision is also
    # present, the 0 is ignored": Wine pads with zeros.
    if (f ~ /%[-+ #]*0[-+ #0]*[0-9*]*\.[0-9*]+(h|l|ll|I64|I32|I)?[diuxXo]/)
        return "the 0 flag is ignored for an integer with a precision"
    # "If len > count ... a negative value is returned": Wine answers the
    # units stored so far when the output is cut inside a character.
    if (f ~ (directive "[cC]") && s[1] == -1 && w[1] >= 0 && s[3] == w[3])
        return "a cut output answers a negative value"
    # A negative precision taken from the arguments is as if there were
    # none (the C standard's rule, which the documentation's * follows);
    # Wine writes a real with none or part of its digits.
    if (f ~ /\.\*(l|L|h)?[eEfgG]/)
        return "a negative * precision is no precision"
    return ""
}
