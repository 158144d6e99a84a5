# Where Wine's _snwprintf or _wtol departs from the published documentation,
# the stand-in keeps the documented answer: departure() names the page for
# such a line (INPUT, STAND-IN and WINE answers), or answers "".
function departure(input, standin, wine) {
    return ""
}
