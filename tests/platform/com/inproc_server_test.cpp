// In-process servers named by HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32:
// loading, the answers for every way a registration can be wrong, and
// CoFreeUnusedLibraries honouring DllCanUnloadNow.
#include "platform/com/test_classes.h"
#include "support/on_wine.h"
#include "support/wtext.h"

#include <ole2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace com_test;

// Registers test modules under HKEY_CLASSES_ROOT, each class with its own kind of good or broken
// entry, and checks what CoCreateInstance and CoGetClassObject make of them. The suite writes the
// keys once and deletes them at the end; each test initialises COM for itself. ExpectRefused
// drives both calls for a class that must fail, while Create returns an object the test has to
// release. After each test the unused libraries are freed and the test server must be gone, so
// every test starts with it unloaded.
constexpr CLSID kMissingModuleClass = {0x6B1D0A10, 0x3C2E, 0x4F51, {0x9A, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x11}};
constexpr CLSID kNoFactoryClass = {0x6B1D0A10, 0x3C2E, 0x4F51, {0x9A, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x12}};
constexpr CLSID kNotAModuleClass = {0x6B1D0A10, 0x3C2E, 0x4F51, {0x9A, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x13}};
constexpr CLSID kNoServerValueClass = {0x6B1D0A10, 0x3C2E, 0x4F51, {0x9A, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x14}};
constexpr CLSID kEmptyPathClass = {0x6B1D0A10, 0x3C2E, 0x4F51, {0x9A, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x15}};
constexpr CLSID kNumberPathClass = {0x6B1D0A10, 0x3C2E, 0x4F51, {0x9A, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x16}};
constexpr CLSID kClassKeyOnlyClass = {0x6B1D0A10, 0x3C2E, 0x4F51, {0x9A, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x17}};
constexpr CLSID kUnregisteredClass = {0x6B1D0A10, 0x3C2E, 0x4F51, {0x9A, 0x01, 0x11, 0x22, 0x33, 0x44, 0x55, 0x18}};

// The empty wide literal in front makes the compiler join the narrow path literal behind it into
// one wide literal.
const WText kServerPath = TEXT("") COM_TEST_SERVER_PATH;
void* const kSentinel = reinterpret_cast<void*>(0x1);

// Each char becomes one unit with no code page conversion, so the text is expected to be ASCII.
WText Wide(const std::string& text) { return WText(text.begin(), text.end()); }

// The class key's name in lower case, as some modules register it.
WText ClassKeyName(REFCLSID clsid) {
    OLECHAR text[39];
    StringFromGUID2(clsid, text, 39);
    WText name = TEXT("CLSID\\") + WText(text);
    // The loop runs over the prefix too, so "CLSID" becomes "cLSId". The key is still found
    // because registry key names are compared without regard to case.
    for (WCHAR& c : name)
        if (c >= TEXT('A') && c <= TEXT('F')) c = static_cast<WCHAR>(c - TEXT('A') + TEXT('a'));
    return name;
}

// Opens the key if it exists already. The caller closes the handle.
HKEY CreateKey(const WText& name) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
}

// The InprocServer32 key of `clsid`, with `path` as its default value when given.
void Register(REFCLSID clsid, const std::optional<WText>& path) {
    HKEY key = CreateKey(ClassKeyName(clsid) + TEXT("\\InprocServer32"));
    // No path and an empty path are different cases: the first leaves the key without a default
    // value, the second stores a text of just the terminator.
    if (path) {
        // The size is in bytes and includes the terminator, so an empty path is stored as one
        // unit, 2 bytes.
        EXPECT_EQ(RegSetValueExW(key, TEXT(""), 0, REG_SZ, reinterpret_cast<const BYTE*>(path->c_str()),
                                 static_cast<DWORD>((path->size() + 1) * sizeof(WCHAR))),
                  ERROR_SUCCESS);
    }
    RegCloseKey(key);
}

// GetModuleHandleW adds no reference to the module, so asking does not keep it loaded.
bool ServerLoaded() { return GetModuleHandleW(kServerPath.c_str()) != nullptr; }

class InprocServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Register(kServedClassA, kServerPath);
        Register(kServedClassB, kServerPath);
        // The path is good but the module does not know this class, so the refusal has to come
        // from the module itself.
        Register(kUnservedClass, kServerPath);
        Register(kMissingModuleClass, Wide(COM_TEST_MISSING_PATH));
        Register(kNoFactoryClass, Wide(COM_TEST_NO_FACTORY_PATH));
        Register(kNoServerValueClass, std::nullopt);
        Register(kEmptyPathClass, TEXT(""));
        // Makes the class key alone, without an InprocServer32 key below it.
        RegCloseKey(CreateKey(ClassKeyName(kClassKeyOnlyClass)));
        HKEY key = CreateKey(ClassKeyName(kNumberPathClass) + TEXT("\\InprocServer32"));
        DWORD number = 7;
        // A null name means the default value, the place where the path is expected, but here it
        // holds a number.
        RegSetValueExW(key, nullptr, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
        RegCloseKey(key);
    }
    // The classes go again (under Wine they would stay in the prefix).
    static void TearDownTestSuite() {
        // kNotAModuleClass is registered by its own test and not in the set-up. If that test did
        // not run, the deletions find nothing and their results are ignored.
        for (REFCLSID clsid :
             {kServedClassA, kServedClassB, kUnservedClass, kMissingModuleClass, kNoFactoryClass, kNoServerValueClass,
              kEmptyPathClass, kClassKeyOnlyClass, kNumberPathClass, kNotAModuleClass}) {
            // The inner key goes first, because RegDeleteKeyW does not delete a key that still has
            // subkeys.
            RegDeleteKeyW(HKEY_CLASSES_ROOT, (ClassKeyName(clsid) + TEXT("\\InprocServer32")).c_str());
            RegDeleteKeyW(HKEY_CLASSES_ROOT, ClassKeyName(clsid).c_str());
        }
    }
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override {
        // Must come before the check: releasing the last object does not unload the module, this
        // call does.
        CoFreeUnusedLibraries();
        EXPECT_FALSE(ServerLoaded()) << "an object or lock of the test server was left behind";
        CoUninitialize();
    }

    // Expects `hr` from CoCreateInstance and from CoGetClassObject, each with
    // its result pointer set to null. The answers are those CoGetClassObject
    // documents for each cause (REGDB_E_CLASSNOTREG, REGDB_E_READREGDB,
    // CO_E_DLLNOTFOUND, CO_E_ERRORINDLL, or the server's own); Wine answers
    // E_ACCESSDENIED ("a general access failure on load") or
    // CO_E_DLLNOTFOUND for most, and CoCreateInstance over CLSCTX_ALL
    // REGDB_E_CLASSNOTREG for a class that is registered. Under Wine only
    // the failure itself is checked.
    void ExpectRefused(REFCLSID clsid, HRESULT hr) {
        void* out = kSentinel;
        HRESULT created = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, &out);
        EXPECT_EQ(out, nullptr);
        // Set again so that the null left by the first call cannot pass for the second call's own.
        out = kSentinel;
        HRESULT got = CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &out);
        EXPECT_EQ(out, nullptr);
        // A thread without COM gets the same code under Wine, so that one is compared exactly
        // everywhere.
        if (qtp::test::kOnWine && hr != CO_E_NOTINITIALIZED) {
            EXPECT_TRUE(FAILED(created));
            EXPECT_TRUE(FAILED(got));
        } else {
            EXPECT_EQ(created, hr);
            EXPECT_EQ(got, hr);
        }
    }
};

// The caller owns the returned reference. After a failure the test goes on and the result is null,
// so callers check it before use where they can.
IPersist* Create(REFCLSID clsid) {
    IPersist* object = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IPersist, reinterpret_cast<void**>(&object)), S_OK);
    return object;
}

// "CO_E_NOTINITIALIZED: CoInitialize has not been called" (CoCreateInstance,
// CoGetClassObject).
TEST_F(InprocServer, AThreadThatNeverInitialisedComMakesNothing) {
    // The new thread has not called CoInitialize, and the call in SetUp counts for the test's
    // thread alone. The class is registered properly, so nothing else can cause the refusal.
    std::thread([this] { ExpectRefused(kServedClassA, CO_E_NOTINITIALIZED); }).join();
    // The refusal comes before the registered module is loaded.
    EXPECT_FALSE(ServerLoaded());
}

TEST_F(InprocServer, CreatesAnInstanceThroughTheRegisteredModule) {
    EXPECT_FALSE(ServerLoaded());
    IPersist* object = Create(kServedClassA);
    ASSERT_NE(object, nullptr);
    CLSID clsid{};
    EXPECT_EQ(object->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, kServedClassA);
    EXPECT_TRUE(ServerLoaded());
    object->Release();
}

TEST_F(InprocServer, ClassesOfOneModuleShareOneLoad) {
    IPersist* a = Create(kServedClassA);
    IPersist* b = Create(kServedClassB);
    ASSERT_TRUE(a && b);
    CLSID clsid{};
    b->GetClassID(&clsid);
    // Although both classes name the same path, each creation reaches its own class in the module.
    EXPECT_EQ(clsid, kServedClassB);
    a->Release();
    b->Release();
}

TEST_F(InprocServer, FreeUnusedLibrariesKeepsAModuleWithLiveObjects) {
    IPersist* object = Create(kServedClassA);
    ASSERT_NE(object, nullptr);
    CoFreeUnusedLibraries();
    EXPECT_TRUE(ServerLoaded());
    CLSID clsid{};
    // The call runs code inside the module, so it would crash if the library had been unloaded
    // under the object.
    EXPECT_EQ(object->GetClassID(&clsid), S_OK); // the code is still there
    object->Release();
    CoFreeUnusedLibraries();
    EXPECT_FALSE(ServerLoaded());
}

TEST_F(InprocServer, FreeUnusedLibrariesKeepsALockedModule) {
    IClassFactory* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(kServedClassA, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               reinterpret_cast<void**>(&factory)),
              S_OK);
    factory->LockServer(TRUE);
    CoFreeUnusedLibraries();
    EXPECT_TRUE(ServerLoaded());
    // The unlocking goes through the factory, so it has to come before the factory's Release.
    factory->LockServer(FALSE);
    factory->Release();
    CoFreeUnusedLibraries();
    EXPECT_FALSE(ServerLoaded());
}

TEST_F(InprocServer, LoadsTheModuleAgainAfterFreeingIt) {
    // The object is released at once; it is made just to have the module loaded.
    Create(kServedClassA)->Release();
    CoFreeUnusedLibraries();
    ASSERT_FALSE(ServerLoaded());
    // Uses the other class, so the second load does not depend on which class caused the first.
    IPersist* again = Create(kServedClassB);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(ServerLoaded());
    again->Release();
}

TEST_F(InprocServer, PassesOnTheModulesAnswerForAClassItDoesNotServe) {
    ExpectRefused(kUnservedClass, CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(InprocServer, ClassWithoutAModuleIsNotRegistered) {
    // The four cases go one step deeper each time: no key at all, a class key alone, an
    // InprocServer32 key without a default value, and a default value that is empty.
    ExpectRefused(kUnregisteredClass, REGDB_E_CLASSNOTREG);
    ExpectRefused(kClassKeyOnlyClass, REGDB_E_CLASSNOTREG);
    ExpectRefused(kNoServerValueClass, REGDB_E_CLASSNOTREG);
    ExpectRefused(kEmptyPathClass, REGDB_E_CLASSNOTREG);
}

// The value exists but is a REG_DWORD, so the answer is a registry that can't be read and not a
// class that is missing.
TEST_F(InprocServer, ServerValueThatIsNotTextCannotBeRead) { ExpectRefused(kNumberPathClass, REGDB_E_READREGDB); }

TEST_F(InprocServer, RegisteredModuleThatIsMissing) { ExpectRefused(kMissingModuleClass, CO_E_DLLNOTFOUND); }

TEST_F(InprocServer, ModuleWithoutDllGetClassObjectIsNotKept) {
    ExpectRefused(kNoFactoryClass, CO_E_ERRORINDLL);
    // The module has to be loaded to look for its entry point, so the failed lookup must free it
    // again.
    EXPECT_EQ(GetModuleHandleW(Wide(COM_TEST_NO_FACTORY_PATH).c_str()), nullptr);
}

TEST_F(InprocServer, FileThatIsNotAModule) {
    // The process id in the name keeps test runs that share the temporary directory apart.
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("com_test_not_a_module_" + std::to_string(GetCurrentProcessId()) + ".dll");
    // The unnamed stream closes at the end of this statement, so the whole text is on disk before
    // the loader opens the file.
    std::ofstream(file) << "not a module";
    Register(kNotAModuleClass, Wide(file.string()));
    // The file exists but can't be loaded, which gives CO_E_ERRORINDLL; a missing file gives
    // CO_E_DLLNOTFOUND.
    ExpectRefused(kNotAModuleClass, CO_E_ERRORINDLL);
    std::filesystem::remove(file);
}

} // namespace
