// qtp-home: the home-screen emulator. See options.cpp for its command line.
#include "host/common/guarded_file.h"
#include "host/common/text.h"
#include "host/home/frames.h"
#include "host/home/home_screen.h"
#include "host/home/host_system.h"
#include "host/home/install.h"
#include "host/home/interactive.h"
#include "host/home/messages.h"

#include <atomic>
#include <cstdio>
#include <filesystem>

using namespace home;

namespace {

// Emulated ms that the host is given after the script's last key for the
// repaints that the rows still owe (a command may wait about a second for
// the player to come up, its glyph goes two seconds later).
const DWORD kGrace = 8000;

// A message may quote what the user gave: its control characters are shown
// as \xNN, not sent to the terminal.
int Fail(const std::string& message, int status) {
    std::fprintf(stderr, "qtp-home: %s\n", Printable(message).c_str());
    return status;
}

// A request to end (a signal): the first one ends the run as its end does
// (every player closed, the private world removed); a second one, or a run
// that has not ended kStopBound after the first, ends the process at once
// after the same cleaning.
const DWORD kStopBound = 20000;
struct StopRequest {
    std::atomic<int> status{0};
    std::atomic<DWORD> at{0};
    std::string name; // set before status
    std::atomic<HWND> window{NULL};
    std::atomic<bool> hostEnded{false};
    std::string privateWorld; // set before any thread starts
};
StopRequest stopRequest;

// Posts `message`, again while the queue refuses it, until the host thread
// ends; false when it ended first.
bool PostUntilTaken(HWND window, UINT message, WPARAM wParam, LPARAM lParam, HANDLE host) {
    while (!PostMessageW(window, message, wParam, lParam))
        if (WaitForSingleObject(host, 2) == WAIT_OBJECT_0) return false;
    return true;
}

[[noreturn]] void EndAtOnce() {
    int ended = 0;
    for (DWORD child : ChildProcesses()) ended += EndProcess(child) ? 1 : 0;
    std::error_code ec;
    if (!stopRequest.privateWorld.empty()) std::filesystem::remove_all(stopRequest.privateWorld, ec);
    std::fprintf(stderr, "qtp-home: stopped at once by %s: ended %d processes of this run%s\n",
                 stopRequest.name.c_str(), ended,
                 stopRequest.privateWorld.empty() ? "" : (", removed " + stopRequest.privateWorld).c_str());
    std::fflush(stderr);
    _exit(stopRequest.status ? stopRequest.status.load() : 1);
}

void Stop(const std::string& name, int status, int count) {
    if (count == 1) {
        stopRequest.name = name;
        stopRequest.at = GetTickCount();
        stopRequest.status = status;
        for (int i = 0; i < 5000 && !stopRequest.hostEnded; ++i) {
            HWND window = stopRequest.window;
            if (window && PostMessageW(window, WM_HOME_QUIT, 0, 0)) return;
            Sleep(1);
        }
        return;
    }
    EndAtOnce();
}

struct HostRun {
    HostRun(const Options& options, const WorldFiles& files, Trace& trace, FrameSink& sink,
            const std::vector<ScriptedKey>* script)
        : home(options, files, trace, sink), options(options), trace(trace), script(script) {}
    HomeScreen home;
    const Options& options;
    Trace& trace;
    // The keys to drive, in a scripted run.
    const std::vector<ScriptedKey>* script;
    // The host thread's own handle, given before it runs; the script's
    // thread, which it starts once the screen is up.
    HANDLE self = NULL;
    HANDLE driver = NULL;
    enum Phase { Starting, Running, Failed, Ended };
    std::atomic<int> phase{Starting};
    int status = ExitDone;
    std::string error;
};

DWORD WINAPI DriverThread(LPVOID parameter);

DWORD WINAPI HostThread(LPVOID parameter) {
    HostRun* run = static_cast<HostRun*>(parameter);
    run->status = run->home.Start(&run->error);
    // The script starts at the screen's first frame, at emulated 0.
    if (run->status == ExitDone && run->script &&
        !(run->driver = CreateThread(nullptr, 0, DriverThread, run, 0, nullptr))) {
        run->error = "cannot start the key script's thread (error " + std::to_string(GetLastError()) + ")";
        run->status = ExitBadInput;
    }
    if (run->status != ExitDone) {
        run->home.Shutdown();
        run->phase = HostRun::Failed;
        return 0;
    }
    run->phase = HostRun::Running;
    if (run->options.checkPersistence)
        run->status = run->home.CheckPersistence();
    else
        run->status = run->home.Run();
    run->home.Finish();
    if (run->status == ExitDone) run->status = run->home.RunStatus();
    run->home.Shutdown();
    run->phase = HostRun::Ended;
    return 0;
}

// Posts each key at its time, then the script's end; the host is given
// kGrace more for the repaints that the rows owe.
DWORD WINAPI DriverThread(LPVOID parameter) {
    HostRun* run = static_cast<HostRun*>(parameter);
    HWND window = run->home.window();
    for (const ScriptedKey& key : *run->script) {
        for (DWORD now = run->trace.Now(); now < key.at; now = run->trace.Now())
            if (WaitForSingleObject(run->self, key.at - now) == WAIT_OBJECT_0) return 0;
        int scheme = -1;
        for (std::size_t i = 0; i < run->options.schemes.size(); ++i)
            if (run->options.schemes[i].name == key.scheme) scheme = static_cast<int>(i);
        // A queue that is full refuses the key for a moment: it is given
        // again, never dropped.
        if (!PostUntilTaken(window, WM_HOME_KEY, key.kind, scheme, run->self)) return 0;
    }
    if (!PostUntilTaken(window, WM_HOME_END, 0, 0, run->self)) return 0;
    if (WaitForSingleObject(run->self, kGrace) != WAIT_OBJECT_0) PostUntilTaken(window, WM_HOME_QUIT, 0, 0, run->self);
    return 0;
}

// The registry, the desktop, the settings cache and the player's log: in
// --state DIR, or in a private directory removed at the end.
class World {
public:
    ~World() {
        if (!private_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(private_, ec);
        }
    }
    // Changes nothing: a --state folder that is there must be this user's
    // alone, and what is in it of the right kind.
    bool Check(const Options& options, std::string* error) {
        if (options.state.empty()) return true;
        directory_ = std::filesystem::absolute(options.state).string();
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(directory_, ec))) return true;
        if (!guarded::CheckOwnFolder(directory_, error)) {
            *error = "--state " + *error;
            return false;
        }
        std::uint64_t size = 0;
        std::string why;
        for (const char* file : {"/player.log", "/registry.sqlite3"}) {
            if (guarded::Examine(directory_ + file, &size, &why, UINT64_MAX) == guarded::Found::Refused) {
                *error = "--state " + why;
                return false;
            }
        }
        std::string desktop = directory_ + "/desktop";
        if (std::filesystem::exists(std::filesystem::symlink_status(desktop, ec)) &&
            !guarded::CheckOwnFolder(desktop, &why)) {
            *error = "--state " + why;
            return false;
        }
        return true;
    }
    // Points the platform at the world; a private one is made here, a
    // --state folder only by Make.
    bool Place(const Options& options, std::string* error) {
        if (options.state.empty()) {
            if (!MakePrivateDirectory(&directory_, error)) return false;
            private_ = directory_;
        } else {
            directory_ = std::filesystem::absolute(options.state).string();
        }
        files_.cache = directory_ + "/row-cache.bin";
        files_.playerLog = directory_ + "/player.log";
        return UseWorld(directory_, options.device, error);
    }
    bool Make(const Options& options, std::string* error) {
        if (!options.state.empty()) {
            if (!guarded::CheckOwnFolder(directory_, error)) {
                *error = "--state " + *error;
                return false;
            }
            std::string holder;
            if (!LockStateFolder(directory_, &holder, error)) {
                if (!holder.empty())
                    *error = "--state " + options.state + ": in use by process " + holder +
                             " (another qtp-home); wait for it to end, or give another folder";
                return false;
            }
        }
        std::string why;
        if (!guarded::CheckOwnFolder(directory_ + "/desktop", &why)) {
            *error = (options.state.empty() ? "the private world's desktop " : "--state ") + why;
            return false;
        }
        return true;
    }
    const std::string& directory() const { return directory_; }
    bool isPrivate() const { return !private_.empty(); }
    const WorldFiles& files() const { return files_; }

private:
    std::string directory_;
    std::string private_;
    WorldFiles files_;
};

// The layout is read once before anything is written, so that a bad one
// leaves no output behind.
bool CheckLayout(const std::string& path, std::string* error) {
    CoInitialize(nullptr);
    bool ok;
    {
        Layout layout;
        ok = layout.Load(path, error);
    }
    CoUninitialize();
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    HoldStopRequests();
    std::string error;
    std::optional<Options> parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!parsed) return Fail(error + " (qtp-home --help lists the options)", ExitBadInput);
    // --install changes the layout, and on Windows the module, to the
    // installed files.
    Options options = *parsed;
    if (options.help) {
        std::fputs(kUsage, stdout);
        return ExitDone;
    }
    std::vector<std::string> schemeNames;
    for (const SchemeChoice& scheme : options.schemes) schemeNames.push_back(scheme.name);
    std::optional<std::vector<ScriptedKey>> keys = ParseKeyScript(options.keys, schemeNames, &error);
    if (!keys) return Fail("--keys: " + error, ExitBadInput);

    // Every option and input is checked before anything is made, written
    // or removed.
    std::error_code ec;
    Installation installation;
    if (!options.install.empty()) {
        bool checked = CheckCabinet(options.install, options.device.version, &installation, &error);
        if (checked && RunsInstalledModule() && installation.module < 0) {
            error = "the cabinet installs no QTP_HomePlugin.dll";
            checked = false;
        }
        if (!checked)
            return Fail("--install " + options.install + ": " + error + "; nothing is installed", ExitBadInput);
    }
    if (!std::filesystem::is_regular_file(options.player, ec))
        return Fail("--player " + options.player + ": no such program", ExitBadInput);
    World world;
    if (!world.Check(options, &error)) return Fail(error, ExitBadInput);
    if (!CheckOutputFolder(options.out, &error)) return Fail(error, ExitBadInput);
    if (!options.trace.empty() && !CheckOutputFolder(std::filesystem::path(options.trace).parent_path().string().empty()
                                                         ? "."
                                                         : std::filesystem::path(options.trace).parent_path().string(),
                                                     &error))
        return Fail("--trace " + options.trace + ": its folder cannot be written to", ExitBadInput);
    if (!options.trace.empty() && std::filesystem::is_directory(options.trace, ec))
        return Fail("--trace " + options.trace + ": a folder, not a file", ExitBadInput);

    std::unique_ptr<InteractiveWindow> window;
    if (options.interactive) {
        window = InteractiveWindow::Open(options, &error);
        if (!window) {
            Fail(error, ExitBadInput);
            std::fputs(
                "The scripted mode needs no display, for example:\n  qtp-home --keys \"down@0 action@500 "
                "right@3000\"\n",
                stderr);
            return ExitBadInput;
        }
    }

    if (!world.Place(options, &error)) return Fail(error, ExitBadInput);
    if (world.isPrivate()) stopRequest.privateWorld = world.directory();
    OnStopRequest(Stop);
    if (!options.emulatedTime && !SetClockSpeed(options.speed, &error)) return Fail("--speed: " + error, ExitBadInput);
    if (!CheckLayout(options.layout, &error)) return Fail(error, ExitBadInput);
    if (!world.Make(options, &error)) return Fail(error, ExitBadInput);
    // Emulated time lives in the world's desktop, once that is known to be
    // this run's own.
    if (options.emulatedTime && !UseEmulatedTime(&error)) return Fail(error, ExitBadInput);
    std::vector<std::string> installed;
    if (!options.install.empty()) {
        if (!Install(installation, world.directory(), &installed, &error))
            return Fail("--install " + options.install + ": " + error, ExitBadInput);
        if (installation.layout >= 0) options.layout = installed[installation.layout];
        if (RunsInstalledModule()) options.module = installed[installation.module];
        if (!CheckLayout(options.layout, &error)) return Fail(error, ExitBadInput);
    }
    // The trace may go into the output folder; its old frames go only once
    // the trace is open.
    std::filesystem::create_directories(options.out, ec);
    Trace trace;
    if (!options.trace.empty() && !trace.OpenJson(options.trace, &error)) return Fail(error, ExitBadInput);
    if (!PrepareOutputFolder(options.out, &error)) return Fail(error, ExitBadInput);
    trace.Add("world", (world.isPrivate() ? "private, removed at the end: " : "kept in --state: ") + world.directory(),
              {Text("directory", world.directory()), Text("private", world.isPrivate() ? "yes" : "no")});

    if (!options.install.empty()) {
        const cabinet::Package& package = installation.package;
        trace.Add("install",
                  options.install + ": \"" + Printable(package.appName) + "\" of " + Printable(package.provider) +
                      ", " + std::to_string(installed.size()) + " files into " + DeviceFolder(world.directory()) +
                      ", " + std::to_string(package.registry.size()) + " registry values; the layout " + options.layout,
                  {Text("cabinet", options.install), Text("device", DeviceFolder(world.directory())),
                   Number("files", static_cast<long long>(installed.size())),
                   Number("registry", static_cast<long long>(package.registry.size())),
                   Text("layout", options.layout)});
        if (!RunsInstalledModule())
            trace.Add("install",
                      "the cabinet's x86 CE DLL does not run on this system: the same module's build for it, " +
                          options.module + ", is loaded in its place",
                      {Text("module", options.module)});
    }
    PngFolder frames(options.out, SheetHeader(options), options.zoom);
    FrameSink& sink = window ? static_cast<FrameSink&>(*window) : static_cast<FrameSink&>(frames);
    bool scripted = !options.interactive && !options.checkPersistence;
    HostRun run(options, world.files(), trace, sink, scripted ? &*keys : nullptr);
    HANDLE host = CreateThread(nullptr, 0, HostThread, &run, CREATE_SUSPENDED, nullptr);
    if (!host) return Fail("cannot start the host thread", ExitBadInput);
    run.self = host;
    ResumeThread(host);
    while (run.phase == HostRun::Starting && WaitForSingleObject(host, 10) != WAIT_OBJECT_0) {
    }
    if (run.phase == HostRun::Running) {
        stopRequest.window = run.home.window();
        // A request that came while the host was starting.
        if (stopRequest.status) PostUntilTaken(run.home.window(), WM_HOME_QUIT, 0, 0, host);
        if (window) window->Run(run.home.window(), host);
    }
    while (WaitForSingleObject(host, 100) != WAIT_OBJECT_0)
        if (stopRequest.status && GetTickCount() - stopRequest.at > kStopBound) EndAtOnce();
    stopRequest.hostEnded = true;
    // The script's thread waits on the host thread's handle until it ends.
    if (run.driver) {
        WaitForSingleObject(run.driver, INFINITE);
        CloseHandle(run.driver);
    }
    CloseHandle(host);
    if (run.phase == HostRun::Failed) return Fail(run.error, run.status);
    if (stopRequest.status) {
        std::fprintf(stderr, "qtp-home: stopped by %s: closed %d %s%s\n", stopRequest.name.c_str(),
                     run.home.closedPlayers(), run.home.closedPlayers() == 1 ? "player" : "players",
                     world.isPrivate() ? (", removed the private world " + world.directory()).c_str()
                                       : (", the state is kept in " + world.directory()).c_str());
        trace.CloseJson(&error);
        return stopRequest.status;
    }

    int status = run.status;
    if (!options.interactive) {
        if (!frames.Finish(&error)) return Fail(error, ExitBadInput);
        const std::vector<std::string>& pages = frames.sheetPages();
        std::string more = pages.size() > 1
                               ? " and " + std::to_string(pages.size() - 1) + " more pages (contact-sheet-2.png ...)"
                               : "";
        std::string animation = frames.animation().empty() ? "" : ", animation: " + frames.animation();
        std::printf("\n%d frames in %s (frame-001.png ...), contact sheet: %s%s%s\n", frames.frameCount(),
                    options.out.c_str(), pages.front().c_str(), more.c_str(), animation.c_str());
        if (!frames.animationNote().empty()) std::printf("animation: %s\n", frames.animationNote().c_str());
    }
    if (options.checkPersistence)
        std::printf("\npersistence check: %s\n",
                    run.status == ExitDone
                        ? "every restored row paints as its row"
                        : ("differences found (see the trace and the pictures in " + options.out + ")").c_str());
    if (!trace.CloseJson(&error)) return Fail(error, ExitBadInput);
    return status;
}
