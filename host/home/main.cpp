// qtp-home: the home-screen emulator. See options.cpp for its command line.
#include "host/home/frames.h"
#include "host/home/home_screen.h"
#include "host/home/host_system.h"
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

int Fail(const std::string& message, int status) {
    std::fprintf(stderr, "qtp-home: %s\n", message.c_str());
    return status;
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
    if (run->status == ExitDone && run->script && !(run->driver = CreateThread(nullptr, 0, DriverThread, run, 0, nullptr))) {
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
        HomeScreen::PostKey(window, key.kind, scheme);
    }
    PostMessageW(window, WM_HOME_END, 0, 0);
    if (WaitForSingleObject(run->self, kGrace) != WAIT_OBJECT_0) PostMessageW(window, WM_HOME_QUIT, 0, 0);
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
    bool Create(const Options& options, std::string* error) {
        if (options.state.empty()) {
            if (!MakePrivateDirectory(&directory_, error)) return false;
            private_ = directory_;
        } else {
            directory_ = std::filesystem::absolute(options.state).string();
            std::error_code ec;
            std::filesystem::create_directories(directory_, ec);
            if (!std::filesystem::is_directory(directory_, ec)) {
                *error = "--state " + options.state + ": not a folder, and one cannot be made there";
                return false;
            }
        }
        files_.cache = directory_ + "/row-cache.bin";
        files_.playerLog = directory_ + "/player.log";
        return UseWorld(directory_, options.device, error);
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
    std::string error;
    std::optional<Options> parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!parsed) return Fail(error + " (qtp-home --help lists the options)", ExitBadInput);
    const Options& options = *parsed;
    if (options.help) {
        std::fputs(kUsage, stdout);
        return ExitDone;
    }
    std::vector<std::string> schemeNames;
    for (const SchemeChoice& scheme : options.schemes) schemeNames.push_back(scheme.name);
    std::optional<std::vector<ScriptedKey>> keys = ParseKeyScript(options.keys, schemeNames, &error);
    if (!keys) return Fail("--keys: " + error, ExitBadInput);

    std::unique_ptr<InteractiveWindow> window;
    if (options.interactive) {
        window = InteractiveWindow::Open(options, &error);
        if (!window)
            return Fail(error + "\nThe scripted mode needs no display, for example:\n  qtp-home --keys \"down@0 action@500 right@3000\"",
                        ExitBadInput);
    }

    World world;
    if (!world.Create(options, &error)) return Fail(error, ExitBadInput);
    if (options.emulatedTime ? !UseEmulatedTime(&error) : !SetClockSpeed(options.speed, &error))
        return Fail("--speed: " + error, ExitBadInput);
    if (!CheckLayout(options.layout, &error)) return Fail(error, ExitBadInput);
    if (!PrepareOutputFolder(options.out, &error)) return Fail(error, ExitBadInput);
    Trace trace;
    if (!options.trace.empty() && !trace.OpenJson(options.trace, &error)) return Fail(error, ExitBadInput);
    trace.Add("world", (world.isPrivate() ? "private, removed at the end: " : "kept in --state: ") + world.directory(),
              {Text("directory", world.directory()), Text("private", world.isPrivate() ? "yes" : "no")});

    PngFolder frames(options.out, !options.interactive);
    FrameSink& sink = window ? static_cast<FrameSink&>(*window) : static_cast<FrameSink&>(frames);
    bool scripted = !options.interactive && !options.checkPersistence;
    HostRun run(options, world.files(), trace, sink, scripted ? &*keys : nullptr);
    HANDLE host = CreateThread(nullptr, 0, HostThread, &run, CREATE_SUSPENDED, nullptr);
    if (!host) return Fail("cannot start the host thread", ExitBadInput);
    run.self = host;
    ResumeThread(host);
    if (window) {
        while (run.phase == HostRun::Starting && WaitForSingleObject(host, 10) != WAIT_OBJECT_0) {
        }
        if (run.phase == HostRun::Running) window->Run(run.home.window(), host);
    }
    WaitForSingleObject(host, INFINITE);
    // The script's thread waits on the host thread's handle until it ends.
    if (run.driver) {
        WaitForSingleObject(run.driver, INFINITE);
        CloseHandle(run.driver);
    }
    CloseHandle(host);
    if (run.phase == HostRun::Failed) return Fail(run.error, run.status);

    if (!options.interactive && !options.checkPersistence) {
        std::string sheet;
        if (frames.WriteContactSheet(&sheet, &error)) {
            std::printf("\n%d frames in %s (frame-001.png ...), contact sheet: %s\n", frames.frameCount(),
                        options.out.c_str(), sheet.c_str());
        } else {
            return Fail(error, ExitBadInput);
        }
    }
    if (options.checkPersistence)
        std::printf("\npersistence check: %s\n",
                    run.status == ExitDone ? "every restored row paints as its row"
                                           : ("differences found (see the trace and the pictures in " + options.out + ")").c_str());
    return run.status;
}
