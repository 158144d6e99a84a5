// Replays every recorded DOM case (tests/vectors/msxml_domdocument.json) and
// compares the answers; a failure names its group, index and note.
//
// Where the recording cannot apply, the test says so next to the field:
// - parse errors: the recorded implementation gives "error" at line 0 for
//   every failure; here the code is the same and the reason and position
//   say what libxml2 found and where;
// - the serialised text (get_xml) and the IXMLDOMDocument2 properties are
//   not offered.
#include "platform/xml/dom_support.h"
#include "support/on_wine.h"

#include <nlohmann/json.hpp>

#include <map>

namespace {

using namespace dom_test;
using nlohmann::json;

// Parsed on the first call and then shared by all tests. When the file can't be opened, the
// expectation records a failure and an empty object is kept, so a later `at` lookup throws and
// ForEachCase reports an empty group.
const json& Vectors() {
    static const json vectors = [] {
        const char* dir = std::getenv("QTP_VECTORS_DIR");
        std::ifstream in(std::string(dir ? dir : "tests/vectors") + "/msxml_domdocument.json");
        EXPECT_TRUE(in.good()) << "msxml_domdocument.json not found; is QTP_VECTORS_DIR set?";
        return in.good() ? json::parse(in) : json::object();
    }();
    return vectors;
}

// Goes through an unsigned type because failure codes have the top bit set: 0x80004005 does not
// fit a signed 32-bit long, but the cast turns it into the negative HRESULT the calls return.
HRESULT Hex(const json& value) { return static_cast<HRESULT>(std::stoul(value.get<std::string>(), nullptr, 16)); }

// Each character adds six bits to the buffer, and a byte is emitted once eight are waiting. For
// "TW", 19 and 22 combine to 1238 with 12 bits held; shifting right by 4 gives 77, 'M', and 4 bits
// stay for the next byte.
std::string Base64Decode(const std::string& text) {
    std::string out;
    int bits = 0, buffer = 0;
    for (char c : text) {
        int v = c >= 'A' && c <= 'Z'   ? c - 'A'
                : c >= 'a' && c <= 'z' ? c - 'a' + 26
                : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '+'             ? 62
                : c == '/'             ? 63
                                       : -1;
        // Padding and line breaks carry no data and are skipped. Fewer than eight bits left at the
        // end are dropped, which is what padded input needs.
        if (v < 0) continue;
        buffer = buffer << 6 | v;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // Bits above the lowest eight belong to bytes already emitted. The buffer is not
            // cleared, so the mask is what keeps them out.
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    return out;
}

// The recorded files, written out once; missing.xml stays missing.
class Files {
public:
    // An entry without an "exists" flag counts as present. One marked false is neither decoded nor
    // entered in the map, and this is how Path and Exists tell it apart.
    Files() {
        for (const json& file : Vectors().at("xml_files"))
            if (file.value("exists", true))
                paths_[file.at("name")] = folder_.Write(file.at("name"), Base64Decode(file.at("base64")));
    }
    // A name that was not written still gets a path inside the scratch folder, so loading it
    // exercises a file that is not there instead of picking up one from the working directory.
    std::string Path(const std::string& name) const {
        auto found = paths_.find(name);
        return found != paths_.end() ? found->second : folder_.Path() + "/" + name;
    }
    bool Exists(const std::string& name) const { return paths_.count(name) != 0; }

private:
    ScratchFolder folder_;
    std::map<std::string, std::string> paths_;
};

// Built on first use, so the files are written only when a test loads one, and the folder then
// lives until the process ends.
const Files& RecordedFiles() {
    static const Files files;
    return files;
}

template <class Visit>
void ForEachCase(const char* group, Visit visit) {
    // A group absent from the recording becomes an empty array, which the next line turns into a
    // failure; a misspelt group name therefore can't pass by running nothing. The reference keeps
    // the returned temporary alive for the whole loop.
    const json& cases = Vectors().value(group, json::array());
    EXPECT_FALSE(cases.empty()) << "no recorded case in " << group;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The trace lasts for one iteration and is attached to failures in the visitor and the
        // helpers it calls. A fatal assertion in the visitor returns from that visit only, so the
        // remaining cases still run.
        SCOPED_TRACE(std::string(group) + "[" + std::to_string(i) + "] " + cases[i].value("note", "") + " " +
                     cases[i].dump());
        visit(cases[i]);
    }
}

// The recorded loadXML text is a prefix: the rest is the body that follows.
std::string FullText(const std::string& prefix) {
    const std::string body = Vectors().at("BODY");
    // The first 13 characters of the body mark where it starts, so whatever precedes it is kept.
    // If the body begins at offset 2 of the prefix, the result is those 2 characters followed by
    // the whole body.
    std::size_t at = prefix.find(body.substr(0, 13));
    // Text that never reaches the body is taken as complete and used as recorded.
    if (at == std::string::npos) return prefix;
    std::string text = prefix.substr(0, at) + body;
    // Thirteen matching characters could still lead into different text, so the rebuilt string
    // must reproduce the entire recorded prefix.
    EXPECT_EQ(text.substr(0, prefix.size()), prefix);
    return text;
}

// The settings a note names.
void ApplySettings(IXMLDOMDocument* document, const std::string& note) {
    // Settings are matched as substrings of the note, and one the note leaves out keeps its
    // default. They have to be applied before the load, since they govern parsing.
    if (note.find("validateOnParse=FALSE") != std::string::npos) {
        EXPECT_EQ(document->put_validateOnParse(VARIANT_FALSE), S_OK);
    }
    if (note.find("resolveExternals=FALSE") != std::string::npos) {
        EXPECT_EQ(document->put_resolveExternals(VARIANT_FALSE), S_OK);
    }
    if (note.find("resolveExternals=TRUE") != std::string::npos) {
        EXPECT_EQ(document->put_resolveExternals(VARIANT_TRUE), S_OK);
    }
}

// The recorded implementation reports no position and says "error"; the
// stand-in says where parsing stopped, except when there was nothing to
// parse, and what went wrong.
void ExpectParseError(IXMLDOMDocument* document, const json& recorded, bool hasPosition) {
    Com<IXMLDOMParseError> error;
    ASSERT_EQ(document->get_parseError(error.Out()), S_OK);
    // None of these starting values is the 0 expected after a successful load, so a getter that
    // returns S_OK without writing its result is noticed.
    LONG code = 1, line = -1, position = -1;
    // With no error to report, get_errorCode answers S_FALSE and not S_OK, so the expected return
    // value is derived from the recorded code.
    EXPECT_EQ(error->get_errorCode(&code), SUCCEEDED(Hex(recorded.at("errorCode"))) ? S_FALSE : S_OK);
    EXPECT_EQ(code, Hex(recorded.at("errorCode")));
    Bstr reason;
    error->get_reason(reason.Out());
    EXPECT_EQ(error->get_line(&line), S_OK);
    EXPECT_EQ(error->get_linepos(&position), S_OK);
    // A null reason marks a load that succeeded: the string must be a null BSTR, not merely empty,
    // and both positions must be 0.
    if (recorded.at("reason").is_null()) {
        EXPECT_TRUE(reason.IsNull());
        EXPECT_EQ(line, 0);
        EXPECT_EQ(position, 0);
        return;
    }
    // On Wine the answers must match the recording exactly. Elsewhere the wording and position
    // differ by design, so only their presence is checked below.
    if (qtp::test::kOnWine) {
        EXPECT_EQ(reason.Text(), recorded.at("reason").get<std::string>());
        EXPECT_EQ(line, recorded.at("line").get<LONG>());
        EXPECT_EQ(position, recorded.at("linepos").get<LONG>());
        return;
    }
    EXPECT_FALSE(reason.Text().empty()) << "a failure says why";
    // Line and column count from 1. Callers pass false when the file does not exist, because then
    // no text was read that a position could refer to.
    if (hasPosition) {
        EXPECT_GE(line, 1) << reason.Text();
        EXPECT_GE(position, 1) << reason.Text();
    }
}

void ExpectSummary(IXMLDOMDocument* document, const json& summary) {
    Com<IXMLDOMElement> root;
    EXPECT_EQ(document->get_documentElement(root.Out()), Hex(summary.at("documentElement_hr")));
    // Without a root the return code and the null pointer are the whole answer, and the checks
    // below would have nothing to read.
    if (summary.at("root").is_null()) {
        EXPECT_FALSE(root);
        return;
    }
    ASSERT_TRUE(root);
    EXPECT_EQ(NameOf(root.Get()), summary.at("root").get<std::string>());
    // Only some summaries record this text; the others are compared by root name alone.
    if (summary.contains("desc_text")) {
        Com<IXMLDOMNode> desc = Select(document, "//desc");
        ASSERT_TRUE(desc);
        EXPECT_EQ(TextOf(desc.Get()), summary.at("desc_text").get<std::string>());
    }
}

// The document of the recorded body, and its scheme element.
struct Body {
    explicit Body(bool preserveWhiteSpace = false) {
        if (preserveWhiteSpace) {
            // Must come before the load: whether white space becomes text nodes is decided while
            // parsing.
            EXPECT_EQ(document->put_preserveWhiteSpace(VARIANT_TRUE), S_OK);
        }
        EXPECT_EQ(LoadText(document.Get(), Vectors().at("BODY")), S_OK);
        scheme = Select(document.Get(), "colorscheme/scheme");
        EXPECT_TRUE(scheme);
    }
    // Returns a borrowed pointer, valid only while this Body lives. A case that names no context
    // runs against the document, and any value other than "document" selects the scheme element.
    IXMLDOMNode* Context(const json& c) const {
        return c.value("context", "document") == "document" ? static_cast<IXMLDOMNode*>(document.Get()) : scheme.Get();
    }

    // The initialiser runs before the constructor body, which therefore already has a document to
    // configure and load.
    Com<IXMLDOMDocument> document = NewDocument();
    Com<IXMLDOMNode> scheme;
};

// As the recording describes a node: "name", then [@name="..."] when it has one.
std::string Describe(IXMLDOMNode* node) {
    std::string described = "\"" + NameOf(node) + "\"";
    Com<IXMLDOMNamedNodeMap> attributes;
    Com<IXMLDOMNode> name;
    // Nodes that can't have attributes, and elements without a name attribute, fail one of these
    // two calls and keep the plain quoted name. An element item whose name is x becomes
    // "item"[@name="x"].
    if (node->get_attributes(attributes.Out()) == S_OK &&
        attributes->getNamedItem(Bstr("name").Get(), name.Out()) == S_OK)
        described += "[@name=\"" + TextOf(name.Get()) + "\"]";
    return described;
}

void ExpectValue(IXMLDOMNode* node, const json& value) {
    Bstr text;
    EXPECT_EQ(node->get_text(text.Out()), Hex(value.at("get_text_hr")));
    // A null BSTR and an empty one both have length 0, so the difference needs its own check.
    EXPECT_EQ(text.IsNull(), value.at("text_is_null_bstr").get<bool>());
    EXPECT_EQ(text.Text(), value.at("text").get<std::string>());
    // Counts UTF-16 units, which can differ from the byte length of the narrow string compared
    // above.
    EXPECT_EQ(SysStringLen(text.Get()), value.at("len").get<UINT>());
    VARIANT nodeValue;
    // Marks the variant as an integer, so a getter that leaves it untouched shows up as a wrong
    // type. A variant must also be initialised before VariantClear sees it.
    nodeValue.vt = VT_I4;
    nodeValue.lVal = 77;
    EXPECT_EQ(node->get_nodeValue(&nodeValue), Hex(value.at("get_nodeValue_hr")));
    const json& expected = value.at("nodeValue");
    EXPECT_EQ(nodeValue.vt, expected.at("vt").get<VARTYPE>());
    if (expected.contains("bstr")) {
        // Built from the stored length, so characters after an embedded null are compared too.
        EXPECT_EQ(qtp::test::Narrow(WText(nodeValue.bstrVal, SysStringLen(nodeValue.bstrVal))),
                  expected.at("bstr").get<std::string>());
    }
    VariantClear(&nodeValue);
}

class DomVectors : public DomTest {};

TEST_F(DomVectors, CreationAndDefaults) {
    Com<IUnknown> unknown;
    EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                               reinterpret_cast<void**>(unknown.Out())),
              Hex(Vectors().at("create").at("CoCreateInstance_hr")));
    Com<IXMLDOMDocument> document = NewDocument();
    const json& defaults = Vectors().at("defaults");
    // Pairs each recorded name with its getter, so a single loop checks all the flags and a
    // failure prints the name.
    const struct {
        const char* name;
        HRESULT (STDMETHODCALLTYPE IXMLDOMDocument::*get)(VARIANT_BOOL*);
    } flags[] = {
        {"async", &IXMLDOMDocument::get_async},
        {"validateOnParse", &IXMLDOMDocument::get_validateOnParse},
        {"resolveExternals", &IXMLDOMDocument::get_resolveExternals},
        {"preserveWhiteSpace", &IXMLDOMDocument::get_preserveWhiteSpace},
    };
    for (const auto& flag : flags) {
        // Neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so an unwritten result can't pass as a
        // default.
        VARIANT_BOOL value = 0x55;
        EXPECT_EQ((document.Get()->*flag.get)(&value), S_OK) << flag.name;
        EXPECT_EQ(value, defaults.at(flag.name).get<int>()) << flag.name;
    }
    // The getProperty_* answers belong to IXMLDOMDocument2, which the
    // stand-in does not offer.
    if (qtp::test::kOnWine) return;
    const IID documentWithProperties = {0x2933BF95, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
    Com<IUnknown> none;
    EXPECT_EQ(document->QueryInterface(documentWithProperties, reinterpret_cast<void**>(none.Out())), E_NOINTERFACE);
}

TEST_F(DomVectors, LoadFiles) {
    ForEachCase("load", [](const json& c) {
        Com<IXMLDOMDocument> document = NewDocument();
        // Set before loading so that the load finishes before the call returns and the checks
        // below see its final state. Other cases keep the default.
        if (c.at("async") == "VARIANT_FALSE") {
            EXPECT_EQ(document->put_async(VARIANT_FALSE), S_OK);
        }
        VARIANT_BOOL loaded = 0x55;
        const std::string file = c.at("file");
        EXPECT_EQ(LoadFile(document.Get(), RecordedFiles().Path(file), &loaded), Hex(c.at("hr")));
        EXPECT_EQ(loaded, c.at("isSuccessful").get<int>());
        // A recorded file that was never written has no position to report, only a code and a
        // reason.
        ExpectParseError(document.Get(), c.at("parseError"), RecordedFiles().Exists(file));
        ExpectSummary(document.Get(), c.at("summary"));
        if (c.contains("readyState_after")) {
            LONG state = -1;
            EXPECT_EQ(document->get_readyState(&state), S_OK);
            EXPECT_EQ(state, c.at("readyState_after").get<LONG>());
        }
    });
}

// get_xml_prefix is not compared: get_xml is not offered.
TEST_F(DomVectors, LoadText) {
    ForEachCase("loadXML", [](const json& c) {
        Com<IXMLDOMDocument> document = NewDocument();
        VARIANT_BOOL loaded = 0x55;
        EXPECT_EQ(LoadText(document.Get(), FullText(c.at("text_prefix")), &loaded), Hex(c.at("hr")));
        EXPECT_EQ(loaded, c.at("isSuccessful").get<int>());
        ExpectParseError(document.Get(), c.at("parseError"), true);
        ExpectSummary(document.Get(), c.at("summary"));
    });
}

TEST_F(DomVectors, Selections) {
    // One document serves all the cases, which only read from it.
    Body body;
    ForEachCase("select", [&](const json& c) {
        IXMLDOMNode* context = body.Context(c);
        Bstr query(c.at("query"));
        if (c.at("call") == "selectSingleNode") {
            // An address no interface can have, used to tell an output set to null from one never
            // written. The raw pointer must pass the assertion before the smart pointer takes it,
            // or releasing it would call through address 1.
            IXMLDOMNode* raw = reinterpret_cast<IXMLDOMNode*>(0x1);
            EXPECT_EQ(context->selectSingleNode(query.Get(), &raw), Hex(c.at("hr")));
            ASSERT_NE(raw, reinterpret_cast<IXMLDOMNode*>(0x1)) << "out left untouched";
            Com<IXMLDOMNode> node(raw);
            EXPECT_EQ(!node, c.at("out_is_null").get<bool>());
            if (!node) return;
            EXPECT_EQ(NameOf(node.Get()), c.at("node_name").get<std::string>());
            DOMNodeType type = NODE_INVALID;
            EXPECT_EQ(node->get_nodeType(&type), S_OK);
            EXPECT_EQ(type, c.at("node_type").get<int>());
            return;
        }
        Com<IXMLDOMNodeList> list;
        EXPECT_EQ(context->selectNodes(query.Get(), list.Out()), Hex(c.at("hr")));
        ASSERT_EQ(!list, c.at("list_is_null").get<bool>());
        LONG length = -1;
        EXPECT_EQ(list->get_length(&length), S_OK);
        EXPECT_EQ(length, c.at("length").get<LONG>());
        std::vector<std::string> described;
        Com<IXMLDOMNode> node;
        // Stops at the first index that does not give S_OK, so the list's end is found
        // independently of get_length and the two are checked against each other.
        for (LONG i = 0; list->get_item(i, node.Out()) == S_OK; ++i) described.push_back(Describe(node.Get()));
        EXPECT_EQ(described, c.at("nodes").get<std::vector<std::string>>());
    });
}

TEST_F(DomVectors, Attributes) {
    Body body;
    ForEachCase("attributes", [&](const json& c) {
        // Cases come in two shapes: this one selects the attribute itself by query, while the rest
        // find an element and replay the named call on it.
        if (c.contains("attribute_query")) {
            Com<IXMLDOMNode> attribute = Select(body.Context(c), c.at("attribute_query"));
            ASSERT_TRUE(attribute);
            ExpectValue(attribute.Get(), c.at("value"));
            return;
        }
        // A leading double slash searches from the document root, so the element is found even
        // outside the scheme.
        Com<IXMLDOMNode> node = Select(body.scheme.Get(), "//" + c.at("element").get<std::string>());
        ASSERT_TRUE(node);
        const std::string call = c.at("call");
        Bstr name(c.value("name", ""));
        if (call == "get_attributes()->get_length") {
            Com<IXMLDOMNamedNodeMap> map;
            ASSERT_EQ(node->get_attributes(map.Out()), S_OK);
            LONG length = -1;
            EXPECT_EQ(map->get_length(&length), S_OK);
            EXPECT_EQ(length, c.at("length").get<LONG>());
        } else if (call == "get_attributes()->getNamedItem") {
            Com<IXMLDOMNamedNodeMap> map;
            ASSERT_EQ(node->get_attributes(map.Out()), S_OK);
            IXMLDOMNode* raw = reinterpret_cast<IXMLDOMNode*>(0x1);
            EXPECT_EQ(map->getNamedItem(name.Get(), &raw), Hex(c.at("hr")));
            ASSERT_NE(raw, reinterpret_cast<IXMLDOMNode*>(0x1)) << "out left untouched";
            Com<IXMLDOMNode> item(raw);
            EXPECT_EQ(!item, c.at("out_is_null").get<bool>());
            if (item) ExpectValue(item.Get(), c.at("value"));
        } else {
            Com<IXMLDOMElement> element;
            ASSERT_EQ(node->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element.Out())), S_OK);
            // Has to be tested before getAttribute, whose name is a prefix of this one and would
            // match these cases as well.
            if (call.starts_with("IXMLDOMElement::getAttributeNode")) {
                Com<IXMLDOMAttribute> attribute;
                EXPECT_EQ(element->getAttributeNode(name.Get(), attribute.Out()), Hex(c.at("hr")));
                EXPECT_EQ(!attribute, c.at("out_is_null").get<bool>());
                return;
            }
            // A call the test does not know fails here by name instead of being replayed as
            // something else.
            ASSERT_TRUE(call.starts_with("IXMLDOMElement::getAttribute")) << call;
            VARIANT value;
            value.vt = VT_I4;
            value.lVal = 77;
            EXPECT_EQ(element->getAttribute(name.Get(), &value), Hex(c.at("hr")));
            EXPECT_EQ(value.vt, c.at("value").at("vt").get<VARTYPE>());
            EXPECT_EQ(qtp::test::Narrow(value.bstrVal), c.at("value").at("bstr").get<std::string>());
            VariantClear(&value);
        }
    });
}

void ReplayTexts(const char* group, bool preserveWhiteSpace) {
    Body body(preserveWhiteSpace);
    ForEachCase(group, [&](const json& c) {
        // These cases look at the scheme's children, where the white space setting shows. One
        // child element on its own indented line counts as 1 child by default, but as 3 when white
        // space is preserved, the first being a text node.
        if (c.contains("childNodes_length")) {
            Com<IXMLDOMNodeList> children;
            ASSERT_EQ(body.scheme->get_childNodes(children.Out()), S_OK);
            LONG length = -1;
            EXPECT_EQ(children->get_length(&length), S_OK);
            EXPECT_EQ(length, c.at("childNodes_length").get<LONG>());
            Com<IXMLDOMNode> first;
            ASSERT_EQ(body.scheme->get_firstChild(first.Out()), S_OK);
            EXPECT_EQ(NameOf(first.Get()), c.at("firstChild_name").get<std::string>());
            DOMNodeType type = NODE_INVALID;
            EXPECT_EQ(first->get_nodeType(&type), S_OK);
            EXPECT_EQ(type, c.at("firstChild_type").get<int>());
            return;
        }
        Com<IXMLDOMNode> element = Select(body.Context(c), c.at("element_query"));
        ASSERT_TRUE(element);
        ExpectValue(element.Get(), c.at("value"));
    });
}

// Both tests run the same replay; only the setting applied before loading and the recorded group
// differ.
TEST_F(DomVectors, TextsByDefault) { ReplayTexts("text_default", false); }
TEST_F(DomVectors, TextsPreservingWhiteSpace) { ReplayTexts("text_preserveWhiteSpace_true", true); }

TEST_F(DomVectors, Entities) {
    ForEachCase("entities", [](const json& c) {
        Com<IXMLDOMDocument> document = NewDocument();
        // Each case has its own document, so settings from one note can't carry over into the
        // next.
        ApplySettings(document.Get(), c.value("note", ""));
        VARIANT_BOOL loaded = 0x55;
        // A "load" case always reads ext_entity.xml from the written files; the others carry their
        // complete text in the case.
        HRESULT hr = c.at("call") == "load" ? LoadFile(document.Get(), RecordedFiles().Path("ext_entity.xml"), &loaded)
                                            : LoadText(document.Get(), c.at("text"), &loaded);
        EXPECT_EQ(hr, Hex(c.at("hr")));
        EXPECT_EQ(loaded, c.at("isSuccessful").get<int>());
        ExpectParseError(document.Get(), c.at("parseError"), true);
        // Cases without a recorded root text end here, before anything asks for a root element.
        if (!c.contains("root_text")) return;
        Com<IXMLDOMElement> root;
        ASSERT_EQ(document->get_documentElement(root.Out()), S_OK);
        EXPECT_EQ(TextOf(root.Get()), c.at("root_text").get<std::string>());
    });
}

} // namespace
