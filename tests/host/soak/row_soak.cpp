// The row soak: a host of one row drives it through many key presses and
// paints, on a fast platform clock, while the stand-in player is killed or
// closed at random and the row launches it again. It samples what the
// process holds (resident memory, descriptors, GDI objects and device
// contexts, threads) as it goes, and answers 0 only when all of it is flat.
//
//   row-soak [PRESSES] [SEED]        (defaults: 100000 presses, a random seed)
//
// It works in a private registry and desktop of its own, removed at the end,
// and finds the module and the player beside itself.
#include <windows.h>
#include <ole2.h>

#include <ceplatform/gdi.h>
#include <ceplatform/shell_names.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "contract/class_id.h"
#include "contract/host_contract.h"
#include "tests/support/fake_row_host.h"
#include "tests/support/proc_file.h"
#include "tests/support/sanitizers.h"

namespace {

namespace fs = std::filesystem;

// The clock runs this much faster than real time: a glyph's two seconds
// take 0.2 ms.
constexpr const char* kClockScale = "10000";
constexpr int kSamples = 20;

constexpr bool kAddressSanitizer = qtp::test::kAddressSanitizer;

struct Sample {
    long presses;
    long residentKb;
    int descriptors;
    DWORD gdiObjects;
    DWORD dcs;
    int threads;
};

long StatusNumber(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::char_traits<char>::length(field));
    }
    return -1;
}

int Descriptors() {
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        (void)entry;
        ++count;
    }
    return count - 1; // the directory's own
}

Sample Take(long presses) {
    return {presses,        StatusNumber("VmRSS:"),
            Descriptors(),  CeGdiObjectCount(),
            CeGdiDcCount(), static_cast<int>(StatusNumber("Threads:"))};
}

void Print(const Sample& s, const char* note = "") {
    std::printf("%9ld presses  rss %6ld kB  fds %3d  gdi objects %3u  dcs %2u  threads %3d%s\n", s.presses,
                s.residentKb, s.descriptors, static_cast<unsigned>(s.gdiObjects), static_cast<unsigned>(s.dcs),
                s.threads, note);
    std::fflush(stdout);
}

bool SetText(HKEY root, const std::u16string& path, const char16_t* name, DWORD type, const std::u16string& text) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)) return false;
    LONG status = RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                                 static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The player answers to both shell names, quietly.
bool RegisterPlayer(const fs::path& player) {
    for (const char16_t* name : {u"QTPLAYER", u"QTPLAYER3"}) {
        std::u16string key = std::u16string(CE_SHELL_NAMES_KEY) + u"\\" + name;
        if (!SetText(HKEY_LOCAL_MACHINE, key, u"Program", REG_SZ, Wide(player.string()))) return false;
        if (!SetText(HKEY_LOCAL_MACHINE, key, u"Arguments", REG_SZ, u"--quiet")) return false;
    }
    return true;
}

pid_t PlayerProcess() {
    HWND player = FindWindowW(nullptr, u"Quillon Tunes");
    DWORD pid = 0;
    if (player) GetWindowThreadProcessId(player, &pid);
    return static_cast<pid_t>(pid);
}

// The processes that this one started (players, through the row's
// launches) and that still run: one may be starting after the last look
// for a player's window, or ending after its window went.
std::vector<pid_t> RunningChildren() {
    std::vector<pid_t> children;
    for (const qtp::test::ProcStat& child : qtp::test::ChildrenOf(getpid()))
        if (child.state != 'Z') children.push_back(child.pid);
    return children;
}

// Waits, within ten seconds, until done() holds.
template <class Done>
bool Settle(Done done) {
    for (int i = 0; i < 10000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

int Fail(const char* what) {
    std::fprintf(stderr, "row-soak: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const long presses = argc > 1 ? std::atol(argv[1]) : 100000;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : std::random_device{}();
    if (presses < kSamples) return Fail("give at least 20 presses");
    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    std::error_code noTemp;
    std::string pattern = (fs::temp_directory_path(noTemp) / "row-soak-XXXXXX").string();
    if (noTemp || !mkdtemp(pattern.data())) return Fail("cannot make a private directory");
    const fs::path world = pattern;
    fs::create_directory(world / "desktop", world);
    fs::permissions(world / "desktop", fs::perms::owner_all);
    setenv("CE_REGISTRY_PATH", (world / "registry.sqlite3").c_str(), 1);
    setenv("CE_DESKTOP_DIR", (world / "desktop").c_str(), 1);
    setenv("CE_CLOCK_SCALE", kClockScale, 1); // for the player too
    std::printf("row-soak: %ld presses, seed %u, clock at %s times real time, in %s\n", presses, seed, kClockScale,
                world.c_str());

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HMODULE module = LoadLibraryW(Wide((bin / "QTP_HomePlugin.dll").string()).c_str());
    void* entry = module ? reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")) : nullptr;
    auto registerServer = reinterpret_cast<HRESULT (*)()>(entry);
    if (!registerServer || FAILED(registerServer())) return Fail("cannot register the module");
    if (!RegisterPlayer(bin / "qtp-player")) return Fail("cannot register the player");

    const Sample start = Take(0);
    Print(start, "  (before the row)");
    IRowPlugin* row = nullptr;
    if (FAILED(CoCreateInstance(CLSID_PlayerRowPlugin, nullptr, CLSCTX_INPROC_SERVER, IID_IRowPlugin,
                                reinterpret_cast<void**>(&row))))
        return Fail("cannot create the row");
    // Repaint requests come from the host's thread and from reset threads;
    // a request seen since the last turn paints in the next. A long run
    // keeps no list of them.
    qtp::test::FakeRowHost::Options hostOptions;
    hostOptions.keepCalls = false;
    qtp::test::FakeRowHost* host = new qtp::test::FakeRowHost(hostOptions);
    long repaintsSeen = 0;
    auto repaintAsked = [&] {
        const long asked = host->CallCount();
        const bool fresh = asked != repaintsSeen;
        repaintsSeen = asked;
        return fresh;
    };
    row->SetSite(host);
    row->InitFromLayout(1, nullptr, nullptr);
    IPersistStream* persist = nullptr;
    IStream* empty = nullptr;
    // A stream without a record: the row makes its font and icon.
    if (FAILED(row->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist))) ||
        FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &empty)) || FAILED(persist->Load(empty)))
        return Fail("cannot restore the row");
    empty->Release();
    persist->Release();

    HDC screen = GetDC(nullptr);
    HostEvent paint = {};
    paint.Kind = HostEventPaint;
    paint.Dc = screen;
    paint.Bounds = {0, 40, 176, 60};

    std::mt19937 random(seed);
    std::uniform_int_distribution<int> key(0, 2), chance(0, 999);
    std::vector<Sample> samples;
    long kills = 0, closes = 0;
    const auto began = std::chrono::steady_clock::now();
    for (long i = 1; i <= presses; ++i) {
        HostEvent press = {};
        switch (key(random)) {
        case 0: press.Kind = HostEventAction; break;
        case 1: press.Kind = HostEventKey, press.KeyCode = VK_LEFT; break;
        default: press.Kind = HostEventKey, press.KeyCode = VK_RIGHT; break;
        }
        row->HandleEvent(&press);
        paint.Selected = static_cast<BOOL>(i & 1);
        if (repaintAsked() || i % 16 == 0) row->HandleEvent(&paint);

        const int roll = chance(random);
        if (roll < 2) { // one press in 500: the player dies
            if (pid_t pid = PlayerProcess()) kill(pid, SIGKILL), ++kills;
        } else if (roll < 4) { // and in another 500 it is asked to close
            if (pid_t pid = PlayerProcess()) kill(pid, SIGTERM), ++closes;
        }
        if (i % (presses / kSamples) == 0) {
            samples.push_back(Take(i));
            Print(samples.back());
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    // The end: the player closed, the row released; its last reset threads
    // end on their own, and the row goes with the last of them.
    // A launch that the last presses started may bring up a player after
    // the first one was asked to close: each one found is asked in turn.
    pid_t closing = PlayerProcess();
    if (closing) kill(closing, SIGTERM);
    row->SetSite(nullptr);
    row->Release();
    ReleaseDC(nullptr, screen);
    // A player ends within two seconds of being asked, whatever its queue
    // holds: one that has not after five fails the soak (and is killed, so
    // that it is not left behind).
    auto asked = std::chrono::steady_clock::now();
    bool stuck = false;
    const bool settled = Settle([&] {
        if (pid_t pid = PlayerProcess()) {
            if (pid != closing) {
                kill(closing = pid, SIGTERM);
                asked = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - asked > std::chrono::seconds(5)) {
                std::fprintf(stderr, "row-soak: player %d did not close within five seconds of being asked\n",
                             static_cast<int>(pid));
                stuck = true;
                kill(pid, SIGKILL);
                asked = std::chrono::steady_clock::now();
            }
            return false;
        }
        return RunningChildren().empty() && CeGdiObjectCount() == start.gdiObjects &&
               StatusNumber("Threads:") <= samples[1].threads;
    });
    const std::vector<pid_t> stragglers = RunningChildren();
    for (pid_t pid : stragglers) kill(pid, SIGKILL);
    const Sample end = Take(presses);
    Print(end, "  (row released, player closed)");
    std::printf("row-soak: %.1f s, %.0f presses a second; the player was killed %ld times and closed %ld times\n",
                seconds, presses / seconds, kills, closes);

    // Flat: after the first tenth (caches, fonts, the player's first start),
    // memory grows by less than 2 MB, and descriptors, GDI objects, device
    // contexts and threads go back to what they were. Under AddressSanitizer
    // freed memory stays resident in its quarantine, and its leak check at
    // the end stands in for the memory figure.
    const Sample& warm = samples[1];
    const Sample& last = samples.back();
    bool flat = true;
    auto check = [&](bool ok, const char* what) {
        if (!ok) std::fprintf(stderr, "row-soak: not flat: %s\n", what), flat = false;
    };
    if (!kAddressSanitizer) check(last.residentKb - warm.residentKb < 2048, "resident memory grew by 2 MB or more");
    check(last.descriptors <= warm.descriptors + 2, "descriptors grew");
    check(last.gdiObjects == warm.gdiObjects, "GDI objects changed while the row lived");
    check(end.gdiObjects == start.gdiObjects, "GDI objects are left after the row went");
    check(end.dcs == start.dcs, "device contexts are left");
    check(settled && end.threads <= warm.threads, "threads are left");
    check(host->References() == 1, "the row kept its host");
    host->Release();
    check(!stuck, "a player did not close when asked");
    check(stragglers.empty(), "a process that the row started was still running");

    // A player whose window has gone may still be ending, taking its last
    // entries away while the folder goes: the removal is tried again, for a
    // few seconds, and a world left behind fails the soak.
    std::error_code ignored;
    for (int attempt = 0; attempt < 500 && (fs::remove_all(world, ignored), fs::exists(world, ignored)); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    check(!fs::exists(world, ignored), "the private world could not be removed");
    std::printf("row-soak: %s\n", flat ? "flat" : "NOT FLAT");
    return flat ? 0 : 1;
}
