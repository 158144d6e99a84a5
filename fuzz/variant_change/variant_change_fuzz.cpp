// VariantChangeType from a value of any scalar or text type, with any bytes,
// to any type and flags, into a new variant and in place.
#include <windows.h>
#include <oleauto.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr VARTYPE kSources[] = {VT_EMPTY, VT_NULL,    VT_I2, VT_I4,  VT_R4,  VT_R8,  VT_CY, VT_DATE, VT_BSTR, VT_ERROR,
                                VT_BOOL,  VT_DECIMAL, VT_I1, VT_UI1, VT_UI2, VT_UI4, VT_I8, VT_UI8,  VT_INT,  VT_UINT};

// A source variant: its type from the table, its value the next bytes.
void MakeSource(FuzzedDataProvider& in, VARIANT& v) {
    VariantInit(&v);
    const VARTYPE vt = in.PickValueInArray(kSources);
    if (vt == VT_BSTR) {
        std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 128));
        std::vector<OLECHAR> text(bytes.size() / 2);
        if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * 2);
        v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    } else if (vt == VT_DECIMAL) {
        in.ConsumeData(&v.decVal, sizeof(v.decVal));
    } else {
        in.ConsumeData(&v.llVal, sizeof(v.llVal));
    }
    v.vt = vt; // after the value: a DECIMAL overlays the type field
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const VARTYPE to = in.ConsumeIntegral<VARTYPE>();
    const USHORT flags = in.ConsumeIntegral<USHORT>();
    const bool inPlace = in.ConsumeBool();
    VARIANT source;
    MakeSource(in, source);

    if (inPlace) {
        HRESULT hr = VariantChangeType(&source, &source, flags, to);
        if (SUCCEEDED(hr) && source.vt != to) std::abort();
    } else {
        VARIANT result;
        VariantInit(&result);
        HRESULT hr = VariantChangeType(&result, &source, flags, to);
        if (SUCCEEDED(hr) && result.vt != to) std::abort();
        if (FAILED(hr) && result.vt != VT_EMPTY) std::abort(); // a failure leaves the destination alone
        VariantClear(&result);
    }
    VariantClear(&source);
    return 0;
}
