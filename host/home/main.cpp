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
    HostRun(const Options& options, const WorldFiles& files, Trace& trace, FrameSink& sink)
        : home(options, files, trace, sink), checkPersistence(options.checkPersistence) {}
    HomeScreen home;
    bool checkPersistence;
    enum Phase { Starting, Running, Failed, Ended };
    std::atomic<int> phase{Starting};
    int status = ExitDone;
    std::string error;
};

DWORD WINAPI HostThread(LPVOID parameter) {
    HostRun* run = static_cast<HostRun*>(parameter);
    run->status = run->home.Start(&run->error);
    if (run->status != ExitDone) {
        run->home.Shutdown();
        run->phase = HostRun::Failed;
        return 0;
    }
    run->phase = HostRun::Running;
    if (run->checkPersistence)
        run->status = run->home.CheckPersistence();
    else
        run->home.Run();
    run->home.Finish();
    run->home.Shutdown();
    run->phase = HostRun::Ended;
    return 0;
}

void DriveScript(const std::vector<ScriptedKey>& keys, const Options& options, HWND window, const Trace& trace,
                 HANDLE host) {
    for (const ScriptedKey& key : keys) {
        for (DWORD now = trace.Now(); now < key.at; now = trace.Now())
            if (WaitForSingleObject(host, key.at - now) == WAIT_OBJECT_0) return;
        int scheme = -1;
        for (std::size_t i = 0; i < options.schemes.size(); ++i)
            if (options.schemes[i].name == key.scheme) scheme = static_cast<int>(i);
        HomeScreen::PostKey(window, key.kind, scheme);
    }
    PostMessageW(window, WM_HOME_END, 0, 0);
    if (WaitForSingleObject(host, kGrace) != WAIT_OBJECT_0) PostMessageW(window, WM_HOME_QUIT, 0, 0);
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
    if (!SetClockSpeed(options.speed, &error)) return Fail("--speed: " + error, ExitBadInput);
    if (!CheckLayout(options.layout, &error)) return Fail(error, ExitBadInput);
    if (!PrepareOutputFolder(options.out, &error)) return Fail(error, ExitBadInput);
    Trace trace;
    if (!options.trace.empty() && !trace.OpenJson(options.trace, &error)) return Fail(error, ExitBadInput);
    trace.Add("world", (world.isPrivate() ? "private, removed at the end: " : "kept in --state: ") + world.directory(),
              {Text("directory", world.directory()), Text("private", world.isPrivate() ? "yes" : "no")});

    PngFolder frames(options.out, SheetHeader(options), options.zoom);
    FrameSink& sink = window ? static_cast<FrameSink&>(*window) : static_cast<FrameSink&>(frames);
    HostRun run(options, world.files(), trace, sink);
    HANDLE host = CreateThread(nullptr, 0, HostThread, &run, 0, nullptr);
    if (!host) return Fail("cannot start the host thread", ExitBadInput);
    while (run.phase == HostRun::Starting && WaitForSingleObject(host, 10) != WAIT_OBJECT_0) {
    }
    if (run.phase == HostRun::Running) {
        if (window)
            window->Run(run.home.window(), host);
        else if (!options.checkPersistence)
            DriveScript(*keys, options, run.home.window(), trace, host);
    }
    WaitForSingleObject(host, INFINITE);
    CloseHandle(host);
    if (run.phase == HostRun::Failed) return Fail(run.error, run.status);

    if (!options.interactive) {
        if (!frames.Finish(&error)) return Fail(error, ExitBadInput);
        const std::vector<std::string>& pages = frames.sheetPages();
        std::string more = pages.size() > 1 ? " and " + std::to_string(pages.size() - 1) + " more pages (contact-sheet-2.png ...)" : "";
        std::string animation = frames.animation().empty() ? "" : ", animation: " + frames.animation();
        std::printf("\n%d frames in %s (frame-001.png ...), contact sheet: %s%s%s\n", frames.frameCount(), options.out.c_str(),
                    pages.front().c_str(), more.c_str(), animation.c_str());
        if (!frames.animationNote().empty()) std::printf("animation: %s\n", frames.animationNote().c_str());
    }
    if (options.checkPersistence)
        std::printf("\npersistence check: %s\n",
                    run.status == ExitDone ? "every restored row paints as its row"
                                           : ("differences found (see the trace and the pictures in " + options.out + ")").c_str());
    return run.status;
}
