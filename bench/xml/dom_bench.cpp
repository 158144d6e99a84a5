// The DOM work of a colour lookup: loading a scheme of 200 colours, and
// finding the last of them the way a reader that walks the "color" elements
// does (a selection, then per element its attribute map, the name attribute
// and its text).
#include <msxml2.h>
#include <ole2.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kColours = 200;

// Gives the colours the names COLOR_0 to COLOR_199, all with one value. Copying char by char into
// UTF-16 is correct only because each line is plain ASCII.
std::u16string SchemeText() {
    std::u16string text = u"<colorscheme><scheme>";
    for (int i = 0; i < kColours; ++i) {
        std::string line = "<color name=\"COLOR_" + std::to_string(i) + "\" value=\"#1A2B3C\"/>";
        text += std::u16string(line.begin(), line.end());
    }
    return text + u"</scheme></colorscheme>";
}

// The caller owns the returned reference and must release it. The static initialises COM on the
// first call only, ahead of the first CoCreateInstance.
IXMLDOMDocument* NewDocument() {
    static const bool com = SUCCEEDED(CoInitialize(nullptr)); // the benchmark thread makes objects
    (void)com;
    IXMLDOMDocument* document = nullptr;
    CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, IID_IXMLDOMDocument, reinterpret_cast<void**>(&document));
    return document;
}

void LoadScheme(benchmark::State& state) {
    std::u16string text = SchemeText();
    // The string is allocated once, outside the loop, so the timing leaves it out. Each loadXML
    // replaces the content of the same document.
    BSTR xml = SysAllocString(text.c_str());
    IXMLDOMDocument* document = NewDocument();
    for (auto _ : state) {
        VARIANT_BOOL loaded = VARIANT_FALSE;
        document->loadXML(xml, &loaded);
        if (loaded != VARIANT_TRUE) state.SkipWithError("not loaded");
    }
    document->Release();
    SysFreeString(xml);
}
BENCHMARK(LoadScheme);

void FindLastColour(benchmark::State& state) {
    std::u16string text = SchemeText();
    BSTR xml = SysAllocString(text.c_str());
    BSTR schemePath = SysAllocString(u"colorscheme/scheme");
    BSTR colorPath = SysAllocString(u"color");
    BSTR nameAttribute = SysAllocString(u"name");
    // The number is kColours - 1 written out. With fewer colours the search would fail, and with
    // more it would stop before the last one.
    std::u16string wanted = u"COLOR_" + std::u16string(u"199");
    IXMLDOMDocument* document = NewDocument();
    VARIANT_BOOL loaded = VARIANT_FALSE;
    document->loadXML(xml, &loaded);
    IXMLDOMNode* scheme = nullptr;
    document->selectSingleNode(schemePath, &scheme);
    for (auto _ : state) {
        // The path is relative to the scheme node, which was selected once before the loop; the
        // selection of the list itself is part of the timed work.
        IXMLDOMNodeList* colours = nullptr;
        scheme->selectNodes(colorPath, &colours);
        LONG count = 0;
        colours->get_length(&count);
        bool found = false;
        // The loop ends at the first match, here index 199, so one iteration visits all 200
        // elements.
        for (LONG i = 0; i < count && !found; ++i) {
            IXMLDOMNode* colour = nullptr;
            colours->get_item(i, &colour);
            IXMLDOMNamedNodeMap* attributes = nullptr;
            colour->get_attributes(&attributes);
            IXMLDOMNode* name = nullptr;
            attributes->getNamedItem(nameAttribute, &name);
            BSTR nameText = nullptr;
            name->get_text(&nameText);
            // The comparison reads the text up to its terminating zero, so it has to come before
            // SysFreeString.
            found = wanted == nameText;
            SysFreeString(nameText);
            // Each getter handed out a reference of its own. Without these three releases, one
            // iteration would leak 600 of them.
            name->Release();
            attributes->Release();
            colour->Release();
        }
        colours->Release();
        if (!found) state.SkipWithError("not found");
    }
    scheme->Release();
    document->Release();
    SysFreeString(nameAttribute);
    SysFreeString(colorPath);
    SysFreeString(schemePath);
    SysFreeString(xml);
}
BENCHMARK(FindLastColour);

} // namespace
