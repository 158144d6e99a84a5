// The stand-in's own view of in-process servers: its count of loaded server
// modules, and built-in classes, which come before any registration.
#include "platform/com/test_classes.h"

#include <ceplatform/com.h>
#include <ole2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace com_test;

// Checks how many server modules are counted as loaded and that a built-in class wins over a
// registered one. The suite registers two classes with the same module path, and the tests create
// objects from them and read CeLoadedServerCount. TearDown frees unused libraries while COM is
// still initialised, so a released server is not carried into the next test.
const std::u16string kServerPath = u"" COM_TEST_SERVER_PATH;

void Register(REFCLSID clsid) {
    OLECHAR text[39];
    StringFromGUID2(clsid, text, 39);
    std::u16string name = u"CLSID\\" + std::u16string(text) + u"\\InprocServer32";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and covers the terminator as well.
    EXPECT_EQ(RegSetValueExW(key, u"", 0, REG_SZ, reinterpret_cast<const BYTE*>(kServerPath.c_str()),
                             static_cast<DWORD>((kServerPath.size() + 1) * sizeof(char16_t))),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

class LoadedServers : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Register(kServedClassA);
        Register(kServedClassB);
    }
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override {
        CoFreeUnusedLibraries();
        CoUninitialize();
    }
};

TEST_F(LoadedServers, ClassesOfOneModuleCountOnceUntilItIsFreed) {
    // Later counts are compared with this one, so the test does not depend on servers loaded
    // earlier in the process.
    const UINT before = CeLoadedServerCount();
    IPersist* a = nullptr;
    IPersist* b = nullptr;
    ASSERT_EQ(CoCreateInstance(kServedClassA, nullptr, CLSCTX_ALL, IID_IPersist, reinterpret_cast<void**>(&a)), S_OK);
    ASSERT_EQ(CoCreateInstance(kServedClassB, nullptr, CLSCTX_ALL, IID_IPersist, reinterpret_cast<void**>(&b)), S_OK);
    // Two classes are in use, but they share one module, so the count rises by one and not by two.
    EXPECT_EQ(CeLoadedServerCount(), before + 1);
    a->Release();
    b->Release();
    CoFreeUnusedLibraries();
    // Releasing the objects is not enough; the count falls after CoFreeUnusedLibraries has
    // unloaded the module.
    EXPECT_EQ(CeLoadedServerCount(), before);
}

TEST_F(LoadedServers, BuiltInClassComesBeforeTheRegistry) {
    // A lambda without captures converts to the plain function pointer that the registration
    // takes.
    auto refuse = [](REFCLSID, REFIID, void** ppv) -> HRESULT {
        *ppv = nullptr;
        return E_ACCESSDENIED;
    };
    ASSERT_EQ(CeRegisterBuiltinClass(kServedClassA, refuse), S_OK);
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(CoCreateInstance(kServedClassA, nullptr, CLSCTX_ALL, IID_IUnknown, &out), E_ACCESSDENIED);
    EXPECT_EQ(out, nullptr);
    // The refusal is final: the call does not fall back to the registered module, which is never
    // loaded.
    EXPECT_EQ(GetModuleHandleW(kServerPath.c_str()), nullptr);
    // Built-in registrations outlast the test, so without this any later creation of kServedClassA
    // in the process would be refused.
    CeRevokeBuiltinClass(kServedClassA);
}

} // namespace
