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
