// Parsing files and text into trees with libxml2, safely: local files only,
// no network, no external entity or DTD ever read (a reference to one
// expands to nothing), and libxml2's bounds on entity expansion in force, so
// an entity bomb fails the load at once.
#include "xml/dom.h"

#include "core/errors.h"
#include "utf/conversion.h"

#include <algorithm>
#include <libxml/encoding.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

namespace ce::xml {

namespace {

constexpr off_t kMaxDocumentSize = 64 * 1024 * 1024;
constexpr int kParseOptions = XML_PARSE_NOENT | XML_PARSE_NONET;

void SilentGenericError(void*, const char*, ...) {}
void SilentStructuredError(void*, xmlErrorPtr) {}

const xmlChar kNothing[] = "";

// An external entity is declared as an internal one with no text, so a
// reference to it expands to nothing and its resource is never asked for.
void DeclareEntity(void* context, const xmlChar* name, int type, const xmlChar* publicId, const xmlChar* systemId,
                   xmlChar* content) {
    if (type == XML_EXTERNAL_GENERAL_PARSED_ENTITY)
        xmlSAX2EntityDecl(context, name, XML_INTERNAL_GENERAL_ENTITY, nullptr, nullptr, const_cast<xmlChar*>(kNothing));
    else if (type == XML_EXTERNAL_PARAMETER_ENTITY)
        xmlSAX2EntityDecl(context, name, XML_INTERNAL_PARAMETER_ENTITY, nullptr, nullptr,
                          const_cast<xmlChar*>(kNothing));
    else
        xmlSAX2EntityDecl(context, name, type, publicId, systemId, content);
}

// Whatever else libxml2 would fetch (an external DTD) reads as empty text;
// nothing is opened.
xmlParserInputPtr NoExternalResource(const char*, const char*, xmlParserCtxtPtr context) {
    return xmlNewStringInputStream(context, kNothing);
}

// What one parse said (its first fatal error, or else its first error), and
// where namespace declarations stood in the start tags it read.
struct ErrorCapture {
    ParseFailure& failure;
    bool fatal = false;
    DeclarationOrder declarationOrder;
};

// Builds the element as libxml2 does, then notes where its declarations
// stood: libxml2 keeps them apart from the attributes. The parser's input is
// at the end of the start tag when this is called.
void StartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                  int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount,
                  const xmlChar** attributes) {
    xmlSAX2StartElementNs(context, localName, prefix, uri, namespaceCount, namespaces, attributeCount, defaultedCount,
                          attributes);
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    if (namespaceCount == 0 || attributeCount == 0 || !parser->node || !parser->input) return;
    auto* capture = static_cast<ErrorCapture*>(parser->_private);
    capture->declarationOrder[parser->node] = DeclarationPositions(parser->input->base, parser->input->cur);
}

void KeepFirstError(void* userData, xmlErrorPtr error) {
    auto* capture = static_cast<ErrorCapture*>(static_cast<xmlParserCtxtPtr>(userData)->_private);
    if (!error || error->level < XML_ERR_ERROR || capture->fatal) return;
    bool fatal = error->level == XML_ERR_FATAL;
    if (FAILED(capture->failure.code) && !fatal) return;
    capture->fatal = fatal;
    ParseFailure& failure = capture->failure;
    failure.code = HresultFromXmlError(error->code);
    std::string message = error->message ? error->message : "";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    failure.reason = FromUtf8(message);
    failure.line = error->line;
    failure.linePosition = error->int2;
}

void Fail(ParseFailure& failure, const char16_t* reason, LONG line = 0, LONG position = 0) {
    failure.code = E_FAIL;
    failure.reason = reason;
    failure.line = line;
    failure.linePosition = position;
}

bool IsBlank(const xmlChar* text) {
    for (; text && *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r') return false;
    return true;
}

// Removes white-space-only text outside xml:space="preserve", marking the
// place on the node that followed it (or on the parent, after its last
// child).
void DropBlankText(xmlNodePtr parent) {
    bool keep = UnderSpacePreserve(parent);
    for (xmlNodePtr child = parent->children, next; child; child = next) {
        next = child->next;
        if (child->type == XML_ELEMENT_NODE) {
            DropBlankText(child);
        } else if (!keep && child->type == XML_TEXT_NODE && IsBlank(child->content)) {
            if (next)
                MarkDroppedSpace(next, kSpaceBefore);
            else
                MarkDroppedSpace(parent, kSpaceAtEnd);
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        }
    }
}

TreeRef Parse(std::string_view bytes, const char* encoding, bool preserveWhiteSpace, ParseFailure& failure) {
    PrepareLibrary();
    failure = {};
    if (bytes.size() > static_cast<std::size_t>(kMaxDocumentSize)) {
        Fail(failure, u"The document is too large.");
        return nullptr;
    }
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context) {
        failure.code = E_OUTOFMEMORY;
        return nullptr;
    }
    ErrorCapture capture{failure, false, {}};
    context->_private = &capture;
    context->sax->serror = KeepFirstError;
    context->sax->entityDecl = DeclareEntity;
    context->sax->startElementNs = StartElement;
    int options = kParseOptions | (encoding ? XML_PARSE_IGNORE_ENC : 0);
    xmlDocPtr doc =
        xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()), nullptr, encoding, options);
    bool sound = doc && context->wellFormed && context->nsWellFormed;
    xmlFreeParserCtxt(context);
    if (!sound) {
        xmlFreeDoc(doc);
        if (SUCCEEDED(failure.code)) Fail(failure, u"The document could not be parsed.");
        return nullptr;
    }
    failure = {};
    if (!preserveWhiteSpace) DropBlankText(reinterpret_cast<xmlNodePtr>(doc));
    return std::make_shared<const Tree>(doc, preserveWhiteSpace, MakeDeclarations(doc, capture.declarationOrder));
}

// "scheme://..." names a resource elsewhere, never a local file.
bool IsUrl(std::u16string_view path) {
    std::size_t colon = path.find(u"://");
    if (colon == std::u16string_view::npos || colon == 0) return false;
    for (std::size_t i = 0; i < colon; ++i) {
        char16_t c = path[i];
        bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!letter && !(i > 0 && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'))) return false;
    }
    return true;
}

const char16_t* ReadFailureReason(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND: return u"The file does not exist.";
    case ERROR_PATH_NOT_FOUND: return u"A folder of the path does not exist.";
    case ERROR_ACCESS_DENIED: return u"The file may not be read.";
    case ERROR_NOT_SUPPORTED: return u"The path does not name a regular file.";
    case ERROR_FILE_TOO_LARGE: return u"The file is too large.";
    case ERROR_INVALID_NAME: return u"The path is not valid.";
    case ERROR_FILENAME_EXCED_RANGE: return u"The path is longer than MAX_PATH allows.";
    default: return u"The file could not be read.";
    }
}

// The whole of a regular local file: ERROR_SUCCESS, or why not. A path is
// at most MAX_PATH units with its terminator, as the platform's file names
// are.
DWORD ReadLocalFile(std::u16string_view path, std::string& bytes) {
    if (path.empty() || path.find(u'\0') != std::u16string_view::npos) return ERROR_INVALID_NAME;
    if (path.size() >= MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
    // Not blocking: a FIFO is refused below instead of waiting for a writer.
    int fd = open(ToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return ErrorFromErrno(errno);
    DWORD error = ERROR_SUCCESS;
    struct stat info {};
    if (fstat(fd, &info) != 0)
        error = ErrorFromErrno(errno);
    else if (S_ISDIR(info.st_mode))
        error = ErrorFromErrno(EISDIR);
    else if (!S_ISREG(info.st_mode))
        error = ERROR_NOT_SUPPORTED;
    else if (info.st_size > kMaxDocumentSize)
        error = ERROR_FILE_TOO_LARGE;
    char chunk[16384];
    while (error == ERROR_SUCCESS) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) error = ErrorFromErrno(errno);
        if (got <= 0) break;
        bytes.append(chunk, static_cast<std::size_t>(got));
        if (bytes.size() > static_cast<std::size_t>(kMaxDocumentSize)) error = ERROR_FILE_TOO_LARGE;
    }
    close(fd);
    return error;
}

// The encoding a byte-order mark names, or null without one.
const char* EncodingOfMark(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return "UTF-8";
    if (bytes.starts_with("\xFF\xFE")) return "UTF-16LE";
    if (bytes.starts_with("\xFE\xFF")) return "UTF-16BE";
    return nullptr;
}

bool IsXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// The encoding name of a leading XML declaration, or empty.
std::u16string DeclaredEncoding(std::u16string_view text) {
    if (!text.starts_with(u"<?xml") || text.size() < 6 || !IsXmlSpace(text[5])) return {};
    std::u16string_view declaration = text.substr(0, text.find(u"?>"));
    std::size_t at = declaration.find(u"encoding");
    if (at == std::u16string_view::npos) return {};
    at += 8;
    while (at < declaration.size() && IsXmlSpace(declaration[at])) ++at;
    if (at >= declaration.size() || declaration[at] != u'=') return {};
    ++at;
    while (at < declaration.size() && IsXmlSpace(declaration[at])) ++at;
    if (at >= declaration.size() || (declaration[at] != u'"' && declaration[at] != u'\'')) return {};
    std::size_t end = declaration.find(declaration[at], at + 1);
    if (end == std::u16string_view::npos) return {};
    return std::u16string(declaration.substr(at + 1, end - at - 1));
}

bool IsKnownEncoding(const std::string& name) {
    if (xmlParseCharEncoding(name.c_str()) != XML_CHAR_ENCODING_ERROR) return true;
    xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(name.c_str());
    if (!handler) return false;
    xmlCharEncCloseFunc(handler);
    return true;
}

} // namespace

void PrepareLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xmlSetExternalEntityLoader(NoExternalResource);
    });
    // libxml2 keeps these per thread.
    xmlSetGenericErrorFunc(nullptr, SilentGenericError);
    xmlSetStructuredErrorFunc(nullptr, SilentStructuredError);
}

TreeRef EmptyTree() {
    PrepareLibrary();
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    return doc ? std::make_shared<const Tree>(doc, false) : nullptr;
}

TreeRef ParseFile(std::u16string_view path, bool preserveWhiteSpace, ParseFailure& failure) {
    failure = {};
    if (IsUrl(path)) {
        Fail(failure, u"Only a local file can be loaded.");
        return nullptr;
    }
    std::string bytes;
    if (DWORD error = ReadLocalFile(path, bytes); error != ERROR_SUCCESS) {
        Fail(failure, ReadFailureReason(error));
        return nullptr;
    }
    return Parse(bytes, EncodingOfMark(bytes), preserveWhiteSpace, failure);
}

// Text is UTF-16 already: a leading byte-order mark and white space before
// the declaration are skipped, and the declaration's encoding is only
// checked to be one that exists.
TreeRef ParseText(std::u16string_view text, bool preserveWhiteSpace, ParseFailure& failure) {
    failure = {};
    if (text.starts_with(u'\xFEFF')) text.remove_prefix(1);
    while (!text.empty() && IsXmlSpace(text.front())) text.remove_prefix(1);
    std::u16string encoding = DeclaredEncoding(text);
    if (!encoding.empty() && !IsKnownEncoding(ToUtf8(encoding))) {
        Fail(failure, u"The declaration names an unknown encoding.", 1, 1);
        return nullptr;
    }
    // Such a unit is no character: the text is refused, not changed.
    const std::size_t unpaired = FindUnpairedSurrogate(text);
    if (unpaired != std::u16string_view::npos) {
        const std::u16string_view before = text.substr(0, unpaired);
        const std::size_t lineStart = before.rfind(u'\n');
        const std::size_t line = 1 + std::count(before.begin(), before.end(), u'\n');
        const std::size_t position = lineStart == std::u16string_view::npos ? unpaired + 1 : unpaired - lineStart;
        Fail(failure, u"The text holds an unpaired surrogate.", static_cast<LONG>(line), static_cast<LONG>(position));
        return nullptr;
    }
    return Parse(ToUtf8(text), "UTF-8", preserveWhiteSpace, failure);
}

} // namespace ce::xml
