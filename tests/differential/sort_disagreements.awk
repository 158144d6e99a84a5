# Sorts the disagreements (INPUT, STAND-IN and WINE answers, tab-separated)
# into the documented departures of Wine, each with its citation, and the
# unresolved rest; departure() comes from the family's departures file.
BEGIN {
    printf "" > unresolved
    printf "" > documented
}
{
    why = departure($1, $2, $3)
    if (why == "") print > unresolved
    else print $0 "\t" why > documented
}

# Helpers for the departures files.

function hexval(hex,    i, v) {
    v = 0
    for (i = 1; i <= length(hex); ++i) v = v * 16 + index("0123456789abcdef", substr(hex, i, 1)) - 1
    return v
}

# The text of hex UTF-16 units, a unit beyond ASCII as `other` ("" when the
# text holds one and `other` is ""), the no-break space as a space.
function units_text(hex, other,    text, i, unit) {
    if (hex == "-") return ""
    text = ""
    for (i = 1; i + 3 <= length(hex); i += 4) {
        unit = hexval(substr(hex, i, 4))
        if (unit >= 32 && unit < 127) text = text sprintf("%c", unit)
        else if (unit == 9 || unit == 10 || unit == 13) text = text sprintf("%c", unit)
        else if (unit == 160) text = text " "  # the no-break space, which numbers take as white space
        else if (other == "") return ""
        else text = text other
    }
    return text
}
