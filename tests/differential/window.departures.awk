# Where Wine's windows depart from the stand-in's documented or decided
# answer, departure() names the rule for a line (INPUT, STAND-IN and WINE
# answers), or answers "" when a differing call follows no rule.
function departure(input, standin, wine) {
    return calls_departure(input, standin, wine)
}

function call_departure(call, s, w,    f) {
    split(call, f, ",")
    # DestroyWindow of a null window: no window, ERROR_INVALID_WINDOW_HANDLE;
    # Wine takes the null handle for the desktop window and answers
    # ERROR_ACCESS_DENIED (not documented either way; kept).
    if (f[1] == "d" && s == "d:0:1400" && w == "d:0:5")
        return "DestroyWindow of a null window: ERROR_INVALID_WINDOW_HANDLE"
    return ""
}
