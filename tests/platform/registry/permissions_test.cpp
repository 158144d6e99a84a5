// A registry file that its modes, or its folder's, make read-only or
// unreachable: the file and the folder stay exactly as they were, reads work
// where the file can be read, changes are refused with ERROR_ACCESS_DENIED,
// and the message names the file and its modes. Each case runs in a process
// of its own, which prints what it saw.
#include "platform/registry/file_fixture.h"
#include "platform/registry/registry_fixture.h"
#include "support/child_process.h"

#include <sys/stat.h>

#include <set>

namespace registry_test {
namespace {

unsigned Mode(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

std::set<std::string> Listing(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

using Permissions = RegistryFile;

TEST_F(Permissions, ModesAndDataStayAndTheRefusalSaysWhy) {
    struct Case {
        unsigned fileMode;
        unsigned folderMode;
        const char* read;  // the probe's line for its read
        const char* write; // and for its write
        const char* says;  // part of the message, or "" for none
    };
    const Case cases[] = {
        {0600, 0700, "read 0 7", "write 0", ""},
        {0644, 0700, "read 0 7", "write 0", ""},
        {0400, 0700, "read 0 7", "write 5", "is read-only (file mode 0400, folder mode 0700)"},
        {0555, 0700, "read 0 7", "write 5", "is read-only (file mode 0555, folder mode 0700)"},
        {0600, 0555, "read 0 7", "write 5", "is read-only (file mode 0600, folder mode 0555)"},
        {0600, 0400, "read 5 0", "write 5", "cannot be used with its permissions (file mode 0600, folder mode 0400)"},
        {0600, 0600, "read 5 0", "write 5", "cannot be used with its permissions (file mode 0600, folder mode 0600)"},
        {0600, 0644, "read 5 0", "write 5", "cannot be used with its permissions (file mode 0600, folder mode 0644)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "file " << std::oct << c.fileMode << ", folder " << c.folderMode);
        const std::string folder = dir_ + "/" + std::to_string(&c - cases);
        const std::string path = folder + "/registry.sqlite3";
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        ASSERT_EQ(UseRegistry(path), ERROR_SUCCESS);
        HKEY key = MakeKey(HKEY_CURRENT_USER, u"Software\\Probe");
        ASSERT_EQ(SetDword(key, u"v", 7), ERROR_SUCCESS);
        RegCloseKey(key);
        ASSERT_EQ(UseRegistry(":memory:"), ERROR_SUCCESS);

        const std::string before = ReadFile(path);
        const std::set<std::string> listing = Listing(folder);
        ASSERT_EQ(chmod(path.c_str(), c.fileMode), 0);
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
        qtp::test::ChildResult probe = qtp::test::RunChild(REGISTRY_PROBE, {}, {{"CE_REGISTRY_PATH", path}});
        EXPECT_EQ(Mode(folder), c.folderMode);
        ASSERT_EQ(chmod(folder.c_str(), 0700), 0);

        EXPECT_EQ(probe.exitCode, 0) << probe.output;
        EXPECT_NE(probe.output.find(std::string(c.read) + "\n"), std::string::npos) << probe.output;
        EXPECT_NE(probe.output.find(std::string(c.write) + "\n"), std::string::npos) << probe.output;
        EXPECT_EQ(Mode(path), c.fileMode);
        EXPECT_EQ(Listing(folder), listing) << "a file was left beside the registry";
        if (*c.says) {
            EXPECT_NE(probe.output.find("the registry " + path + " " + c.says), std::string::npos) << probe.output;
            EXPECT_TRUE(ReadFile(path) == before) << "the registry was changed";
        } else {
            EXPECT_EQ(probe.output.find("ceplatform:"), std::string::npos) << probe.output;
        }
    }
}

} // namespace
} // namespace registry_test
