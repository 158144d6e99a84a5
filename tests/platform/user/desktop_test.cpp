// The desktop directory: where it is, what its entries hold, and which
// entries are not believed. The stand-in's own: the Linux build alone runs
// it. Its program's windows live on a desktop of their own.
#include "platform/src/user/desktop_folder.h"
#include "support/private_desktop.h"
#include "support/proc_file.h"
#include "support/recorder.h"

#include <ceplatform/desktop.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace user_test {
namespace {

using ce::user::WindowEntry;

// AddGlobalTestEnvironment must run before RUN_ALL_TESTS, and initializing a namespace-scope
// constant gets it called during static initialization. Googletest takes ownership of the object,
// so nothing here deletes it.
const auto* const desktop = ::testing::AddGlobalTestEnvironment(new PrivateDesktop);

TEST(Desktop, DirectoryIsOwnerOnly) {
    char path[4096];
    ASSERT_GT(CeGetDesktopDirectory(path, sizeof path), 0u);
    const char* configured = std::getenv("CE_DESKTOP_DIR");
    ASSERT_NE(configured, nullptr);
    EXPECT_EQ(std::string(path), configured);
    struct stat st;
    ASSERT_EQ(stat(path, &st), 0);
    // The mask drops the file type bits that st_mode also carries and leaves only the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // With a buffer too small for the path, the result is the size needed, terminating NUL
    // included: a seven-character path would give 8.
    EXPECT_EQ(CeGetDesktopDirectory(path, 3), std::strlen(configured) + 1);
}

TEST(DesktopPath, FromTheSettings) {
    // The rows go down by precedence: the desktop setting wins, then the runtime directory, then a
    // name under /tmp that carries the third argument, here 7. An empty string counts as unset,
    // just as a null pointer does.
    struct Case {
        const char* desktopDir;
        const char* runtimeDir;
        const char* expected;
    } cases[] = {
        {"/d/desk", "/run/user/7", "/d/desk"},
        {"", "/run/user/7", "/run/user/7/quillon-ce/desktop"},
        {nullptr, "/run/user/7", "/run/user/7/quillon-ce/desktop"},
        {nullptr, "", "/tmp/quillon-ce-7/desktop"},
        {nullptr, nullptr, "/tmp/quillon-ce-7/desktop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(ce::user::DesktopPath(c.desktopDir, c.runtimeDir, 7), c.expected);
    }
}

TEST(DesktopEntry, TextsSurviveTheRoundTrip) {
    WindowEntry entry;
    entry.owner = {4242, 987654321};
    entry.threadId = 4243;
    entry.topLevel = false;
    entry.ready = true;
    // The percent sign begins an escape in the entry's text, so a literal one has to be escaped
    // too. The title adds the line breaks that would otherwise end its line early.
    entry.className = u"Cl%ss";
    entry.title = u"two\nlines\r and 100% caf\u00e9";
    std::optional<WindowEntry> back = ce::user::ParseEntry(ce::user::FormatEntry(entry));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->owner, entry.owner);
    EXPECT_EQ(back->threadId, 4243u);
    EXPECT_FALSE(back->topLevel);
    EXPECT_TRUE(back->ready);
    EXPECT_EQ(back->className, entry.className);
    EXPECT_EQ(back->title, entry.title);
}

TEST(DesktopEntry, EveryUtf16TitleSurvivesTheRoundTrip) {
    // A lone surrogate has no UTF-8 form and needs an escape of its own. In the sixth title the
    // first \xD800 is alone while the second pairs with \xDFFF, so pairing must not start too
    // early. The title that merely looks like an escape must come back as typed, not decoded.
    const std::u16string titles[] = {
        u"lone high \xD800",  u"\xDBFF at the start", u"lone low \xDC00 inside", u"reversed \xDC00\xD800",
        u"paired \U0001F600", u"\xD800\xD800\xDFFF",  u"%u0041 as typed",        u"",
    };
    for (const std::u16string& title : titles) {
        SCOPED_TRACE(::testing::PrintToString(title));
        WindowEntry entry;
        entry.owner = {1, 2};
        entry.title = title;
        std::optional<WindowEntry> back = ce::user::ParseEntry(ce::user::FormatEntry(entry));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->title, title);
    }
}

TEST(DesktopEntry, MalformedTextsAreNoEntries) {
    WindowEntry entry;
    entry.owner = {1, 2};
    // Most bad texts below are this one with a single change, so the check that it parses ties
    // each refusal to that change.
    std::string good = ce::user::FormatEntry(entry);
    ASSERT_TRUE(ce::user::ParseEntry(good));
    // The second text lacks just its last character, so an otherwise complete entry is still
    // refused. The last four cover an escape cut short, digits that are not hexadecimal, a %u
    // escape with too few digits, and a well-formed %u escape whose value, 0x0041, is no
    // surrogate.
    const std::string cases[] = {
        "",
        good.substr(0, good.size() - 1),                      // cut inside the last line
        good.substr(0, good.find("title")),                   // a field missing
        "quillon-ce-window 2" + good.substr(good.find('\n')), // another format
        std::string(good).replace(good.find("pid 1"), 5, "pid x"),
        std::string(good).replace(good.find("ready 0"), 7, "ready 2"),
        good.substr(0, good.find("title")) + "title bad%4\n",
        good.substr(0, good.find("title")) + "title bad%zz\n",
        good.substr(0, good.find("title")) + "title bad%uD8\n",
        good.substr(0, good.find("title")) + "title not a surrogate %u0041\n",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ce::user::ParseEntry(text));
    }
}

class DesktopFiles : public ::testing::Test {
protected:
    void SetUp() override {
        char path[4096];
        ASSERT_GT(CeGetDesktopDirectory(path, sizeof path), 0u);
        dir_ = path;
    }

    // Writes an entry by hand, as another process would have.
    std::string Plant(std::uint32_t hwnd, const ce::user::ProcessStamp& owner, const char16_t* title) {
        WindowEntry entry;
        entry.owner = owner;
        // On Linux the first thread of a process has the process id as its thread id, so this
        // names a plausible thread.
        entry.threadId = owner.pid;
        entry.ready = true;
        entry.className = u"Planted";
        entry.title = title;
        // The window's handle value is given by the file name alone; planting the same value twice
        // yields the same path.
        std::string path = dir_ + "/" + ce::user::EntryName(hwnd);
        // The temporary stream closes at the end of this statement, so the whole entry is on disk
        // before the mode is set and the path returned.
        std::ofstream(path) << ce::user::FormatEntry(entry);
        chmod(path.c_str(), 0600);
        return path;
    }

    std::string dir_;
};

TEST_F(DesktopFiles, EntryOfAnEndedProcessIsRemoved) {
    pid_t child = fork();
    // _exit skips the exit handlers and stream flushing that the child inherited from the test
    // program.
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    // Until it is reaped, an ended child still occupies its process id, so the entry's owner is
    // really gone only after this call.
    waitpid(child, nullptr, 0);
    std::string path = Plant(0x00abc000u, {static_cast<DWORD>(child), 1}, u"Left Behind");
    EXPECT_EQ(FindWindowW(nullptr, u"Left Behind"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(path));

    // The search has already removed the first file, so it is planted again to show that posting
    // by handle does its own check of the owner.
    Plant(0x00abc000u, {static_cast<DWORD>(child), 1}, u"Left Behind");
    SetLastError(0);
    EXPECT_FALSE(PostMessageW(HWND(0x00abc000u), WM_COMMAND, 1, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(DesktopFiles, EntryOfAReusedProcessIdIsRemoved) {
    // This very process, but started at another time: a process that had
    // this id before.
    ce::user::ProcessStamp former = ce::user::SelfStamp();
    // The process id still matches a running process; only the start time is off by one, so a
    // check of the id alone would accept this entry.
    former.start += 1;
    std::string path = Plant(0x00abd000u, former, u"Former Owner");
    EXPECT_FALSE(IsWindow(HWND(0x00abd000u)));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(DesktopFiles, EntriesOfOtherUsersAreIgnored) {
    if (geteuid() != 0) GTEST_SKIP() << "needs to give a file to another user";
    // The stamp is that of this live process, which leaves the file's owner, changed next, as the
    // only reason to ignore the entry.
    std::string path = Plant(0x00abe000u, ce::user::SelfStamp(), u"Stranger");
    ASSERT_EQ(chown(path.c_str(), 12345, 12345), 0);
    EXPECT_EQ(FindWindowW(nullptr, u"Stranger"), nullptr);
    EXPECT_FALSE(IsWindow(HWND(0x00abe000u)));
    // Removing a missing file is no error here, so this works whether or not the lookups left it
    // in place.
    std::filesystem::remove(path);
}

// The stamp of another process that runs: the parent of this one.
ce::user::ProcessStamp ParentStamp() {
    std::optional<qtp::test::ProcStat> parent = qtp::test::ReadProcStat(getppid());
    // If the parent's stat cannot be read, the start time falls back to 0.
    return {static_cast<DWORD>(getppid()), parent ? parent->start : 0};
}

TEST_F(DesktopFiles, TitlesEndAtTheirFirstNul) {
    // Written raw and written escaped: either way the title is "Nul".
    std::string raw = Plant(0x00ac0000u, ParentStamp(), u"placeholder");
    // No entry is planted for this handle; the loop below creates its file from the text read out
    // of the first one.
    std::string escaped = dir_ + "/" + ce::user::EntryName(0x00ac1000u);
    std::ifstream in(raw);
    // The text is read before the loop rewrites that file. The extra parentheses keep the line
    // from being parsed as a function declaration.
    const std::string planted((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The explicit length 5 keeps the NUL and the X in the raw title; built from the literal
    // alone, the string would stop after "Nul". The other title carries the same NUL as the escape
    // %00.
    for (const auto& [path, title] :
         {std::pair{raw, std::string("Nul\0X", 5)}, std::pair{escaped, std::string("Nul%00X")}}) {
        std::string text = planted;
        // 17 is the length of "title placeholder", so the line break after it stays.
        text.replace(text.find("title placeholder"), 17, "title " + title);
        std::ofstream(path) << text;
    }
    for (std::uint32_t hwnd : {0x00ac0000u, 0x00ac1000u}) {
        SCOPED_TRACE(hwnd);
        WCHAR text[16];
        EXPECT_EQ(GetWindowTextW(HWND(hwnd), text, 16), 3);
        EXPECT_EQ(std::u16string(text), u"Nul");
    }
    // Both entries now have the same title, and the search may meet either one first.
    HWND found = FindWindowW(nullptr, u"Nul");
    EXPECT_TRUE(found == HWND(0x00ac0000u) || found == HWND(0x00ac1000u));
    // The X must not be joined to the text before the NUL.
    EXPECT_EQ(FindWindowW(nullptr, u"NulX"), nullptr);
    std::filesystem::remove(raw);
    std::filesystem::remove(escaped);
}

TEST_F(DesktopFiles, HalfWrittenEntriesAreSkipped) {
    std::string path = dir_ + "/" + ce::user::EntryName(0x00abf000u);
    // The text stops before the pid's number, so nothing in it tells whether its owner still runs.
    std::ofstream(path) << "quillon-ce-window 1\npid ";
    EXPECT_FALSE(IsWindow(HWND(0x00abf000u)));
    // Not mistaken for a stale entry either: a writer may still be at it.
    EXPECT_TRUE(std::filesystem::exists(path));
    std::filesystem::remove(path);
}

} // namespace
} // namespace user_test
