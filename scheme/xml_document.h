// XmlDocument: owner of one XML DOM document, reached through COM, and the
// few DOM calls that the module makes on documents and nodes.
//
// A wrapper belongs to the thread that made it; that thread has COM
// initialised. Nothing here reports an error: a failure of COM or of the DOM
// is a 0 or false answer, and a wrapper without a document stays usable
// (every load answers 0).
#pragma once

#include "contract/ce_compat.h"
#include "toolkit/wide_string.h"

class XmlDocument {
public:
    // Creates the document; without a DOM class there is none.
    XmlDocument();
    virtual ~XmlDocument();

    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Loads the file at path; answers the new value of `loaded` (1 or 0).
    int LoadFile(const WideString& path);
    // Loads path unless a load has already succeeded; answers `loaded`.
    int EnsureLoaded(const WideString& path);

    // The text of node's attribute `name`; text is written only on true.
    static bool ReadAttributeText(IXMLDOMNode* node, const WCHAR* name, WideString& text);
    // The node's text; text is written only on true.
    static bool ReadNodeText(IXMLDOMNode* node, WideString& text);

    // Parses text as a document: "utf-8" in it becomes "utf-16" first, and
    // with decode set its references are decoded; text keeps both rewrites.
    // Answers 1 parsed, 0 not. `loaded` does not change.
    int LoadText(WideString& text, int decode);

    // Every "utf-8" in text (case-sensitive, anywhere) becomes "utf-16";
    // answers the number replaced.
    static int RewriteUtf8ToUtf16(WideString& text);
    // The encoding rewrite once more, then DecodeEntities over text.
    static void DecodeEntitiesInPlace(WideString& text);
    // A new buffer, made with new[] and the caller's to delete[], holding
    // source with its five named references and its decimal references
    // decoded. Answers 0, or 87 for a null source or a *result that already
    // holds a buffer (nothing is allocated then).
    static int DecodeEntities(const WCHAR* source, WCHAR** result);

    // Drops the document, then dispatches every message waiting in this
    // thread's queue; with create set, makes a new, empty document.
    // `loaded` does not change.
    void ResetDocument(int create);

    // 1 when the last LoadFile succeeded; only LoadFile changes it.
    int loaded;
    // Owned; null when creation failed or after ResetDocument(0). Derived
    // readers select nodes through it.
    IXMLDOMDocument* document;

private:
    void CreateDocument();
};
