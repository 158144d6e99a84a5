// The scheme reader's reference decoding on any UTF-16 text: into a new
// buffer, and in place with the encoding rewrite. Decoding never lengthens
// the text, and the new buffer always ends.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "scheme/xml_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<WCHAR> source(size / 2 + 1, 0);
    if (size >= 2) std::memcpy(source.data(), data, size / 2 * 2);
    const size_t length = std::char_traits<WCHAR>::length(source.data());

    WCHAR* decoded = nullptr;
    if (XmlDocument::DecodeEntities(source.data(), &decoded) != 0 || !decoded) std::abort();
    if (std::char_traits<WCHAR>::length(decoded) > length) std::abort();
    delete[] decoded;

    WideString text(source.data());
    XmlDocument::DecodeEntitiesInPlace(text);
    return 0;
}
