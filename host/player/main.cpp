// qtp-player: the stand-in media player. See options.h for its command line
// and player.h for what it reports.
#include <windows.h>

#include "contract/player_commands.h"
#include "options.h"
#include "player.h"
#include "player_window.h"
#include "registration.h"
#include "report.h"
#include "single_instance.h"
#include "system.h"

#include <cstdio>
#include <cstdlib>

using namespace qtp_player;

namespace {

// Returns the code it is given, so a caller can report and leave in one statement. Here 2 stands
// for unusable options, folder or log, and 1 for an operation that failed.
int Fail(const std::string& message, int code) {
    std::fprintf(stderr, "qtp-player: %s\n", message.c_str());
    return code;
}

// The mapping stores the run options as well as the program path, so a later launch by shell name
// starts with the same log, quiet setting and folder.
int Register(const Options& options) {
    const std::string program = ProgramPath();
    if (program.empty()) return Fail("cannot find this program's own path", 1);
    std::string error;
    if (!RegisterShellNames(program, RunArguments(options), &error)) return Fail(error, 1);
    std::printf("registered :QTPLAYER and :QTPLAYER3 -> %s\n", program.c_str());
    return 0;
}

int Unregister() {
    std::string error;
    if (!UnregisterShellNames(&error)) return Fail(error, 1);
    std::printf("unregistered :QTPLAYER and :QTPLAYER3\n");
    return 0;
}

// What the row sends for each command, posted to the player's window: the
// command once (the row's second copy of "previous" is the menu's).
int Send(const Options& options) {
    // The player is found by its window title alone, so the title must stay the same here and in
    // CreatePlayerWindow.
    HWND player = FindWindowW(NULL, PLAYER_WINDOW_TITLE);
    if (!player) return Fail("no player is running on this desktop", 1);
    BOOL posted = FALSE;
    switch (options.command) {
    case Options::Command::PlayPause: posted = PostMessageW(player, WM_COMMAND, PlayerCommandPlayPause, 0); break;
    case Options::Command::Next: posted = PostMessageW(player, WM_COMMAND, PlayerCommandNextTrack, 0); break;
    case Options::Command::Previous: posted = PostMessageW(player, WM_COMMAND, PlayerCommandPreviousTrack, 0); break;
    case Options::Command::Close: posted = PostMessageW(player, WM_CLOSE, 0, 0); break;
    }
    // A successful post says only that the message was queued, not that the player has acted on
    // it.
    if (!posted)
        return Fail("the player's window did not take " + options.commandName + " (error " +
                        std::to_string(GetLastError()) + ")",
                    1);
    std::printf("%s posted to the player\n", options.commandName.c_str());
    return 0;
}

int Run(const Options& options) {
    PrepareTermination();

    std::string error;
    std::optional<Playlist> playlist = Playlist::Demo();
    // The demo list stays unless a folder was named. A folder that gives no playlist ends the run
    // instead of falling back to the demo.
    if (!options.folder.empty() && !(playlist = Playlist::FromFolder(options.folder, &error))) return Fail(error, 2);
    Report report(options.quiet);
    if (!options.log.empty() && !report.OpenLog(options.log, &error)) return Fail(error, 2);

    SingleInstance instance;
    // Two outcomes are told apart by the error text. With a text, the claim itself failed and the
    // code is 1. Without one, either the claim is already held or a window with the player's title
    // exists; that counts as a player already running and ends with code 0.
    if (!instance.Acquire(&error) || FindWindowW(NULL, PLAYER_WINDOW_TITLE)) {
        if (!error.empty()) return Fail(error, 1);
        return Fail("a player is already running on this desktop", 0);
    }

    Player player(std::move(*playlist));
    HWND window = CreatePlayerWindow(player, report);
    if (!window) return Fail("cannot create the window (error " + std::to_string(GetLastError()) + ")", 1);
    // The window exists before this line is reported, so whoever waits for "started" can already
    // find it; commands posted before the loop begins wait in the queue.
    report.Line(player.Started());
    CloseOnTermination(window);
    if (options.quiet) LetGoOfOutput();

    MSG message;
    // GetMessageW answers 0 for WM_QUIT and -1 for an error, so the comparison must be with > 0; a
    // plain truth test would keep looping on -1.
    while (GetMessageW(&message, NULL, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    instance.Release();
    // For WM_QUIT this is the code given to PostQuitMessage, which the window procedure sets to 0.
    return static_cast<int>(message.wParam);
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    std::optional<Options> options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &error);
    if (!options) {
        std::fprintf(stderr, "qtp-player: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    // Only Run leaves the switch; every other action finishes without creating a window.
    switch (options->action) {
    case Options::Action::Help: std::fputs(kUsage, stdout); return 0;
    case Options::Action::Register: return Register(*options);
    case Options::Action::Unregister: return Unregister();
    case Options::Action::Send: return Send(*options);
    case Options::Action::Run: break;
    }
    return Run(*options);
}
