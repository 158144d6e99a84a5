// What the last load of a document said about its failure: the code, the
// reason, and the line and position (from 1) where parsing stopped. After a
// successful load the code is 0 and there is no reason.
#include "xml/dom.h"

#include <iterator>
#include <new>

namespace ce::xml {

namespace {

class ParseError final : public DomObject<IXMLDOMParseError> {
public:
    explicit ParseError(const ParseFailure& failure) : failure_(failure) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        static const InterfaceEntry kInterfaces[] = {
            {&IID_IUnknown, NODE_INVALID},
            {&IID_IDispatch, NODE_INVALID},
            {&IID_IXMLDOMParseError, NODE_INVALID},
        };
        return AnswerFromTable(kInterfaces, std::size(kInterfaces), NODE_INVALID, riid, ppv);
    }

    // S_FALSE with 0 when the load succeeded ("S_FALSE: Value returned if no
    // error occurred").
    STDMETHODIMP get_errorCode(LONG* code) override {
        HRESULT hr = Answer(code, failure_.code);
        return hr == S_OK && SUCCEEDED(failure_.code) ? S_FALSE : hr;
    }
    STDMETHODIMP get_line(LONG* line) override { return Answer(line, failure_.line); }
    STDMETHODIMP get_linepos(LONG* position) override { return Answer(position, failure_.linePosition); }

    // S_FALSE with null when the load succeeded.
    STDMETHODIMP get_reason(BSTR* reason) override {
        if (!reason) return E_INVALIDARG;
        *reason = nullptr;
        if (SUCCEEDED(failure_.code)) return S_FALSE;
        *reason = SysAllocStringLen(failure_.reason.data(), static_cast<UINT>(failure_.reason.size()));
        return *reason ? S_OK : E_OUTOFMEMORY;
    }

    STDMETHODIMP get_url(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_srcText(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP get_filepos(LONG*) override { return E_NOTIMPL; }

private:
    static HRESULT Answer(LONG* out, LONG value) {
        if (!out) return E_INVALIDARG;
        *out = value;
        return S_OK;
    }

    const ParseFailure failure_;
};

} // namespace

HRESULT NewParseError(const ParseFailure& failure, IXMLDOMParseError** out) {
    *out = new (std::nothrow) ParseError(failure);
    return *out ? S_OK : E_OUTOFMEMORY;
}

} // namespace ce::xml
