// In-process servers named by HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32:
// loading, the answers for every way a registration can be wrong, and
// CoFreeUnusedLibraries honouring DllCanUnloadNow.
#include "platform/com/test_classes.h"

#include <ceplatform/com.h>
#include <ole2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

using namespace com_test;

constexpr CLSID kMissingModuleClass = {0x6B1D0A10, 0x3C2E, 0x4F51, {0x9A, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x11}};
constexpr CLSID kNoFactoryClass = {0x6B1D0A10, 0x3C2E, 0x4F51, {0x9A, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x12}};
constexpr CLSID kNotAModuleClass = {0x6B1D0A10, 0x3C2E, 0x4F51, {0x9A, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x13}};
constexpr CLSID kNoServerValueClass = {0x6B1D0A10, 0x3C2E, 0x4F51, {0x9A, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x14}};
constexpr CLSID kEmptyPathClass = {0x6B1D0A10, 0x3C2E, 0x4F51, {0x9A, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x15}};
constexpr CLSID kNumberPathClass = {0x6B1D0A10, 0x3C2E, 0x4F51, {0x9A, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x16}};
constexpr CLSID kClassKeyOnlyClass = {0x6B1D0A10, 0x3C2E, 0x4F51, {0x9A, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x17}};
constexpr CLSID kUnregisteredClass = {0x6B1D0A10, 0x3C2E, 0x4F51, {0x9A, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x18}};

const std::u16string kServerPath = u"" COM_TEST_SERVER_PATH;
void* const kSentinel = reinterpret_cast<void*>(0x1);

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The class key's name in lower case, as some modules register it.
std::u16string ClassKeyName(REFCLSID clsid) {
    OLECHAR text[39];
    StringFromGUID2(clsid, text, 39);
    std::u16string name = u"CLSID\\" + std::u16string(text);
    for (char16_t& c : name)
        if (c >= u'A' && c <= u'F') c = static_cast<char16_t>(c - u'A' + u'a');
    return name;
}

HKEY CreateKey(const std::u16string& name) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
}

// The InprocServer32 key of `clsid`, with `path` as its default value when given.
void Register(REFCLSID clsid, std::optional<std::u16string> path) {
    HKEY key = CreateKey(ClassKeyName(clsid) + u"\\InprocServer32");
    if (path) {
        EXPECT_EQ(RegSetValueExW(key, u"", 0, REG_SZ, reinterpret_cast<const BYTE*>(path->c_str()),
                                 static_cast<DWORD>((path->size() + 1) * sizeof(char16_t))),
                  ERROR_SUCCESS);
    }
    RegCloseKey(key);
}

bool ServerLoaded() { return GetModuleHandleW(kServerPath.c_str()) != nullptr; }

class InprocServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Register(kServedClassA, kServerPath);
        Register(kServedClassB, kServerPath);
        Register(kUnservedClass, kServerPath);
        Register(kMissingModuleClass, Wide(COM_TEST_MISSING_PATH));
        Register(kNoFactoryClass, Wide(COM_TEST_NO_FACTORY_PATH));
        Register(kNoServerValueClass, std::nullopt);
        Register(kEmptyPathClass, u"");
        RegCloseKey(CreateKey(ClassKeyName(kClassKeyOnlyClass)));
        HKEY key = CreateKey(ClassKeyName(kNumberPathClass) + u"\\InprocServer32");
        DWORD number = 7;
        RegSetValueExW(key, nullptr, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
        RegCloseKey(key);
    }
    void SetUp() override {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        loadedBefore_ = CeLoadedServerCount();
    }
    void TearDown() override {
        CoFreeUnusedLibraries();
        EXPECT_FALSE(ServerLoaded()) << "an object or lock of the test server was left behind";
        CoUninitialize();
    }

    // Expects `hr` from CoCreateInstance and from CoGetClassObject, each with
    // its result pointer set to null.
    void ExpectRefused(REFCLSID clsid, HRESULT hr) {
        void* out = kSentinel;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, &out), hr);
        EXPECT_EQ(out, nullptr);
        out = kSentinel;
        EXPECT_EQ(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &out), hr);
        EXPECT_EQ(out, nullptr);
    }

    UINT loadedBefore_ = 0;
};

IPersist* Create(REFCLSID clsid) {
    IPersist* object = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IPersist, reinterpret_cast<void**>(&object)), S_OK);
    return object;
}

TEST_F(InprocServer, CreatesAnInstanceThroughTheRegisteredModule) {
    EXPECT_FALSE(ServerLoaded());
    IPersist* object = Create(kServedClassA);
    ASSERT_NE(object, nullptr);
    CLSID clsid{};
    EXPECT_EQ(object->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, kServedClassA);
    EXPECT_TRUE(ServerLoaded());
    EXPECT_EQ(CeLoadedServerCount(), loadedBefore_ + 1);
    object->Release();
}

TEST_F(InprocServer, ClassesOfOneModuleShareOneLoad) {
    IPersist* a = Create(kServedClassA);
    IPersist* b = Create(kServedClassB);
    ASSERT_TRUE(a && b);
    CLSID clsid{};
    b->GetClassID(&clsid);
    EXPECT_EQ(clsid, kServedClassB);
    EXPECT_EQ(CeLoadedServerCount(), loadedBefore_ + 1);
    a->Release();
    b->Release();
}

TEST_F(InprocServer, FreeUnusedLibrariesKeepsAModuleWithLiveObjects) {
    IPersist* object = Create(kServedClassA);
    ASSERT_NE(object, nullptr);
    CoFreeUnusedLibraries();
    EXPECT_TRUE(ServerLoaded());
    CLSID clsid{};
    EXPECT_EQ(object->GetClassID(&clsid), S_OK);  // the code is still there
    object->Release();
    CoFreeUnusedLibraries();
    EXPECT_FALSE(ServerLoaded());
    EXPECT_EQ(CeLoadedServerCount(), loadedBefore_);
}

TEST_F(InprocServer, FreeUnusedLibrariesKeepsALockedModule) {
    IClassFactory* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(kServedClassA, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    factory->LockServer(TRUE);
    CoFreeUnusedLibraries();
    EXPECT_TRUE(ServerLoaded());
    factory->LockServer(FALSE);
    factory->Release();
    CoFreeUnusedLibraries();
    EXPECT_FALSE(ServerLoaded());
}

TEST_F(InprocServer, LoadsTheModuleAgainAfterFreeingIt) {
    Create(kServedClassA)->Release();
    CoFreeUnusedLibraries();
    ASSERT_FALSE(ServerLoaded());
    IPersist* again = Create(kServedClassB);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(ServerLoaded());
    again->Release();
}

TEST_F(InprocServer, PassesOnTheModulesAnswerForAClassItDoesNotServe) {
    ExpectRefused(kUnservedClass, CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(InprocServer, ClassWithoutAModuleIsNotRegistered) {
    ExpectRefused(kUnregisteredClass, REGDB_E_CLASSNOTREG);
    ExpectRefused(kClassKeyOnlyClass, REGDB_E_CLASSNOTREG);
    ExpectRefused(kNoServerValueClass, REGDB_E_CLASSNOTREG);
    ExpectRefused(kEmptyPathClass, REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CeLoadedServerCount(), loadedBefore_);
}

TEST_F(InprocServer, ServerValueThatIsNotTextCannotBeRead) { ExpectRefused(kNumberPathClass, REGDB_E_READREGDB); }

TEST_F(InprocServer, RegisteredModuleThatIsMissing) {
    ExpectRefused(kMissingModuleClass, CO_E_DLLNOTFOUND);
    EXPECT_EQ(CeLoadedServerCount(), loadedBefore_);
}

TEST_F(InprocServer, ModuleWithoutDllGetClassObjectIsNotKept) {
    ExpectRefused(kNoFactoryClass, CO_E_ERRORINDLL);
    EXPECT_EQ(GetModuleHandleW(Wide(COM_TEST_NO_FACTORY_PATH).c_str()), nullptr);
    EXPECT_EQ(CeLoadedServerCount(), loadedBefore_);
}

TEST_F(InprocServer, FileThatIsNotAModule) {
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("com_test_not_a_module_" + std::to_string(GetCurrentProcessId()) + ".dll");
    std::ofstream(file) << "not a module";
    Register(kNotAModuleClass, Wide(file.string()));
    ExpectRefused(kNotAModuleClass, CO_E_ERRORINDLL);
    std::filesystem::remove(file);
}

TEST_F(InprocServer, BuiltInClassComesBeforeTheRegistry) {
    auto refuse = [](REFCLSID, REFIID, void** ppv) -> HRESULT {
        *ppv = nullptr;
        return E_ACCESSDENIED;
    };
    ASSERT_EQ(CeRegisterBuiltinClass(kServedClassA, refuse), S_OK);
    ExpectRefused(kServedClassA, E_ACCESSDENIED);
    EXPECT_FALSE(ServerLoaded());
    CeRevokeBuiltinClass(kServedClassA);
}

} // namespace
