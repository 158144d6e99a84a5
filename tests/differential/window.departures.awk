# Where Wine's windows depart from the stand-in's documented or decided
# answer, departure() names the rule for a line (INPUT, STAND-IN and WINE
# answers), or answers "" when a differing call follows no rule.
function departure(input, standin, wine,    calls, s, w, n, i, f, first, why) {
    split(input, calls, ";")
    n = split(standin, s, " ")
    split(wine, w, " ")
    first = ""
    for (i = 1; i <= n; ++i) {
        if (s[i] == w[i]) continue
        split(calls[i], f, ",")
        why = ""
        # DestroyWindow of a null window: no window, ERROR_INVALID_WINDOW_HANDLE;
        # Wine takes the null handle for the desktop window and answers
        # ERROR_ACCESS_DENIED (not documented either way; kept).
        if (f[1] == "d" && s[i] == "d:0:1400" && w[i] == "d:0:5")
            why = "DestroyWindow of a null window: ERROR_INVALID_WINDOW_HANDLE"
        if (why == "") return ""
        if (first == "") first = why
    }
    return first
}
