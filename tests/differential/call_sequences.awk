# For families whose lines are calls separated by ';' and answered by one
# word each: the rule of the first differing call, every differing call
# having one (call_departure() of the family's file), or "". A rule that
# begins "apart: " leaves the two sides' states apart: the calls after it
# are not compared.
function calls_departure(input, standin, wine,    calls, s, w, n, i, why, first) {
    split(input, calls, ";")
    n = split(standin, s, " ")
    split(wine, w, " ")
    first = ""
    for (i = 1; i <= n; ++i) {
        if (s[i] == w[i]) continue
        why = call_departure(calls[i], s[i], w[i])
        if (why == "") return ""
        if (first == "") first = why
        if (why ~ /^apart: /) return first
    }
    return first
}
