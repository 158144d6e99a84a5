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
    if (document ~ /&m;/ && (query ~ /b/ || query ~ /text\(\)/))
        return "XML 1.0 included entities: elements of a replacement text are in the tree"
    return ""
}
