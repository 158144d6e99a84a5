# Where Wine's XML DOM departs from the published documentation (the XML
# 1.0 and Namespaces in XML recommendations that the DOM's parser follows,
# and XPath 1.0 for selections), the stand-in keeps the documented answer:
# departure() names the rule for such a line (INPUT, STAND-IN and WINE
# answers), or answers "".
function departure(input, standin, wine,    i, document, query, start) {
    split(input, i, " ")
    document = units_text(i[1], "?")
    query = units_text(i[2], "?")
    if (standin ~ /^load 00000001 0/ && wine ~ /^load 00000000 -1/) {
        # document ::= prolog element Misc*: before the root only white space,
        # the declaration first of all, comments and processing instructions;
        # after it no text. Wine takes a no-break space, white space before the
        # declaration and text after the root.
        start = document
        sub(/^[ \t\r\n]+/, "", start)
        if (i[1] ~ /^00a0/ || start !~ /^</ || (document ~ /^[ \t\r\n]/ && start ~ /^<\?xml /) || document ~ />[^<>]*[^ \t\r\n<>][^<>]*$/ ||
            document ~ /<\/colorscheme>[ \t\r\n]*<x\/>$/)
            return "XML 1.0 document production: nothing but markup and white space outside the root"
        # "The prefix ... MUST have been declared" (Namespaces in XML, Prefix
        # Declared): Wine takes x:y without xmlns:x.
        if (document ~ /<x:y/ && document !~ /xmlns:x/)
            return "Namespaces in XML: an undeclared prefix is an error"
    }
    # "It is an error if the QName has a prefix for which there is no
    # namespace declaration" (XPath 1.0, Node Tests): Wine selects nothing.
    if (query == "x:y" && standin ~ /nodes 80004005/)
        return "XPath 1.0: a query's undeclared prefix is an error"
    # An entity's replacement text is parsed as content (XML 1.0, Included):
    # its <b> is an element that a selection finds; Wine's selections do not.
    gsub(/<!--([^-]|-[^-])*-->/, "", document)
    if (document ~ /&m;/ && (query ~ /b/ || query ~ /text\(\)/ || query ~ /\*/))
        return "XML 1.0 included entities: elements of a replacement text are in the tree"
    return answers_departure(document, query, standin, wine)
}

# The rest compare the two answers field by field, the attributes of each
# element taken by name (their order is judged on its own).
function answers_departure(document, query, standin, wine,    s, w, ns, nw, k, type, position, why, rule, sv, a, b) {
    why = ""
    if (count(standin) == count(wine) && attribute_names(standin) != attribute_names(wine)) {
        # "preserves the attributes in the order in which they appear in the
        # source" (IXMLDOMNamedNodeMap, CE .NET): Wine lists namespace
        # declarations after the other attributes.
        if (sorted_names(attribute_names(standin)) != sorted_names(attribute_names(wine))) return ""
        why = "IXMLDOMNamedNodeMap (CE .NET): attributes, xmlns ones too, in the order of the source"
    }
    ns = split(sorted_attributes(standin), s, " ")
    nw = split(sorted_attributes(wine), w, " ")
    if (ns != nw) return shape_departure(document, query, standin, wine)
    type = ""
    position = 0
    for (k = 1; k <= ns; ++k) {
        ++position
        if (s[k] ~ /^[{[][0-9]+$/) {
            type = substr(s[k], 2)
            position = 1
        } else if (k > 1 && s[k - 1] == "root") {
            type = s[k]
            position = 1
        }
        if (s[k] == w[k]) continue
        a = s[k]
        b = w[k]
        sub(/[]}]+$/, "", a)
        sub(/[]}]+$/, "", b)
        if (position == 3 && substr(a, 1, 9) == "00000000:" && substr(b, 1, 9) == "00000000:") {
            rule = text_departure(type, substr(a, 10), substr(b, 10), value_of(s[k + 1]), value_of(w[k + 1]), document)
        } else if (position == 4 && (type == 2 || type == 3) && substr(a, 1, 11) == "00000000:8:" &&
                   substr(b, 1, 11) == "00000000:8:") {
            rule = value_departure(type, substr(a, 12), substr(b, 12), document)
        } else {
            return ""
        }
        if (rule == "") return ""
        if (why == "") why = rule
    }
    return why
}

function value_of(field) {
    sub(/[]}]+$/, "", field)
    sub(/^[0-9a-f]+:[0-9]+:/, "", field)
    return field
}

# The text of a node of the given type: STAND-IN and WINE, with the node's
# value as each gave it.
function text_departure(type, s, w, value, wineValue, document) {
    # "normalized according to xml:space attributes" (text property): under
    # xml:space="preserve" a text keeps its white space; Wine trims it.
    if (type == 3 && document ~ /xml:space=["']preserve/ && s == value && w == trimmed(value))
        return "text property: normalized according to xml:space, which preserves"
    # "the text property contains a representation without the leading and
    # trailing spaces" (preserveWhiteSpace, CE 6.0): Wine keeps them for
    # attributes and comments.
    if ((type == 2 || type == 8) && s == trimmed(value) && w == wineValue)
        return "preserveWhiteSpace (CE 6.0): the text property has no leading and trailing spaces"
    # "... and replaces multiple intervening white space characters between
    # words with a single space character": the two agree in that form. The
    # stand-in keeps a run of white space inside text as the document has it
    # (as the recording of an element's text does); Wine changes runs next to
    # references, CDATA sections and line ends, and drops or keeps others.
    if (collapsed(s) == collapsed(w))
        return "preserveWhiteSpace (CE 6.0): text agrees once white space between words is one space"
    # "Child nodes that contain NODE_COMMENT and NODE_PROCESSING_INSTRUCTION
    # nodes are not concatenated" (text property): Wine adds the data of an
    # instruction in an entity's replacement text.
    if (document ~ /<!ENTITY [^>]*<\?pi data\?>/ && collapsed(s) == collapsed(without_units(w, "0064006100740061")))
        return "text property: processing instructions are not concatenated"
    if (references_beside_space(document) && without_space(s) == without_space(w))
        return "XML 1.0 included: white space beside a reference or in its replacement text is content"
    return ""
}

# "The replacement text ... is included in place of the reference" (XML 1.0,
# 4.4.2 Included): white space next to a reference, or in an entity's
# replacement text, is content like any other; Wine drops some of it.
function references_beside_space(document) {
    return document ~ /[ \t\r\n]&[#a-z]/ || document ~ /&[#a-z0-9]*;[ \t\r\n]/ ||
        document ~ /<!ENTITY [a-z] "[ \t\r\n]/ || document ~ /<!ENTITY [a-z] "[^"]*[ \t\r\n]">/
}

# The value of an attribute (2) or text (3) node: STAND-IN and WINE.
function value_departure(type, s, w, document,    at) {
    # "each white space character ... is replaced by a space" in a
    # referenced entity's replacement text too (XML 1.0, 3.3.3 Attribute-Value
    # Normalization): Wine keeps line ends and tabs that come from an entity.
    if (type == 2) {
        if (document ~ /<!ENTITY [a-z] "[^"]*[\t\r\n]/ && spaces_for_white_space(w) == s)
            return "XML 1.0 attribute-value normalization: white space from an entity becomes spaces"
        return ""
    }
    # "returns the raw text associated with a NODE_TEXT node" (text property,
    # on nodeValue): Wine drops white space next to a reference.
    if (s == "-" || length(s) <= length(w)) return ""
    if (w == "-") return trimmed(s) == "-" ? "nodeValue: the raw text of a text node" : ""
    for (at = 1; at + length(w) - 1 <= length(s); at += 4)
        if (substr(s, at, length(w)) == w && trimmed(substr(s, 1, at - 1)) == "-" &&
            trimmed(substr(s, at + length(w))) == "-")
            return "nodeValue: the raw text of a text node"
    return ""
}

# Where the two answers list different nodes.
function shape_departure(document, query, standin, wine) {
    # "When a document is first made available via the DOM, there is only
    # one Text node for each block of text" (DOM Level 1, Text): Wine splits
    # the text around an empty entity's reference.
    if (query ~ /text\(\)/ && document ~ /<!ENTITY e ""/ && document ~ /[^ <>]&e;[^ <>]/ && count(wine) > count(standin))
        return "DOM Level 1 Text: one Text node for each block of text"
    # "child::*[1]" is the first element child (XPath 1.0, Abbreviated
    # Syntax): Wine finds none after an instruction.
    if (query ~ /\*\[1\]$/ && document ~ /<\?pi data\?><color\/>/ && count(wine) == 0 && count(standin) == 1)
        return "XPath 1.0: *[1] selects the first element child"
    return ""
}

function count(answer,    m) {
    if (!match(answer, /\| nodes 00000000 [0-9]+/)) return -1
    m = substr(answer, RSTART, RLENGTH)
    sub(/.* /, "", m)
    return m + 0
}

# The names of the attributes listed, in their order, "|" before each node.
function attribute_names(answer,    t, n, k, names) {
    n = split(answer, t, " ")
    names = ""
    for (k = 1; k < n; ++k) {
        if (t[k] ~ /^\{/) names = names " |"
        else if (t[k] ~ /^\[[0-9]+$/) names = names " " t[k + 1]
    }
    return names
}

# The same names, in each node's group sorted.
function sorted_names(names,    groups, n, g, f, m, i, j, t, out) {
    n = split(names, groups, "|")
    out = ""
    for (g = 1; g <= n; ++g) {
        m = split(groups[g], f, " ")
        for (i = 2; i <= m; ++i)
            for (j = i; j > 1 && f[j] < f[j - 1]; --j) {
                t = f[j]; f[j] = f[j - 1]; f[j - 1] = t
            }
        out = out "|"
        for (i = 1; i <= m; ++i) out = out " " f[i]
    }
    return out
}

# The answer with each element's attributes in the order
# of their names.
function sorted_attributes(answer,    out, run, items, n, i, j, t) {
    out = ""
    while (match(answer, /\[[^]]*\]( \[[^]]*\])*/)) {
        out = out substr(answer, 1, RSTART - 1)
        run = substr(answer, RSTART + 1, RLENGTH - 2)
        answer = substr(answer, RSTART + RLENGTH)
        n = split(run, items, /\] \[/)
        for (i = 2; i <= n; ++i)
            for (j = i; j > 1 && item_name(items[j]) < item_name(items[j - 1]); --j) {
                t = items[j]; items[j] = items[j - 1]; items[j - 1] = t
            }
        run = items[1]
        for (i = 2; i <= n; ++i) run = run "] [" items[i]
        out = out "[" run "]"
    }
    return out answer
}

function item_name(item,    f) {
    split(item, f, " ")
    return f[2]
}

# Hex units with each line end and tab as a space.
function spaces_for_white_space(hex,    out, at, unit) {
    out = ""
    for (at = 1; at <= length(hex); at += 4) {
        unit = substr(hex, at, 4)
        out = out (is_space_unit(unit) ? "0020" : unit)
    }
    return out
}

# Hex units without any white space.
function without_space(hex,    out, at, unit) {
    out = ""
    for (at = 1; at <= length(hex); at += 4) {
        unit = substr(hex, at, 4)
        if (!is_space_unit(unit)) out = out unit
    }
    return out
}

function is_space_unit(unit) { return unit == "0020" || unit == "0009" || unit == "000a" || unit == "000d" }

# Hex units without white space at either end ("-" when nothing is left).
function trimmed(hex,    first, last) {
    if (hex == "-") return "-"
    for (first = 1; first <= length(hex) && is_space_unit(substr(hex, first, 4)); first += 4) {}
    for (last = length(hex) - 3; last >= first && is_space_unit(substr(hex, last, 4)); last -= 4) {}
    return last < first ? "-" : substr(hex, first, last - first + 4)
}

# Hex units trimmed, each run of white space inside as one space.
function collapsed(hex,    out, at, unit, space) {
    hex = trimmed(hex)
    if (hex == "-") return hex
    out = ""
    space = 0
    for (at = 1; at <= length(hex); at += 4) {
        unit = substr(hex, at, 4)
        if (is_space_unit(unit)) {
            space = 1
            continue
        }
        if (space) out = out "0020"
        space = 0
        out = out unit
    }
    return out
}

# Hex units without every whole-unit occurrence of `piece`.
function without_units(hex, piece,    out, at) {
    out = ""
    for (at = 1; at <= length(hex);) {
        if (substr(hex, at, length(piece)) == piece) at += length(piece)
        else {
            out = out substr(hex, at, 4)
            at += 4
        }
    }
    return out == "" ? "-" : out
}
