// Two processes writing one registry file at once: both see every change,
// and no change is lost.
#include "platform/registry/file_fixture.h"
#include "platform/registry/registry_fixture.h"
#include "platform/registry/two_process_signals.h"
#include "support/child_process.h"

namespace registry_test {
namespace {

using TwoProcesses = RegistryFile;

// The two processes keep in step through three values under the shared key. The writer sets
// child-ready and waits for parent-started, so that both loops overlap, and it checks this side's
// values only after parent-done. This side reads the writer's values only after it has exited.
TEST_F(TwoProcesses, BothSeeEveryChangeAndNoneIsLost) {
    constexpr int kCount = 300;
    ASSERT_EQ(UseRegistry(path_), ERROR_SUCCESS);
    HKEY key = MakeKey(HKEY_CURRENT_USER, u"Software\\TwoProcesses");

    std::string count = std::to_string(kCount);
    qtp::test::ChildProcess child;
    ASSERT_TRUE(child.Start(REGISTRY_WRITER, {count}));

    // The key was opened before the other process wrote anything: nothing
    // read through it is cached.
    EXPECT_TRUE(WaitFor(key, u"child-ready"));
    EXPECT_EQ(SetDword(key, u"parent-started", 1), ERROR_SUCCESS);
    for (int i = 0; i < kCount; ++i) {
        std::u16string name = Numbered(u"parent-", i);
        ASSERT_EQ(SetDword(key, name.c_str(), static_cast<DWORD>(i)), ERROR_SUCCESS);
        // The writer creates the same Shared\k names, so whichever process comes second opens the
        // existing key.
        std::u16string path = Numbered(u"Shared\\k", i);
        RegCloseKey(MakeKey(key, path.c_str()));
    }
    EXPECT_EQ(SetDword(key, u"parent-done", 1), ERROR_SUCCESS);

    qtp::test::ChildResult ended = child.Finish();
    ASSERT_EQ(ended.signal, 0);
    EXPECT_EQ(ended.exitCode, 0) << "the other process missed something (its message is above)";

    for (int i = 0; i < kCount; ++i) {
        std::u16string name = Numbered(u"child-", i);
        ReadValue read = GetValue(key, name.c_str());
        ASSERT_EQ(read.status, ERROR_SUCCESS) << i;
        // The number is stored low byte first: 299 is 0x12B, read as 2B 01 00 00. The upper bytes
        // are zero because kCount stays below 65536.
        EXPECT_EQ(read.data, (std::vector<BYTE>{static_cast<BYTE>(i), static_cast<BYTE>(i >> 8), 0, 0}));
    }
    DWORD values = 0;
    WCHAR name[32];
    // The length goes in as room and comes back as the name's length, so it is set to 32 again
    // before each call.
    for (DWORD length = 32;
         RegEnumValueW(key, values, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS; length = 32) {
        ++values;
    }
    // 300 values from each side and the three signals make 603.
    EXPECT_EQ(values, 2u * kCount + 3);
    HKEY shared = nullptr;
    ASSERT_EQ(RegOpenKeyExW(key, u"Shared", 0, KEY_READ, &shared), ERROR_SUCCESS);
    DWORD keys = 0;
    for (DWORD length = 32;
         RegEnumKeyExW(shared, keys, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS; length = 32) {
        ++keys;
    }
    EXPECT_EQ(keys, static_cast<DWORD>(kCount)) << "both made the same keys: each once";
    RegCloseKey(shared);
    RegCloseKey(key);
}

} // namespace
} // namespace registry_test
