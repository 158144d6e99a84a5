// What other processes leave on the desktop, and how soon a lookup sees it:
// every change of another process's window, files of every kind under an
// entry's name, desktop directories others may write, and the windows of a
// killed process.
#include "platform/user/peer_process.h"
#include "platform/src/user/desktop_folder.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

namespace user_test {
namespace {

using Clock = std::chrono::steady_clock;

// Floods the directory with more changes than the system keeps for a
// reader that has not read them yet.
void OverflowChanges(const std::string& dir) {
    std::ifstream limitFile("/proc/sys/fs/inotify/max_queued_events");
    long limit = 16384;
    limitFile >> limit;
    std::string name = dir + "/x-flood";
    // A create, a close after writing, and a delete each.
    for (long i = 0; i < limit / 3 + 100; ++i) {
        close(open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        unlink(name.c_str());
    }
}

TEST_F(Peer, EveryChangeIsSeenByTheNextLookup) {
    struct Case {
        const char* change;
        std::function<void(ChildProcess&, HWND)> make;
        const char16_t* title; // looked for after the change
        bool found;
        bool exists;
    } cases[] = {
        {"made", [](ChildProcess&, HWND) {}, u"Watched", true, true},
        {"renamed: old title", [](ChildProcess&, HWND w) { SendMessageW(w, PeerRename, 0, 0); }, u"Watched", false,
         true},
        {"renamed: new title", [](ChildProcess&, HWND w) { SendMessageW(w, PeerRename, 0, 0); }, u"Renamed", true,
         true},
        {"destroyed", [](ChildProcess&, HWND w) { SendMessageW(w, PeerDestroy, 0, 0); }, u"Watched", false, false},
        {"killed, not reaped",
         [](ChildProcess& peer, HWND) {
             peer.Kill(SIGKILL);
             while (ProcessState(peer.Pid()) != 'Z') std::this_thread::yield();
         },
         u"Watched", false, false},
        {"renamed after lost changes",
         [](ChildProcess&, HWND w) {
             OverflowChanges(DesktopDir());
             SendMessageW(w, PeerRename, 0, 0);
         },
         u"Renamed", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        ChildProcess peer;
        // Its window is found by the very lookup after it reported it made.
        HWND window = StartPeerIn(peer, u"Watched");
        ASSERT_TRUE(window);
        c.make(peer, window);
        EXPECT_EQ(FindWindowW(nullptr, c.title), c.found ? window : HWND(nullptr));
        EXPECT_EQ(IsWindow(window) != FALSE, c.exists);
    }
}

TEST_F(Peer, AllWindowsOfAKilledProcessGoAtTheNextLookup) {
    std::size_t before = DesktopFiles("w-").size();
    HWND window = StartPeer(u"Swept", {"--windows", "2000"});
    ASSERT_TRUE(window);
    EXPECT_EQ(DesktopFiles("w-").size(), before + 2001);
    std::string pid = std::to_string(peer_.Pid());
    peer_.Kill(SIGKILL);
    while (ProcessState(peer_.Pid()) != 'Z') std::this_thread::yield();
    // A lookup for some other window.
    EXPECT_EQ(FindWindowW(nullptr, u"Unrelated"), nullptr);
    EXPECT_EQ(DesktopFiles("w-").size(), before);
    EXPECT_EQ(DesktopFiles("s-" + pid), std::vector<std::string>{});
    EXPECT_EQ(DesktopFiles("l-" + pid), std::vector<std::string>{});
}

// A window entry of this process's, written by hand.
void PlantEntry(const std::string& path, const char16_t* title) {
    ce::user::WindowEntry entry;
    entry.owner = ce::user::SelfStamp();
    entry.threadId = entry.owner.pid;
    entry.ready = true;
    entry.className = u"Planted";
    entry.title = title;
    std::ofstream(path) << ce::user::FormatEntry(entry);
}

TEST(DesktopEntries, FilesOfEveryKindNeitherBlockNorHideOthers) {
    std::string dir = DesktopDir();
    std::string findable = dir + "/w-00ab0000";
    PlantEntry(findable, u"Findable");
    std::string name = dir + "/w-00ab1000";
    struct Case {
        const char* kind;
        std::function<bool()> make;
    } cases[] = {
        {"pipe", [&] { return mkfifo(name.c_str(), 0600) == 0; }},
        {"directory", [&] { return mkdir(name.c_str(), 0700) == 0; }},
        {"link to an entry", [&] { return symlink(findable.c_str(), name.c_str()) == 0; }},
        {"socket",
         [&] {
             // Through the directory's descriptor: its path is too long for
             // a socket address.
             int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
             int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d/w-00ab1000", dirFd);
             bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
             close(fd);
             close(dirFd);
             return bound;
         }},
        {"device", [&] { return geteuid() == 0 && mknod(name.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; }},
        {"huge file",
         [&] {
             int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
             bool sized = fd >= 0 && ftruncate(fd, 4ll << 30) == 0;
             if (fd >= 0) close(fd);
             return sized;
         }},
        {"garbage",
         [&] {
             std::ofstream out(name, std::ios::binary);
             for (int i = 0; i < 4096; ++i) out.put(static_cast<char>(i * 131 % 251));
             return true;
         }},
        {"empty file", [&] { return std::ofstream(name).good(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        if (!c.make()) {
            ADD_FAILURE() << "cannot make the file";
            continue;
        }
        // Another process's lookup, and this one's, pass it by at once.
        ChildProcess finder;
        ASSERT_TRUE(finder.Start(WINDOW_PEER, {"--find", "Findable"}));
        EXPECT_EQ(finder.ReadLine(std::chrono::seconds(5)), "found");
        EXPECT_EQ(FindWindowW(nullptr, u"Findable"), HWND(0x00ab0000u));
        EXPECT_FALSE(IsWindow(HWND(0x00ab1000u)));
        std::filesystem::remove_all(name);
    }
    std::filesystem::remove(findable);
}

TEST(DesktopDirectory, OneThatOthersMayWriteIsRefusedAndLeftAsItIs) {
    std::string top = DesktopDir() + "/modes";
    std::filesystem::create_directory(top);
    struct Case {
        int mode; // -1: missing
        bool used;
    } cases[] = {{-1, true},    {0700, true},  {0750, true},   {0755, true},
                 {0770, false}, {0777, false}, {01777, false}, {0702, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::string dir = top + "/d" + std::to_string(c.mode);
        if (c.mode >= 0) {
            ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
            ASSERT_EQ(chmod(dir.c_str(), static_cast<mode_t>(c.mode)), 0);
        }
        std::string saved = std::getenv("CE_DESKTOP_DIR");
        setenv("CE_DESKTOP_DIR", dir.c_str(), 1);
        ChildProcess peer;
        bool started = peer.Start(WINDOW_PEER, {"Probe"}, {.errors = qtp::test::ChildErrors::WithOutput});
        setenv("CE_DESKTOP_DIR", saved.c_str(), 1);
        ASSERT_TRUE(started);
        std::optional<std::string> line = peer.ReadLine();
        ASSERT_TRUE(line);
        if (c.used) {
            EXPECT_EQ(*line, "ready");
        } else {
            EXPECT_NE(line->find(dir), std::string::npos) << *line;
            // A shared folder (the sticky bit, as the system's temporary
            // folder has) is not one to close: no chmod is suggested.
            EXPECT_EQ(line->find("chmod 700") != std::string::npos, (c.mode & 01000) == 0) << *line;
            peer.ReadLine();
            int status = peer.Reap();
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
        }
        struct stat st;
        ASSERT_EQ(stat(dir.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(c.mode >= 0 ? c.mode : 0700));
    }
}

} // namespace
} // namespace user_test
