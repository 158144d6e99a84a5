// Cost of the COM and automation calls the module makes: creating an object
// of a built-in class and of a registered in-process server, and the
// attribute conversions of the layout reading.
#include "platform/com/persist_object.h"
#include "platform/com/test_classes.h"

#include <ceplatform/com.h>
#include <ceplatform/registry.h>
#include <ole2.h>
#include <windows.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

constexpr CLSID kBuiltinClass = {0x0E6F1C44, 0x51A2, 0x4B9D, {0x8C, 0x11, 0x7A, 0x30, 0x42, 0x55, 0x66, 0x02}};

// A built-in class whose class object is one static factory of the tests' objects.
LONG liveObjects = 0;

class Factory final : public IClassFactory {
public:
    virtual ~Factory() = default;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        *ppv = (riid == IID_IUnknown || riid == IID_IClassFactory) ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown*, REFIID riid, void** ppv) override {
        auto* object = new com_test::PersistObject(kBuiltinClass, liveObjects);
        HRESULT hr = object->QueryInterface(riid, ppv);
        object->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
} factory;

HRESULT STDAPICALLTYPE GetClassObject(REFCLSID, REFIID riid, void** ppv) { return factory.QueryInterface(riid, ppv); }

void CreateBuiltin(benchmark::State& state) {
    static const bool com = SUCCEEDED(CoInitialize(nullptr)); // the benchmark thread makes objects
    (void)com;
    CeRegisterBuiltinClass(kBuiltinClass, GetClassObject);
    for (auto _ : state) {
        IUnknown* object = nullptr;
        CoCreateInstance(kBuiltinClass, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object));
        OleRun(object);
        object->Release();
    }
    CeRevokeBuiltinClass(kBuiltinClass);
}
BENCHMARK(CreateBuiltin);

// Through HKEY_CLASSES_ROOT of an in-memory registry, the module already
// loaded: the registry look-up, the module table and the module's factory.
void CreateThroughRegistry(benchmark::State& state) {
    static const bool com = SUCCEEDED(CoInitialize(nullptr)); // the benchmark thread makes objects
    (void)com;
    setenv("CE_REGISTRY_PATH", ":memory:", 1);
    CeRegistryReopen();
    OLECHAR clsid[39];
    StringFromGUID2(com_test::kServedClassA, clsid, 39);
    std::u16string key = u"CLSID\\" + std::u16string(clsid) + u"\\InprocServer32";
    std::u16string path = u"" COM_TEST_SERVER_PATH;
    HKEY server = nullptr;
    RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &server, nullptr);
    RegSetValueExW(server, u"", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>((path.size() + 1) * 2));
    RegCloseKey(server);
    for (auto _ : state) {
        IUnknown* object = nullptr;
        if (FAILED(CoCreateInstance(com_test::kServedClassA, nullptr, CLSCTX_ALL, IID_IUnknown,
                                    reinterpret_cast<void**>(&object)))) {
            state.SkipWithError("the test server could not be created");
            break;
        }
        object->Release();
    }
    CoFreeUnusedLibraries();
}
BENCHMARK(CreateThroughRegistry);

struct Text {
    explicit Text(const char16_t* text) {
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocString(text);
    }
    ~Text() { VariantClear(&value); }
    VARIANT value;
};

// An attribute value read as an integer, as the layout reading converts it.
void TextToI4(benchmark::State& state) {
    Text source(u" 1,234.5 ");
    for (auto _ : state) {
        VARIANT dest;
        VariantInit(&dest);
        benchmark::DoNotOptimize(VariantChangeType(&dest, &source.value, 0, VT_I4));
    }
}
BENCHMARK(TextToI4);

// Text kept as text, converted in place.
void TextToTextInPlace(benchmark::State& state) {
    for (auto _ : state) {
        Text value(u"Tahoma");
        benchmark::DoNotOptimize(VariantChangeType(&value.value, &value.value, 0, VT_BSTR));
    }
}
BENCHMARK(TextToTextInPlace);

void I4ToText(benchmark::State& state) {
    VARIANT source;
    source.vt = VT_I4;
    source.lVal = -2147483647;
    for (auto _ : state) {
        VARIANT dest;
        VariantInit(&dest);
        VariantChangeType(&dest, &source, 0, VT_BSTR);
        VariantClear(&dest);
    }
}
BENCHMARK(I4ToText);

void TextToR8(benchmark::State& state) {
    Text source(u"-12345.6789e-3");
    for (auto _ : state) {
        VARIANT dest;
        VariantInit(&dest);
        benchmark::DoNotOptimize(VariantChangeType(&dest, &source.value, 0, VT_R8));
    }
}
BENCHMARK(TextToR8);

// A 532-byte record written to a memory stream and read back.
void StreamRecordRoundTrip(benchmark::State& state) {
    BYTE record[532] = {};
    for (auto _ : state) {
        IStream* stream = nullptr;
        CreateStreamOnHGlobal(nullptr, TRUE, &stream);
        stream->Write(record, sizeof record, nullptr);
        LARGE_INTEGER start{};
        stream->Seek(start, STREAM_SEEK_SET, nullptr);
        stream->Read(record, sizeof record, nullptr);
        stream->Release();
    }
}
BENCHMARK(StreamRecordRoundTrip);

} // namespace
