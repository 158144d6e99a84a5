// The guarded file reads and writes against what a careless or hostile
// person leaves at a path: each read ends at once, takes at most the limit
// and names what it found; a write never goes through what is at the name.
#include "host/common/guarded_file.h"

#include "support/temp_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

using guarded::Found;

// The stream is a temporary, so the text is on disk and the file closed when this returns. Opening
// follows a symbolic link, which is why links are made with symlink and not through here.
void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A file that cannot be opened reads as an empty string, so compare with text that is not empty.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One thing that may lie at a path and what a read must say of it. An empty why matches every
// message, because find("") returns 0.
struct Hostile {
    const char* name;
    std::function<void(const std::string& path)> make;
    Found found;
    const char* why; // part of the refusal
};

const std::vector<Hostile>& HostileFiles() {
    // The table is built once, but each make runs only when a test calls it with a path of its
    // own.
    static const std::vector<Hostile> cases = {
        {"regular file", [](const std::string& p) { Write(p, "abc"); }, Found::File, ""},
        {"absent", [](const std::string&) {}, Found::Absent, ""},
        {"pipe nobody writes", [](const std::string& p) { mkfifo(p.c_str(), 0600); }, Found::Refused, "pipe"},
        {"folder", [](const std::string& p) { mkdir(p.c_str(), 0700); }, Found::Refused, "a folder, not a file"},
        {"link to /dev/zero", [](const std::string& p) { symlink("/dev/zero", p.c_str()); }, Found::Refused,
         "symbolic link"},
        {"link to a regular file",
         [](const std::string& p) {
             Write(p + ".target", "x");
             symlink((p + ".target").c_str(), p.c_str());
         },
         Found::Refused, "symbolic link"},
        {"sparse file of 3 GiB",
         [](const std::string& p) {
             // ftruncate extends the file without writing data, so the 3 GiB take hardly any disk
             // space. The ll suffix is needed: 3 << 30 does not fit in an int, while 3ll << 30 is
             // 3221225472.
             int fd = open(p.c_str(), O_WRONLY | O_CREAT, 0600);
             ASSERT_EQ(ftruncate(fd, 3ll << 30), 0);
             close(fd);
         },
         Found::Refused, "larger than"},
    };
    return cases;
}

TEST(GuardedFile, ReadsOnlyRegularFilesWithinTheLimit) {
    for (const Hostile& c : HostileFiles()) {
        SCOPED_TRACE(c.name);
        // Each case starts in a new folder, so "absent" really finds nothing and the makers never
        // meet an older file.
        qtp::test::TempDir dir;
        std::string path = dir.path() + "/file";
        c.make(path);
        // The pipe case would hang here if the file were opened in the ordinary blocking way,
        // since a plain open for reading waits for a writer.
        guarded::ReadResult whole = guarded::ReadWhole(path);
        EXPECT_EQ(whole.found, c.found) << whole.why;
        EXPECT_NE(whole.why.find(c.why), std::string::npos) << whole.why;
        // A refusal must also name the path. An absent file is not a refusal, so nothing is asked
        // of its message here.
        if (c.found == Found::Refused) {
            EXPECT_NE(whole.why.find(path), std::string::npos) << whole.why;
        }
        if (c.found == Found::File) {
            EXPECT_EQ(whole.bytes, "abc");
        }
        std::uint64_t size = 0;
        std::string why;
        // Examine judges the path without returning content, and must come to the same answer as
        // the full read.
        EXPECT_EQ(guarded::Examine(path, &size, &why), c.found);
        // A part of a growing file may be taken whatever its size; the rest
        // of the refusals hold.
        guarded::ReadResult part = guarded::ReadPart(path, 1, 2);
        // The sparse file is the one case where the two reads differ, as it is refused for its
        // size alone. The pipe, the folder and the links stay refused.
        EXPECT_EQ(part.found, std::string(c.name).starts_with("sparse") ? Found::File : c.found);
        // This bound also holds for the 3 GiB file, of which only a part may be taken.
        EXPECT_LE(part.bytes.size(), 2u);
    }
}

TEST(GuardedFile, FollowsALinkWhenAskedAndChecksWhatItFinds) {
    qtp::test::TempDir dir;
    Write(dir.path() + "/target", "text");
    symlink((dir.path() + "/target").c_str(), (dir.path() + "/good").c_str());
    symlink("/dev/zero", (dir.path() + "/zero").c_str());
    EXPECT_EQ(guarded::ReadWhole(dir.path() + "/good", 100, guarded::Links::Follow).bytes, "text");
    // Following the link is allowed here, but what it leads to still has to be a regular file.
    // /dev/zero never ends, so it must be recognised by its kind and not by reading it.
    guarded::ReadResult zero = guarded::ReadWhole(dir.path() + "/zero", 100, guarded::Links::Follow);
    EXPECT_EQ(zero.found, Found::Refused);
    EXPECT_NE(zero.why.find("device"), std::string::npos) << zero.why;
    // "text" has four bytes and the limit is 3: a file over the limit is refused, not cut to fit.
    EXPECT_EQ(guarded::ReadWhole(dir.path() + "/target", 3).found, Found::Refused);
}

TEST(GuardedFile, AWriteNeverGoesThroughALinkAtTheNameOrBesideIt) {
    qtp::test::TempDir dir;
    std::string victim = dir.path() + "/victim";
    Write(victim, "keep");
    std::string path = dir.path() + "/cache";
    // The names a plain write-then-rename would have used.
    symlink(victim.c_str(), (path + ".part").c_str());
    // Writing through either link would overwrite victim, and its content shows below whether that
    // happened.
    symlink(victim.c_str(), path.c_str());
    std::string why;
    ASSERT_TRUE(guarded::WriteBeside(path, "new", &why)) << why;
    EXPECT_EQ(Read(victim), "keep");
    struct stat st;
    // lstat looks at the name itself. stat would follow a link that was still there and report
    // victim, also a regular file.
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(Read(path), "new");

    // A write that fails leaves the old file and nothing beside it.
    EXPECT_FALSE(guarded::WriteBeside(
        path,
        [](const std::string&, std::string* failure) {
            *failure = "refused";
            // The writer callback reports failure through its return value, and its text has to
            // reach the caller's why unchanged.
            return false;
        },
        &why));
    EXPECT_EQ(why, "refused");
    EXPECT_EQ(Read(path), "new");
    int entries = 0;
    // is_regular_file follows links, so the .part link left from above would count without the
    // second test. A leftover temporary file would bring the count to 3.
    for (auto& entry : std::filesystem::directory_iterator(dir.path()))
        entries += entry.is_regular_file() && !entry.is_symlink() ? 1 : 0;
    EXPECT_EQ(entries, 2); // victim and cache
}

TEST(GuardedFile, RefusesAFolderThatOthersCanWrite) {
    qtp::test::TempDir dir;
    // used is the answer expected from CheckOwnFolder, and why is a part of its message, empty
    // where nothing is asked of it.
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> make;
        bool used;
        const char* why;
    } const cases[] = {
        {"missing, made owner-only", [](const std::string&) {}, true, ""},
        {"own, owner-only", [](const std::string& p) { mkdir(p.c_str(), 0700); }, true, ""},
        {"writable by the group",
         [](const std::string& p) {
             mkdir(p.c_str(), 0700);
             // mkdir's mode is reduced by the umask, which often removes the group's write bit, so
             // chmod sets the exact mode afterwards.
             chmod(p.c_str(), 0770);
         },
         false, "chmod 700"},
        {"shared with the sticky bit",
         [](const std::string& p) {
             mkdir(p.c_str(), 0700);
             chmod(p.c_str(), 01777);
         },
         false, "use a folder of your own"},
        {"a file", [](const std::string& p) { Write(p, "x"); }, false, "not a folder"},
        {"a link to a folder", [](const std::string& p) { symlink("/tmp", p.c_str()); }, false, "symbolic link"},
        {"another user's",
         [](const std::string& p) {
             mkdir(p.c_str(), 0700);
             chown(p.c_str(), 65534, 65534);
         },
         false, "another user"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter gives each case its own parent, f0, f1 and so on, so no case sees a folder
        // made by another.
        std::string path = dir.path() + "/f" + std::to_string(n++) + "/inner";
        // For the missing folder no level below the temporary folder exists, so f0, inner and
        // deeper all have to be created by the check. The other cases need the parent first,
        // because their makers create only the last level.
        if (std::string(c.name).starts_with("missing"))
            path += "/deeper";
        else
            mkdir(std::filesystem::path(path).parent_path().c_str(), 0700);
        if (std::string(c.name) == "another user's" && geteuid() != 0) continue; // needs chown
        c.make(path);
        std::string why;
        EXPECT_EQ(guarded::CheckOwnFolder(path, &why), c.used) << why;
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
        if (!c.used) {
            EXPECT_NE(why.find(path), std::string::npos) << why;
        }
    }
    std::string why;
    // /tmp is meant to be shared by all users, so the refusal must not advise changing its mode,
    // unlike the one for a folder that merely has the group's write bit set.
    EXPECT_FALSE(guarded::CheckOwnFolder("/tmp", &why));
    EXPECT_EQ(why.find("chmod"), std::string::npos) << why;
}

} // namespace
