// The stand-in DOM's own answers: its safe refusal of null outputs, and the
// operations it does not offer.
#include "platform/xml/dom_support.h"

#include <atomic>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace dom_test;

// The layout's row with its children, its attributes and its element
// interface.
class RowObjects : public Layout {
protected:
    // Layout::SetUp has to run first, because row, from which all three objects are fetched, is
    // selected there.
    void SetUp() override {
        Layout::SetUp();
        ASSERT_EQ(row->get_childNodes(list.Out()), S_OK);
        ASSERT_EQ(row->get_attributes(map.Out()), S_OK);
        // This succeeds because the layout's row is an element; the query hands out a reference
        // that element then owns.
        ASSERT_EQ(row->QueryInterface(IID_IXMLDOMElement, reinterpret_cast<void**>(element.Out())), S_OK);
    }
    void TearDown() override {
        // These references must go before Layout::TearDown, which ends in DomTest's count of live
        // DOM objects. Left to the members' destructors, they would be released only after that
        // count, and the test would fail with objects still alive.
        list.Reset();
        map.Reset();
        element.Reset();
        Layout::TearDown();
    }

    Com<IXMLDOMNodeList> list;
    Com<IXMLDOMNamedNodeMap> map;
    Com<IXMLDOMElement> element;
};

// "E_INVALIDARG: Value returned if text is Null" (text property), and the
// same for every other output the reference pages name: the stand-in
// refuses null outputs; Wine writes through them and crashes.
TEST_F(RowObjects, NullOutputsAreRefused) {
    Com<IXMLDOMParseError> error;
    ASSERT_EQ(document->get_parseError(error.Out()), S_OK);
    // A valid name, and one the row does carry as an attribute, so that the null output is the
    // only thing wrong with the calls that take it.
    Bstr name("fgcolor");
    // Each call is wrapped in a lambda so that it runs in the loop below, next to its label. The
    // lambdas capture by reference, which holds because they run while error and name are still in
    // scope.
    const std::vector<std::pair<const char*, std::function<HRESULT()>>> calls = {
        {"get_nodeName", [&] { return row->get_nodeName(nullptr); }},
        {"get_nodeValue", [&] { return row->get_nodeValue(nullptr); }},
        {"get_nodeType", [&] { return row->get_nodeType(nullptr); }},
        {"get_parentNode", [&] { return row->get_parentNode(nullptr); }},
        {"get_childNodes", [&] { return row->get_childNodes(nullptr); }},
        {"get_firstChild", [&] { return row->get_firstChild(nullptr); }},
        {"get_nextSibling", [&] { return row->get_nextSibling(nullptr); }},
        {"get_attributes", [&] { return row->get_attributes(nullptr); }},
        {"get_text", [&] { return row->get_text(nullptr); }},
        {"selectNodes", [&] { return row->selectNodes(name.Get(), nullptr); }},
        {"selectSingleNode", [&] { return row->selectSingleNode(name.Get(), nullptr); }},
        {"getAttribute", [&] { return element->getAttribute(name.Get(), nullptr); }},
        {"getAttribute name",
         [&] {
             // Here the output is good and only the name is null, the reverse of the case above.
             VARIANT v;
             VariantInit(&v);
             return element->getAttribute(nullptr, &v);
         }},
        {"get_documentElement", [&] { return document->get_documentElement(nullptr); }},
        {"get_parseError", [&] { return document->get_parseError(nullptr); }},
        {"list get_length", [&] { return list->get_length(nullptr); }},
        {"list get_item", [&] { return list->get_item(0, nullptr); }},
        {"list nextNode", [&] { return list->nextNode(nullptr); }},
        {"map get_length", [&] { return map->get_length(nullptr); }},
        {"map get_item", [&] { return map->get_item(0, nullptr); }},
        {"map getNamedItem", [&] { return map->getNamedItem(name.Get(), nullptr); }},
        {"error get_errorCode", [&] { return error->get_errorCode(nullptr); }},
        {"error get_reason", [&] { return error->get_reason(nullptr); }},
        {"error get_line", [&] { return error->get_line(nullptr); }},
        {"error get_linepos", [&] { return error->get_linepos(nullptr); }},
    };
    for (const auto& [what, call] : calls) EXPECT_EQ(call(), E_INVALIDARG) << what;
    // "E_POINTER if ppvObject is NULL" (IUnknown::QueryInterface).
    EXPECT_EQ(document->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    // Success flags are optional.
    EXPECT_EQ(document->loadXML(Bstr("<a/>").Get(), nullptr), S_OK);
}

// A malformed, empty or null query fails, and the outputs are null (Wine
// crashes on such queries).
TEST_F(Layout, BadSelectionPathsFailWithoutCrashing) {
    // Some of these are broken syntax, such as "format[". Others are well-formed XPath that yields
    // no node set: "count(*)" and "1 + 1" give numbers, "'text'" a string.
    const char* paths[] = {"",          "   ", "colorscheme/[", "[",      "(",     "format[", "@@",
                           "//",        "]",   "count(*)",      "'text'", "1 + 1", "format/", "unknown-function()",
                           "$undefined"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        // The value 1 is neither null nor an object, so finding null afterwards proves that the
        // failing call wrote the output. It stays in a raw pointer because a Com holder would call
        // Release through it.
        IXMLDOMNode* node = reinterpret_cast<IXMLDOMNode*>(0x1);
        EXPECT_TRUE(FAILED(row->selectSingleNode(Bstr(path).Get(), &node)));
        EXPECT_EQ(node, nullptr);
        IXMLDOMNodeList* list = reinterpret_cast<IXMLDOMNodeList*>(0x1);
        EXPECT_TRUE(FAILED(document->selectNodes(Bstr(path).Get(), &list)));
        EXPECT_EQ(list, nullptr);
    }
    // Bstr turns any text into a string, so the null query needs a call of its own.
    IXMLDOMNode* node = reinterpret_cast<IXMLDOMNode*>(0x1);
    EXPECT_TRUE(FAILED(row->selectSingleNode(nullptr, &node)));
    EXPECT_EQ(node, nullptr);
}

// The stand-in offers what the module and its hosts call; the rest answers
// E_NOTIMPL.
TEST_F(RowObjects, OperationsBeyondTheNeedAreNotImplemented) {
    // The outputs start null and are real variables, so a refusal cannot be put down to a missing
    // output.
    IXMLDOMNode* node = nullptr;
    IXMLDOMElement* newElement = nullptr;
    BSTR text = nullptr;
    UINT count = 0;
    VARIANT empty;
    VariantInit(&empty);
    const std::vector<std::pair<const char*, std::function<HRESULT()>>> calls = {
        {"createElement", [&] { return document->createElement(Bstr("x").Get(), &newElement); }},
        {"save", [&] { return document->save(empty); }},
        {"get_xml", [&] { return row->get_xml(&text); }},
        {"cloneNode", [&] { return row->cloneNode(VARIANT_TRUE, &node); }},
        {"appendChild", [&] { return row->appendChild(row.Get(), &node); }},
        {"put_text", [&] { return row->put_text(Bstr("x").Get()); }},
        {"setAttribute", [&] { return element->setAttribute(Bstr("x").Get(), empty); }},
        {"setNamedItem", [&] { return map->setNamedItem(row.Get(), &node); }},
        {"get__newEnum",
         [&] {
             IUnknown* unknown = nullptr;
             return list->get__newEnum(&unknown);
         }},
        {"GetTypeInfoCount", [&] { return row->GetTypeInfoCount(&count); }},
        {"load from an object",
         [&] {
             VARIANT source;
             VariantInit(&source);
             source.vt = VT_UNKNOWN;
             // The variant only borrows row's pointer, without AddRef. It must therefore not be
             // given to VariantClear, which would release a reference that row still owns.
             source.punkVal = row.Get();
             return document->load(source, nullptr);
         }},
    };
    for (const auto& [what, call] : calls) EXPECT_EQ(call(), E_NOTIMPL) << what;
    // cloneNode, appendChild and setNamedItem share this output, so one check after the loop
    // covers all three.
    EXPECT_EQ(node, nullptr);
    EXPECT_EQ(newElement, nullptr);
}

// Documents on many threads at once, and one document read from all of
// them: the stand-in's objects may be shared between threads (the
// platform's DOMDocument is apartment-threaded, and Wine's crashes so).
TEST_F(DomTest, ThreadsShareTheParserAndOneDocument) {
    // Loaded before any thread starts and never loaded again: the workers only read it, while each
    // loads documents of its own.
    Com<IXMLDOMDocument> shared = NewDocument();
    ASSERT_EQ(LoadText(shared.Get(), kLayout), S_OK);
    Com<IXMLDOMNode> sharedRow = Select(shared.Get(), "home/row");
    std::vector<std::thread> threads;
    // Atomic because eight workers may add to it at once.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            // COM is initialised per thread, so the fixture's CoInitialize does not serve the
            // workers.
            if (FAILED(CoInitialize(nullptr))) ++wrong;
            // The holders live inside the loop body, so each round's objects are released before
            // the thread reaches CoUninitialize.
            for (int i = 0; i < 50; ++i) {
                Com<IXMLDOMDocument> own = NewDocument();
                // S_FALSE is a success code that FAILED would let through, hence the exact
                // comparisons. The second text closes a while b is still open.
                if (LoadText(own.Get(), kLayout) != S_OK || LoadText(own.Get(), "<a><b></a>") != S_FALSE) ++wrong;
                Com<IXMLDOMNode> format = Select(sharedRow.Get(), "format");
                Com<IXMLDOMNodeList> formats;
                LONG length = 0;
                // The order matters: get_length is reached only once selectNodes has filled
                // formats. The layout holds two format elements, one under background and one
                // under row, so the length must be 2.
                if (!format || shared->selectNodes(Bstr("//format").Get(), formats.Out()) != S_OK ||
                    formats->get_length(&length) != S_OK || length != 2)
                    ++wrong;
            }
            CoUninitialize();
        });
    }
    // The workers use shared, sharedRow and wrong by reference, so all must finish before these
    // leave scope; destroying a thread that was not joined would also end the program.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
