# Where Wine's text measurement and layout depart from the published
# documentation of GetTextExtentExPointW and DrawTextW, the stand-in keeps the
# documented answer: departure() names the rule for such a line (INPUT,
# STAND-IN and WINE answers), or answers "".
function departure(input, standin, wine) {
    return ""
}
