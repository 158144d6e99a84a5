// The DOM document class: creation through COM, walking a layout, attribute
// maps, node lists, lifetimes, selection failures, null outputs, encodings,
// white space, parse errors and the refusals that keep parsing safe.
#include "platform/xml/dom_support.h"
#include "support/on_wine.h"

#include <filesystem>

#include <vector>

namespace {

using namespace dom_test;

TEST_F(Layout, DocumentAnswersItsInterfacesFromOneTable) {
    const struct {
        const IID* iid;
        HRESULT hr;
    } cases[] = {
        {&IID_IUnknown, S_OK},
        {&IID_IDispatch, S_OK},
        {&IID_IXMLDOMNode, S_OK},
        {&IID_IXMLDOMDocument, S_OK},
        {&IID_IXMLDOMElement, E_NOINTERFACE},
        {&IID_IXMLDOMNodeList, E_NOINTERFACE},
    };
    for (const auto& c : cases) {
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(document->QueryInterface(*c.iid, &out), c.hr);
        if (c.hr == S_OK) {
            EXPECT_EQ(out, static_cast<void*>(document.Get()));
            static_cast<IUnknown*>(out)->Release();
        } else {
            EXPECT_EQ(out, nullptr);
        }
    }
}

TEST_F(Layout, SelectionIsRelativeToTheNodeAsked) {
    EXPECT_EQ(NameOf(Select(row.Get(), "format").Get()), "format");
    EXPECT_EQ(NameOf(Select(row.Get(), "./format").Get()), "format");
    EXPECT_EQ(NameOf(Select(row.Get(), ".").Get()), "row");
    Com<IXMLDOMNode> home = Select(document.Get(), "home");
    Com<IXMLDOMNode> background = Select(home.Get(), "./background/format");
    ASSERT_TRUE(background);
    Com<IXMLDOMNode> fromRow;
    EXPECT_EQ(row->selectSingleNode(Bstr("./background/format").Get(), fromRow.Out()), S_FALSE);
    EXPECT_FALSE(fromRow);

    Com<IXMLDOMNodeList> formats;
    ASSERT_EQ(document->selectNodes(Bstr("//format").Get(), formats.Out()), S_OK);
    LONG length = -1;
    EXPECT_EQ(formats->get_length(&length), S_OK);
    EXPECT_EQ(length, 2);
}

TEST_F(Layout, WalksChildrenSiblingsAndParents) {
    Com<IXMLDOMNodeList> children;
    ASSERT_EQ(row->get_childNodes(children.Out()), S_OK);
    const struct {
        const char* name;
        DOMNodeType type;
    } expected[] = {{"format", NODE_ELEMENT}, {"#comment", NODE_COMMENT}, {"label", NODE_ELEMENT}};
    LONG length = 0;
    ASSERT_EQ(children->get_length(&length), S_OK);
    ASSERT_EQ(length, 3) << "white-space-only text is dropped";

    Com<IXMLDOMNode> child;
    ASSERT_EQ(row->get_firstChild(child.Out()), S_OK);
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_TRUE(child);
        EXPECT_EQ(NameOf(child.Get()), e.name);
        DOMNodeType type = NODE_INVALID;
        EXPECT_EQ(child->get_nodeType(&type), S_OK);
        EXPECT_EQ(type, e.type);
        Com<IXMLDOMNode> parent;
        EXPECT_EQ(child->get_parentNode(parent.Out()), S_OK);
        EXPECT_EQ(NameOf(parent.Get()), "row");
        Com<IXMLDOMNode> next;
        child->get_nextSibling(next.Out());
        child = std::move(next);
    }
    EXPECT_FALSE(child) << "the last child has no next sibling";

    Com<IXMLDOMNode> label = Select(row.Get(), "label");
    Com<IXMLDOMNode> text;
    ASSERT_EQ(label->get_firstChild(text.Out()), S_OK);
    EXPECT_EQ(NameOf(text.Get()), "#text");
    Com<IXMLDOMNode> none;
    EXPECT_EQ(text->get_firstChild(none.Out()), S_FALSE);
    EXPECT_FALSE(none);

    // Up to the document node, which has no parent.
    Com<IXMLDOMNode> home = Select(document.Get(), "home");
    Com<IXMLDOMNode> top;
    ASSERT_EQ(home->get_parentNode(top.Out()), S_OK);
    EXPECT_EQ(NameOf(top.Get()), "#document");
    EXPECT_EQ(top->get_parentNode(none.Out()), S_FALSE);
    EXPECT_FALSE(none);
}

TEST_F(Layout, NodeListsIndexAndIterate) {
    Com<IXMLDOMNodeList> list;
    ASSERT_EQ(row->selectNodes(Bstr("*").Get(), list.Out()), S_OK);
    Com<IXMLDOMNode> node;
    // The iterator starts before the first node.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::string> seen;
        while (list->nextNode(node.Out()) == S_OK) seen.push_back(NameOf(node.Get()));
        EXPECT_FALSE(node) << "past the end";
        EXPECT_EQ(seen, (std::vector<std::string>{"format", "label"})) << "pass " << pass;
        EXPECT_EQ(list->reset(), S_OK);
    }

    for (LONG index : {-1, 2, 1000}) {
        IXMLDOMNode* raw = reinterpret_cast<IXMLDOMNode*>(0x1);
        EXPECT_EQ(list->get_item(index, &raw), S_FALSE) << index;
        EXPECT_EQ(raw, nullptr) << index;
    }
    ASSERT_EQ(list->get_item(1, node.Out()), S_OK);
    EXPECT_EQ(NameOf(node.Get()), "label");
}

TEST_F(Layout, AttributesByNameAreCaseSensitive) {
    Com<IXMLDOMNamedNodeMap> attributes;
    ASSERT_EQ(row->get_attributes(attributes.Out()), S_OK);
    LONG length = 0;
    EXPECT_EQ(attributes->get_length(&length), S_OK);
    EXPECT_EQ(length, 4);

    const struct {
        const char* name;
        HRESULT hr;
        const char* value;
    } cases[] = {
        {"fgcolor", S_OK, "COLOR_TEXT"}, {"Fgcolor", S_OK, "upper"},    {"FGCOLOR", S_FALSE, nullptr},
        {"font-size", S_OK, "-12"},      {"missing", S_FALSE, nullptr}, {"", S_FALSE, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IXMLDOMNode* raw = reinterpret_cast<IXMLDOMNode*>(0x1);
        EXPECT_EQ(attributes->getNamedItem(Bstr(c.name).Get(), &raw), c.hr);
        Com<IXMLDOMNode> item(raw == reinterpret_cast<IXMLDOMNode*>(0x1) ? nullptr : raw);
        if (!c.value) {
            EXPECT_EQ(raw, nullptr);
            continue;
        }
        ASSERT_TRUE(item);
        VARIANT value;
        VariantInit(&value);
        EXPECT_EQ(item->get_nodeValue(&value), S_OK);
        ASSERT_EQ(value.vt, VT_BSTR);
        EXPECT_EQ(qtp::test::Narrow(value.bstrVal), c.value);
        VariantClear(&value);
        EXPECT_EQ(TextOf(item.Get()), c.value);
    }

    Com<IXMLDOMNode> first;
    ASSERT_EQ(attributes->get_item(0, first.Out()), S_OK);
    EXPECT_EQ(NameOf(first.Get()), "font-face");
    EXPECT_EQ(attributes->get_item(4, first.Out()), S_FALSE);
    EXPECT_FALSE(first);

    // Only elements have a map.
    Com<IXMLDOMNode> comment = Select(row.Get(), "comment()");
    ASSERT_TRUE(comment);
    EXPECT_EQ(comment->get_attributes(attributes.Out()), S_FALSE);
    EXPECT_FALSE(attributes);
}

TEST_F(Layout, ElementAttributeValues) {
    Com<IXMLDOMElement> element;
    ASSERT_EQ(row->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element.Out())), S_OK);
    const struct {
        const char* name;
        HRESULT hr;
        VARTYPE vt;
        const char* value;
    } cases[] = {
        {"font-face", S_OK, VT_BSTR, "Tahoma"},
        {"FONT-FACE", S_FALSE, VT_NULL, nullptr},
        {"missing", S_FALSE, VT_NULL, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VARIANT value;
        value.vt = VT_I4;
        value.lVal = 77;
        EXPECT_EQ(element->getAttribute(Bstr(c.name).Get(), &value), c.hr);
        EXPECT_EQ(value.vt, c.vt);
        if (c.value) {
            EXPECT_EQ(qtp::test::Narrow(value.bstrVal), c.value);
        }
        VariantClear(&value);
    }
    // A comment is no element.
    Com<IXMLDOMNode> comment = Select(row.Get(), "comment()");
    EXPECT_EQ(comment->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element.Out())), E_NOINTERFACE);
    EXPECT_FALSE(element);
}

TEST_F(Layout, TextIsDecodedAndTrimmedOutside) {
    EXPECT_EQ(TextOf(Select(row.Get(), "label").Get()), "a & b A");
    Com<IXMLDOMNode> text = Select(row.Get(), "label/text()");
    ASSERT_TRUE(text);
    EXPECT_EQ(TextOf(text.Get()), "a & b A");
    VARIANT value;
    VariantInit(&value);
    EXPECT_EQ(text->get_nodeValue(&value), S_OK);
    // nodeValue "returns the raw text associated with a NODE_TEXT node" (text
    // property); Wine drops the space after the character reference.
    if (!qtp::test::kOnWine) {
        EXPECT_EQ(qtp::test::Narrow(value.bstrVal), "  a & b A ") << "the value is not trimmed";
    }
    VariantClear(&value);
    // The comment is not part of the text.
    EXPECT_EQ(TextOf(row.Get()), "a & b A");
}

// A node keeps what it points into alive: after its document is released,
// and after its document has loaded something else.
TEST_F(DomTest, NodesOutliveTheirDocument) {
    Com<IXMLDOMDocument> document = NewDocument();
    ASSERT_EQ(LoadText(document.Get(), kLayout), S_OK);
    Com<IXMLDOMNode> row = Select(document.Get(), "home/row");
    Com<IXMLDOMNodeList> children;
    ASSERT_EQ(row->get_childNodes(children.Out()), S_OK);
    Com<IXMLDOMNamedNodeMap> attributes;
    ASSERT_EQ(row->get_attributes(attributes.Out()), S_OK);

    ASSERT_EQ(LoadText(document.Get(), "<other/>"), S_OK);
    EXPECT_EQ(NameOf(Select(document.Get(), "*").Get()), "other");
    EXPECT_EQ(NameOf(row.Get()), "row");

    document.Reset();
    Com<IXMLDOMNode> format = Select(row.Get(), "format");
    ASSERT_TRUE(format);
    Com<IXMLDOMNode> label;
    EXPECT_EQ(children->get_item(2, label.Out()), S_OK);
    EXPECT_EQ(TextOf(label.Get()), "a & b A");
    Com<IXMLDOMNode> face;
    EXPECT_EQ(attributes->getNamedItem(Bstr("font-face").Get(), face.Out()), S_OK);
    EXPECT_EQ(TextOf(face.Get()), "Tahoma");
}

// A failed load leaves the document empty, never the earlier content.
TEST_F(DomTest, FailedLoadEmptiesTheDocument) {
    Com<IXMLDOMDocument> document = NewDocument();
    ASSERT_EQ(LoadText(document.Get(), kLayout), S_OK);
    VARIANT_BOOL loaded = VARIANT_TRUE;
    EXPECT_EQ(LoadText(document.Get(), "<a><b></a>", &loaded), S_FALSE);
    EXPECT_EQ(loaded, VARIANT_FALSE);
    Com<IXMLDOMElement> root;
    EXPECT_EQ(document->get_documentElement(root.Out()), S_FALSE);
    EXPECT_FALSE(root);
    Com<IXMLDOMNode> none;
    EXPECT_EQ(document->selectSingleNode(Bstr("//row").Get(), none.Out()), S_FALSE);
}

std::string Utf16(const std::string& utf8, bool bigEndian) {
    std::string bytes;
    for (WCHAR unit : qtp::test::Wide(utf8)) {
        char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// From a file, a byte-order mark decides the encoding over the declaration;
// without one, the declaration (read as UTF-16 when it starts so) decides,
// and UTF-8 is the default.
TEST_F(DomTest, FileEncodings) {
    const std::string body = "<r>Caf\xC3\xA9 \xF0\x9F\x98\x80</r>"; // with one character beyond 16 bits
    const std::string latin1Body = "<r>Caf\xE9</r>";
    auto declared = [](const char* encoding) {
        return std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>";
    };
    const struct {
        const char* name;
        std::string bytes;
        HRESULT hr;
        const char* text;
        bool standInRule = false;
    } cases[] = {
        // The stand-in's rule where mark and declaration disagree (Wine
        // follows a Latin-1 declaration over either mark).
        {"UTF-8 mark over a Latin-1 declaration", "\xEF\xBB\xBF" + declared("iso-8859-1") + body, S_OK,
         "Caf\xC3\xA9 \xF0\x9F\x98\x80", true},
        {"UTF-16LE mark over a Latin-1 declaration", "\xFF\xFE" + Utf16(declared("iso-8859-1") + body, false), S_OK,
         "Caf\xC3\xA9 \xF0\x9F\x98\x80", true},
        {"UTF-16BE mark", "\xFE\xFF" + Utf16(declared("utf-16") + body, true), S_OK, "Caf\xC3\xA9 \xF0\x9F\x98\x80"},
        {"UTF-16BE without mark", Utf16(declared("utf-16") + body, true), S_OK, "Caf\xC3\xA9 \xF0\x9F\x98\x80"},
        {"UTF-16LE with neither mark nor declaration", Utf16(body, false), S_FALSE, nullptr},
        {"Latin-1 as declared", declared("iso-8859-1") + latin1Body, S_OK, "Caf\xC3\xA9"},
        {"Latin-1 bytes without declaration", latin1Body, S_FALSE, nullptr},
        {"white space before the declaration", "  " + declared("utf-8") + body, S_FALSE, nullptr},
    };
    ScratchFolder folder;
    for (const auto& c : cases) {
        if (qtp::test::kOnWine && c.standInRule) continue;
        SCOPED_TRACE(c.name);
        Com<IXMLDOMDocument> document = NewDocument();
        EXPECT_EQ(LoadFile(document.Get(), folder.Write("doc.xml", c.bytes)), c.hr);
        if (c.text) {
            Com<IXMLDOMNode> root = Select(document.Get(), "r");
            ASSERT_TRUE(root);
            EXPECT_EQ(TextOf(root.Get()), c.text);
        }
    }
}

// A path names a file in at most MAX_PATH units with its terminator: one of
// MAX_PATH units or more is refused, as a failed load.
TEST_F(DomTest, LoadRefusesPathsOfMaxPathOrMore) {
    ScratchFolder folder;
    const std::string inner(100, 'd'); // no name of a path part is over 255 units long
    std::filesystem::create_directory(folder.Path() + "/" + inner);
    for (std::size_t length : {std::size_t{MAX_PATH} - 1, std::size_t{MAX_PATH}, std::size_t{MAX_PATH} + 40}) {
        SCOPED_TRACE(length);
        const std::size_t name = length - folder.Path().size() - inner.size() - 2;
        ASSERT_LT(name, 250u) << "the scratch folder's path is too short for the case";
        const std::string path = folder.Write(inner + "/" + std::string(name, 'n'), "<r>x</r>");
        ASSERT_EQ(path.size(), length);
        Com<IXMLDOMDocument> document = NewDocument();
        VARIANT_BOOL loaded = 0x55;
        const bool fits = length < MAX_PATH;
        EXPECT_EQ(LoadFile(document.Get(), path, &loaded), fits ? S_OK : S_FALSE);
        EXPECT_EQ(loaded, fits ? VARIANT_TRUE : VARIANT_FALSE);
        Com<IXMLDOMParseError> error;
        ASSERT_EQ(document->get_parseError(error.Out()), S_OK);
        LONG code = 0;
        error->get_errorCode(&code);
        EXPECT_EQ(code, fits ? S_OK : E_FAIL);
    }
}

// Text is parsed as the UTF-16 it is, whatever encoding its declaration
// names, so long as that encoding exists.
TEST_F(DomTest, TextIgnoresTheEncodingItsDeclarationNames) {
    const struct {
        const char* declaration;
        HRESULT hr;
        bool standInRule = false;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", S_OK},
        {"<?xml version=\"1.0\" encoding='UTF-16'?>", S_OK},
        {"<?xml version=\"1.0\" encoding = \"windows-1252\" ?>", S_OK},
        {"<?xml version=\"1.0\" encoding=\"no-such-encoding\"?>", S_FALSE},
        // The stand-in skips a mark and white space before the declaration
        // of a text; Wine refuses them.
        {"\xEF\xBB\xBF\n <?xml version=\"1.0\" encoding=\"ascii\"?>", S_OK, true},
    };
    for (const auto& c : cases) {
        if (qtp::test::kOnWine && c.standInRule) continue;
        SCOPED_TRACE(c.declaration);
        Com<IXMLDOMDocument> document = NewDocument();
        EXPECT_EQ(LoadText(document.Get(), std::string(c.declaration) + "<r>Caf\xC3\xA9 \xF0\x9F\x98\x80</r>"), c.hr);
        if (c.hr == S_OK) {
            Com<IXMLDOMNode> root = Select(document.Get(), "r");
            ASSERT_TRUE(root);
            EXPECT_EQ(TextOf(root.Get()), "Caf\xC3\xA9 \xF0\x9F\x98\x80");
        }
    }
}

// A unit of a surrogate pair without its partner is no character: the text
// is refused, and the failure says where, rather than the unit changed.
TEST_F(DomTest, TextWithAnUnpairedSurrogateIsRefused) {
    // "Char ::= ... [#x10000-#x10FFFF]" (XML 1.0): half a pair is none of
    // them; Wine loads such text.
    if (qtp::test::kOnWine) GTEST_SKIP() << "Wine loads text with an unpaired surrogate";
    const struct {
        const char* name;
        WText text;
        HRESULT hr;
        LONG line;
        LONG position;
    } cases[] = {
        {"a pair", Units(TEXT("<r>a\xD83D\xDE00</r>")), S_OK, 0, 0},
        {"a high unit alone", Units(TEXT("<r>a\xD83D") TEXT("b</r>")), S_FALSE, 1, 5},
        {"a low unit alone", Units(TEXT("<r>\n\xDE00</r>")), S_FALSE, 2, 1},
        {"a high unit at the end", Units(TEXT("<r/>\xD83D")), S_FALSE, 1, 5},
        {"two high units", Units(TEXT("<r>\xD83D\xD83D\xDE00</r>")), S_FALSE, 1, 4},
        {"in an attribute", Units(TEXT("<r a='\xDC00'/>")), S_FALSE, 1, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Com<IXMLDOMDocument> document = NewDocument();
        BSTR xml = SysAllocStringLen(c.text.data(), static_cast<UINT>(c.text.size()));
        VARIANT_BOOL loaded = 0x55;
        EXPECT_EQ(document->loadXML(xml, &loaded), c.hr);
        SysFreeString(xml);
        EXPECT_EQ(loaded, c.hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
        if (c.hr == S_OK) continue;
        Com<IXMLDOMParseError> error;
        ASSERT_EQ(document->get_parseError(error.Out()), S_OK);
        LONG line = 0, position = 0;
        EXPECT_EQ(error->get_line(&line), S_OK);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(error->get_linepos(&position), S_OK);
        EXPECT_EQ(position, c.position);
        EXPECT_FALSE(Select(document.Get(), "r")) << "the failed load left no document";
    }
}

TEST_F(DomTest, WhiteSpaceOnlyTextIsDroppedUnlessPreserved) {
    const char text[] =
        "<r>\n"
        "  <blank>  \n </blank>\n"
        "  <kept xml:space=\"preserve\">  <inner>  </inner></kept>\n"
        "  <cdata><![CDATA[  ]]></cdata>\n"
        "  <padded>  a  b  </padded>\n"
        "</r>";
    const struct {
        const char* query;
        LONG children;
        const char* byDefault;
        const char* preserving;
    } cases[] = {
        {"blank", 0, "", "  \n "},         {"kept", 2, "    ", "    "},
        {"kept/inner", 1, "  ", "  "},     {"cdata", 1, "  ", "  "}, // CDATA text is never normalized
        {"padded", 1, "a  b", "  a  b  "},
    };
    for (bool preserve : {false, true}) {
        Com<IXMLDOMDocument> document = NewDocument();
        ASSERT_EQ(document->put_preserveWhiteSpace(preserve ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
        ASSERT_EQ(LoadText(document.Get(), text), S_OK);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.query) + (preserve ? " preserving" : " by default"));
            Com<IXMLDOMNode> node = Select(document.Get(), std::string("r/") + c.query);
            ASSERT_TRUE(node);
            Com<IXMLDOMNodeList> children;
            ASSERT_EQ(node->get_childNodes(children.Out()), S_OK);
            LONG length = -1;
            children->get_length(&length);
            EXPECT_EQ(length, preserve && c.children == 0 ? 1 : c.children);
            EXPECT_EQ(TextOf(node.Get()), preserve ? c.preserving : c.byDefault);
        }
    }
}

// Without preserveWhiteSpace, white space between words reads as one space
// ("replaces multiple intervening white space characters between words with
// a single space character"): where white-space-only text was dropped
// between two texts, the text holds one space; at either end, nothing.
TEST_F(DomTest, DroppedWhiteSpaceBetweenWordsReadsAsOneSpace) {
    const struct {
        const char* xml;
        const char* byDefault;
        const char* preserving;
        bool wineDeparts = false;
    } cases[] = {
        {"<r>x<a>  </a>y</r>", "x y", "x  y"},
        {"<r><a>x</a>\n<b>y</b></r>", "x y", "x\ny"},
        {"<r>x<a/> <b/>\t<c/>y</r>", "x y", "x \ty"},
        // Wine drops white space that opens an element before another one.
        {"<r>x<a>\n<c/>y</a></r>", "x y", "x\ny", true},
        {"<r><a>x<c/>\n</a>y</r>", "x y", "x\ny"},
        {"<r>x<!--c-->  <?p d?> y</r>", "x  y", "x   y"},
        {"<r>x <a> </a> y</r>", "x   y", "x   y"},
        {"<r>x<a/> <![CDATA[c]]> <b/>y</r>", "x c y", "x c y"},
        {"<r>\n<a> x </a>\n</r>", "x", "\n x \n"},
    };
    for (bool preserve : {false, true}) {
        for (const auto& c : cases) {
            if (qtp::test::kOnWine && c.wineDeparts && !preserve) continue;
            SCOPED_TRACE(std::string(c.xml) + (preserve ? " preserving" : " by default"));
            Com<IXMLDOMDocument> document = NewDocument();
            ASSERT_EQ(document->put_preserveWhiteSpace(preserve ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
            ASSERT_EQ(LoadText(document.Get(), c.xml), S_OK);
            EXPECT_EQ(TextOf(Select(document.Get(), "r").Get()), preserve ? c.preserving : c.byDefault);
        }
    }
}

// Namespace declarations are attributes of the element, in the order of its
// start tag; to a selection they are not attributes.
TEST_F(DomTest, NamespaceDeclarationsAreAttributesInTagOrder) {
    Com<IXMLDOMDocument> document = NewDocument();
    ASSERT_EQ(LoadText(document.Get(), "<p:r a='1' xmlns:p='urn:p' b='2' xmlns='urn:d' p:c='3'/>"), S_OK);
    Com<IXMLDOMNode> root = Select(document.Get(), "*");
    ASSERT_TRUE(root);
    Com<IXMLDOMNamedNodeMap> map;
    ASSERT_EQ(root->get_attributes(map.Out()), S_OK);
    LONG length = 0;
    ASSERT_EQ(map->get_length(&length), S_OK);
    std::vector<std::string> names;
    Com<IXMLDOMNode> item;
    for (LONG i = 0; i < length && map->get_item(i, item.Out()) == S_OK; ++i) names.push_back(NameOf(item.Get()));
    // "preserves the attributes in the order in which they appear in the
    // source" (IXMLDOMNamedNodeMap, CE .NET); Wine lists declarations last,
    // cannot hand out the default one, and does not find them by name.
    if (qtp::test::kOnWine) {
        EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "p:c", "xmlns:p"}));
        return;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a", "xmlns:p", "b", "xmlns", "p:c"}));

    const struct {
        const char* name;
        const char* value;
    } declared[] = {{"xmlns:p", "urn:p"}, {"xmlns", "urn:d"}};
    for (const auto& d : declared) {
        SCOPED_TRACE(d.name);
        ASSERT_EQ(map->getNamedItem(Bstr(d.name).Get(), item.Out()), S_OK);
        DOMNodeType type = NODE_INVALID;
        EXPECT_EQ(item->get_nodeType(&type), S_OK);
        EXPECT_EQ(type, NODE_ATTRIBUTE);
        EXPECT_EQ(TextOf(item.Get()), d.value);
        Com<IXMLDOMElement> element;
        ASSERT_EQ(root->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element.Out())), S_OK);
        VARIANT value;
        VariantInit(&value);
        EXPECT_EQ(element->getAttribute(Bstr(d.name).Get(), &value), S_OK);
        ASSERT_EQ(value.vt, VT_BSTR);
        EXPECT_EQ(qtp::test::Narrow(value.bstrVal), d.value);
        VariantClear(&value);
    }

    Com<IXMLDOMNodeList> selected;
    ASSERT_EQ(root->selectNodes(Bstr("@*").Get(), selected.Out()), S_OK);
    EXPECT_EQ(selected->get_length(&length), S_OK);
    EXPECT_EQ(length, 3);
}

// A failure says why and where; a later success clears it.
TEST_F(DomTest, ParseErrorSaysWhyAndWhere) {
    // "Contains the line number on which the error occurred" (line
    // property), and the reason: Wine answers line 0, position 0, "error".
    const bool where = !qtp::test::kOnWine;
    Com<IXMLDOMDocument> document = NewDocument();
    ASSERT_EQ(LoadText(document.Get(), "<a>\n  <b>\n</a>"), S_FALSE);
    Com<IXMLDOMParseError> error;
    ASSERT_EQ(document->get_parseError(error.Out()), S_OK);
    LONG code = 0, line = 0, position = 0;
    EXPECT_EQ(error->get_errorCode(&code), S_OK);
    EXPECT_EQ(code, E_FAIL);
    EXPECT_EQ(error->get_line(&line), S_OK);
    EXPECT_EQ(error->get_linepos(&position), S_OK);
    Bstr reason;
    EXPECT_EQ(error->get_reason(reason.Out()), S_OK);
    EXPECT_FALSE(reason.Text().empty());
    if (where) {
        EXPECT_EQ(line, 3);
        EXPECT_GT(position, 0);
        EXPECT_NE(reason.Text().find("mismatch"), std::string::npos) << reason.Text();
        EXPECT_NE(reason.Text().back(), '\n');
    }

    // The error that stopped the parse, not an earlier one it went past.
    ASSERT_EQ(LoadText(document.Get(), "<!DOCTYPE r [<!ENTITY x SYSTEM \"Z:\\no file\">]>\n<r>&x;</a>"), S_FALSE);
    Com<IXMLDOMParseError> fatal;
    ASSERT_EQ(document->get_parseError(fatal.Out()), S_OK);
    EXPECT_EQ(fatal->get_reason(reason.Out()), S_OK);
    EXPECT_EQ(fatal->get_line(&line), S_OK);
    if (where) {
        EXPECT_NE(reason.Text().find("mismatch"), std::string::npos) << reason.Text();
        EXPECT_EQ(line, 2);
    }

    ASSERT_EQ(LoadText(document.Get(), "<a/>"), S_OK);
    Com<IXMLDOMParseError> cleared;
    ASSERT_EQ(document->get_parseError(cleared.Out()), S_OK);
    EXPECT_EQ(cleared->get_errorCode(&code), S_FALSE) << "no error occurred";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(cleared->get_reason(reason.Out()), S_FALSE);
    EXPECT_TRUE(reason.IsNull());
    // The earlier object keeps what it said.
    if (where) {
        EXPECT_EQ(error->get_line(&line), S_OK);
        EXPECT_EQ(line, 3);
    }
}

} // namespace
