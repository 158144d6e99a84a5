// The first node that a selection path finds, for tests and benchmarks.
#pragma once

#include <ole2.h>
#include <msxml2.h>

namespace qtp::test {

// Selected below node (a document selects from its root); the caller owns
// the answer, null when nothing matches or node is null.
inline IXMLDOMNode* SelectFirst(IXMLDOMNode* node, const char16_t* path) {
    if (!node) return nullptr;
    BSTR query = SysAllocString(path);
    IXMLDOMNode* found = nullptr;
    if (node->selectSingleNode(query, &found) != S_OK && found) {
        found->Release();
        found = nullptr;
    }
    SysFreeString(query);
    return found;
}

} // namespace qtp::test
