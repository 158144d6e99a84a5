// The XML DOM on a document of any bytes: loadXML of them as UTF-16 text, or
// load of them as a file (any encoding, with or without a byte-order mark);
// then selections of fixed paths and of one path the input gives, each match
// read whole. Every DOM object is given back.
#include <windows.h>
#include <msxml2.h>
#include <ole2.h>

#include <ceplatform/com.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Feeds one fuzz input to the XML DOM through COM and checks that no object outlives the run. The
// input is split into a mode flag, a query and the document bytes; the bytes are loaded as text or
// through an in-memory file. After a successful load, Select runs paths over the document and
// hands the matches to ReadNode, which fetches their properties and drops the results. After a
// failed load the parse error is read instead. A changed count of COM objects at the end aborts
// the process.
BSTR Text(const std::string& ascii) {
    std::u16string wide(ascii.begin(), ascii.end());
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

void ReadNode(IXMLDOMNode* node) {
    BSTR text = nullptr;
    if (SUCCEEDED(node->get_nodeName(&text))) SysFreeString(text);
    text = nullptr;
    if (SUCCEEDED(node->get_text(&text))) SysFreeString(text);
    text = nullptr;
    if (SUCCEEDED(node->get_xml(&text))) SysFreeString(text);
    IXMLDOMNamedNodeMap* attributes = nullptr;
    if (SUCCEEDED(node->get_attributes(&attributes)) && attributes) {
        LONG count = 0;
        attributes->get_length(&count);
        // At most 16 attributes are read, and Select takes at most 32 matches, so a huge document
        // cannot make one run very long.
        for (LONG i = 0; i < count && i < 16; ++i) {
            IXMLDOMNode* attribute = nullptr;
            if (SUCCEEDED(attributes->get_item(i, &attribute)) && attribute) {
                VARIANT value;
                VariantInit(&value);
                attribute->get_nodeValue(&value);
                VariantClear(&value);
                attribute->Release();
            }
        }
        attributes->Release();
    }
}

void Select(IXMLDOMDocument* document, BSTR path) {
    IXMLDOMNodeList* matches = nullptr;
    if (SUCCEEDED(document->selectNodes(path, &matches)) && matches) {
        LONG count = 0;
        matches->get_length(&count);
        for (LONG i = 0; i < count && i < 32; ++i) {
            IXMLDOMNode* node = nullptr;
            if (SUCCEEDED(matches->get_item(i, &node)) && node) {
                ReadNode(node);
                node->Release();
            }
        }
        matches->Release();
    }
    // The same path goes through the single-node call too, even when the list call failed, so both
    // entry points see it.
    IXMLDOMNode* first = nullptr;
    if (SUCCEEDED(document->selectSingleNode(path, &first)) && first) {
        ReadNode(first);
        first->Release();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // COM, the memory file and its path are set up on the first input and kept for the later ones.
    static const bool started = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    static const int fd = memfd_create("xml-input", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (!started || fd < 0) std::abort();

    FuzzedDataProvider in(data, size);
    const bool asFile = in.ConsumeBool();
    const std::string query = in.ConsumeRandomLengthString(48);
    // This takes whatever is left, so the flag and the query have to be consumed before it.
    const std::vector<uint8_t> bytes = in.ConsumeRemainingBytes<uint8_t>();
    const UINT objects = CeComObjectCount();

    IXMLDOMDocument* document = nullptr;
    if (FAILED(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                reinterpret_cast<void**>(&document)))) {
        std::abort();
    }
    VARIANT_BOOL loaded = VARIANT_FALSE;
    if (asFile) {
        // Emptying the file first matters because it is reused: a 10-byte input after a 50-byte
        // one would otherwise keep 40 old bytes at its end.
        if (ftruncate(fd, 0) != 0 || pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
            std::abort();
        VARIANT source;
        VariantInit(&source);
        source.vt = VT_BSTR;
        source.bstrVal = Text(path);
        document->load(source, &loaded);
        // Clearing the variant also frees the path string, since its type is VT_BSTR.
        VariantClear(&source);
    } else {
        // Two bytes make one UTF-16 unit and an odd last byte is dropped: 7 bytes give 3 units.
        BSTR xml =
            SysAllocStringLen(reinterpret_cast<const OLECHAR*>(bytes.data()), static_cast<UINT>(bytes.size() / 2));
        document->loadXML(xml, &loaded);
        SysFreeString(xml);
    }
    if (loaded == VARIANT_TRUE) {
        for (const char* fixed : {"/*", "//*", "//@*", "//text()", "*/*[1]"}) {
            BSTR text = Text(fixed);
            Select(document, text);
            SysFreeString(text);
        }
        BSTR text = Text(query);
        Select(document, text);
        SysFreeString(text);
    } else {
        IXMLDOMParseError* error = nullptr;
        if (SUCCEEDED(document->get_parseError(&error)) && error) {
            BSTR reason = nullptr;
            if (SUCCEEDED(error->get_reason(&reason))) SysFreeString(reason);
            error->Release();
        }
    }
    document->Release();
    // The document has to be released before this comparison, or it would itself be counted as
    // left over.
    if (CeComObjectCount() != objects) std::abort(); // every DOM object was given back
    return 0;
}
