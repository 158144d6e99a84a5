// Self-registration of the built module, loaded as the host loads it, read
// back through the registry.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>

#include "contract/class_id.h"
#include "support/child_process.h"
#include "support/exported.h"
#include "support/registry_read.h"
#include "support/wide_text.h"

#include <string>
#include <vector>

namespace {

using namespace qtp::test;

using ServerFunction = HRESULT(STDAPICALLTYPE*)();

// The three keys are nested, each one a child of the key before it. The macro is joined to the
// suffixes as adjacent string literals, so it must expand to a literal.
const WCHAR kClassKey[] = PLAYER_ROW_PLUGIN_CLASS_KEY;
const WCHAR kServerKey[] = PLAYER_ROW_PLUGIN_CLASS_KEY TEXT("\\InprocServer32");
const WCHAR kBlockingKey[] = PLAYER_ROW_PLUGIN_CLASS_KEY TEXT("\\InprocServer32\\Blocking");

class RegistrationTest : public ::testing::Test {
protected:
    // Runs once for all tests of the class. The module stays loaded between them, which keeps the
    // two function pointers valid.
    static void SetUpTestSuite() {
        module = LoadLibraryW(Wide(BinFile("QTP_HomePlugin.dll")).c_str());
        ASSERT_TRUE(module) << "error " << GetLastError();
        registerServer = Exported<ServerFunction>(module, "DllRegisterServer");
        unregisterServer = Exported<ServerFunction>(module, "DllUnregisterServer");
        ASSERT_TRUE(registerServer && unregisterServer);
    }

    // Every test starts without the class's keys.
    void SetUp() override {
        // Goes from the innermost key outwards, since a key that still has a subkey is not
        // deleted. The results are ignored because the keys are usually missing already; the check
        // below is what counts.
        for (const WCHAR* key : {kBlockingKey, kServerKey, kClassKey}) RegDeleteKeyW(HKEY_CLASSES_ROOT, key);
        ASSERT_FALSE(KeyExists(kClassKey));
    }

    std::u16string ModulePath() {
        WCHAR path[MAX_PATH + 1];
        DWORD length = GetModuleFileNameW(module, path, MAX_PATH + 1);
        // The returned length leaves out the terminating null, so the string holds the path alone.
        return std::u16string(path, length);
    }

    void ExpectRegistered() {
        RegistryValue name = ReadDefaultValue(kClassKey);
        ASSERT_EQ(name.status, ERROR_SUCCESS);
        EXPECT_EQ(name.type, static_cast<DWORD>(REG_SZ));
        // Sizes are in bytes and include the terminator: "QTP_Plugin" has 10 units, and (10 + 1) *
        // 2 = 22.
        EXPECT_EQ(name.size, 22u);
        std::vector<BYTE> expected = TextBytes(u"QTP_Plugin", 10);
        EXPECT_EQ(std::vector<BYTE>(name.bytes.begin(), name.bytes.begin() + 22), expected);
        // Byte 22 is the first one after the value. The check relies on the buffer holding 0xAA
        // before the read.
        EXPECT_EQ(name.bytes[22], 0xAA) << "nothing written past the value";

        std::u16string path = ModulePath();
        RegistryValue server = ReadDefaultValue(kServerKey);
        ASSERT_EQ(server.status, ERROR_SUCCESS);
        EXPECT_EQ(server.type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(server.size, (path.size() + 1) * 2);
        std::vector<BYTE> pathBytes = TextBytes(path.c_str(), path.size());
        EXPECT_EQ(std::vector<BYTE>(server.bytes.begin(), server.bytes.begin() + pathBytes.size()), pathBytes)
            << Narrow(path);
    }

    static HMODULE module;
    static ServerFunction registerServer;
    static ServerFunction unregisterServer;
};

HMODULE RegistrationTest::module = NULL;
ServerFunction RegistrationTest::registerServer = nullptr;
ServerFunction RegistrationTest::unregisterServer = nullptr;

// Enumerating by index shows that nothing extra was written: index 0 must give the one expected
// entry and index 1 must already report the end.
TEST_F(RegistrationTest, WritesTheClassNameAndTheModulePathAndNothingElse) {
    ASSERT_EQ(registerServer(), S_OK);
    ExpectRegistered();

    HKEY classKey = NULL;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, kClassKey, 0, KEY_READ, &classKey), ERROR_SUCCESS);
    WCHAR name[64];
    DWORD units = 64;
    EXPECT_EQ(RegEnumKeyExW(classKey, 0, name, &units, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name, units), u"InprocServer32");
    // The call takes the buffer size in this variable and overwrites it with the length of the
    // name, so it has to be set again before each call.
    units = 64;
    EXPECT_EQ(RegEnumKeyExW(classKey, 1, name, &units, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    units = 64;
    // ExpectRegistered has already found the default value, which accounts for index 0; a second
    // value would show up at index 1.
    EXPECT_EQ(RegEnumValueW(classKey, 1, name, &units, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(classKey);

    HKEY serverKey = NULL;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, kServerKey, 0, KEY_READ, &serverKey), ERROR_SUCCESS);
    units = 64;
    EXPECT_EQ(RegEnumValueW(serverKey, 1, name, &units, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS)
        << "no threading model";
    units = 64;
    // Index 0 is asked here, not 1, because the server key must have no subkeys at all.
    EXPECT_EQ(RegEnumKeyExW(serverKey, 0, name, &units, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    RegCloseKey(serverKey);
}

// A wrong path is planted between the two registrations. Without it, a second call that wrote
// nothing would pass, since the first call's values would still be there.
TEST_F(RegistrationTest, RegisteringAgainWritesTheValuesAgain) {
    ASSERT_EQ(registerServer(), S_OK);
    HKEY serverKey = NULL;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, kServerKey, 0, KEY_ALL_ACCESS, &serverKey), ERROR_SUCCESS);
    const WCHAR stale[] = TEXT("C:\\stale.dll");
    // The size is in bytes with the terminator: 13 units, so 26 bytes.
    RegSetValueExW(serverKey, TEXT(""), 0, REG_SZ, reinterpret_cast<const BYTE*>(stale), sizeof stale);
    RegCloseKey(serverKey);

    EXPECT_EQ(registerServer(), S_OK);
    ExpectRegistered();
}

// The second call finds no keys left to delete, and that counts as a failure, not as success with
// nothing to do.
TEST_F(RegistrationTest, UnregisteringDeletesBothKeysOnce) {
    ASSERT_EQ(registerServer(), S_OK);
    EXPECT_EQ(unregisterServer(), S_OK);
    EXPECT_FALSE(KeyExists(kServerKey));
    EXPECT_FALSE(KeyExists(kClassKey));
    EXPECT_EQ(unregisterServer(), E_FAIL) << "a second time";
}

TEST_F(RegistrationTest, UnregisteringWhatWasNeverRegisteredFails) {
    EXPECT_EQ(unregisterServer(), E_FAIL);
    // With the class key alone the subkey's deletion already fails, and the
    // class key stays.
    HKEY classKey = NULL;
    WCHAR noClass[] = TEXT("");
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, kClassKey, 0, noClass, 0, KEY_ALL_ACCESS, nullptr, &classKey, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(classKey);
    // Unregistering takes the server key first and stops when that fails, so the class key created
    // above must survive.
    EXPECT_EQ(unregisterServer(), E_FAIL);
    EXPECT_TRUE(KeyExists(kClassKey));
}

// A child under InprocServer32 makes that key undeletable. Unregistering must then fail before it
// touches the class key, leaving a registration that is still complete, values included.
TEST_F(RegistrationTest, SubkeyThatCannotGoKeepsTheClassKey) {
    ASSERT_EQ(registerServer(), S_OK);
    HKEY blocking = NULL;
    WCHAR noClass[] = TEXT("");
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, kBlockingKey, 0, noClass, 0, KEY_ALL_ACCESS, nullptr, &blocking,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(blocking);

    EXPECT_EQ(unregisterServer(), E_FAIL);
    ExpectRegistered();

    // With the child gone the same call succeeds, which shows that the child alone stood in the
    // way.
    ASSERT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, kBlockingKey), ERROR_SUCCESS);
    EXPECT_EQ(unregisterServer(), S_OK);
    EXPECT_FALSE(KeyExists(kClassKey));
}

} // namespace
