# Where Wine's registry departs from the published documentation, the
# stand-in keeps the documented answer: departure() names the rule for a line
# (INPUT, STAND-IN and WINE answers), or answers "" when a differing call
# follows no rule. A call that one side refused and the other made leaves
# the two registries apart ("apart: "), so the calls after it are not
# compared.
function departure(input, standin, wine) {
    return calls_departure(input, standin, wine)
}

# The rule for one differing call; "apart: " before it when the call leaves
# the two registries apart.
function call_departure(call, s, w,    f, key) {
    split(call, f, ",")
    key = units_text(f[2], "?")
    # "If lpSubKey is a pointer to an empty string, phkResult receives a new
    # handle to the key specified by hKey" (RegCreateKeyEx): the key existed
    # and was opened; Wine says it was created.
    if (f[1] == "c" && f[2] == "-" && s == "c:0:2" && w == "c:0:1")
        return "RegCreateKeyEx of an empty subkey opens the key itself: REG_OPENED_EXISTING_KEY"
    # Key names are at most 255 characters (Registry Element Size Limits);
    # Wine takes 256.
    if (length(key) > 255 && s ~ /^[a-z]:87/)
        return "apart: a key name is at most 255 characters"
    # A path with an empty key name between two backslashes names no key
    # (each key has a name; a backslash only parts them); Wine makes one.
    if (key ~ /\\\\/ && s ~ /^[a-z]:161/)
        return "apart: an empty key name in a path: ERROR_BAD_PATHNAME"
    # A text value stored without its terminator: the recorded answers
    # (tests/vectors/registry.json, short_nonul and big_nonul) count and write
    # the terminator the stand-in adds; this Wine answers the stored bytes and
    # writes a terminator after them only where the buffer has room.
    if ((f[1] == "q" && s ~ /^q:0:(0|234):(1|2|7):/ && w ~ /^q:0:(0|234):(1|2|7):/) ||
        (f[1] == "e" && s ~ /^e:0:(0|234):[^:]*:(1|2|7):/ && w ~ /^e:0:(0|234):[^:]*:(1|2|7):/))
        return "a text stored without its terminator reads with one, as recorded"
    # "Because values are not ordered, any new value will have an arbitrary
    # index" (RegEnumValue): both name a value, not the same one.
    if (f[1] == "e" && s ~ /^e:0:0:/ && w ~ /^e:0:0:/)
        return "values are not ordered: an index may name another value"
    # Both refuse the call (a path that begins with a backslash, under a key
    # deleted by the line): the documentation orders no errors.
    if (s ~ /^[a-z]:161/ && w ~ /^[a-z]:1018/)
        return "ERROR_BAD_PATHNAME or ERROR_KEY_DELETED: both refuse"
    return ""
}
