// The emulated home screen, on its own host thread: it registers the
// module, reads the layout, creates and sites the plug-in rows (from the
// layout or from their settings cache), takes keys, paints the whole screen
// on every repaint request, follows the player, and at the end saves the
// rows' settings and closes the player.
#pragma once

#include "host/home/frame_sink.h"
#include "host/home/key_script.h"
#include "host/home/layout.h"
#include "host/home/module_calls.h"
#include "host/home/options.h"
#include "host/home/phone_clock.h"
#include "host/home/phone_frame.h"
#include "host/home/player_log.h"
#include "host/home/row_site.h"
#include "host/home/scheme_colors.h"
#include "host/home/trace.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace home {

struct WorldFiles {
    std::string cache;     // the rows' settings cache
    std::string playerLog; // where the player writes what it receives
};

// Exit statuses of the program.
enum ExitStatus {
    ExitDone = 0,
    ExitDifference = 1,
    ExitBadInput = 2,
    // The run went wrong: the player did not come for the rows' commands,
    // or a repaint that a row owed never came.
    ExitRunFailed = 1,
};

class HomeScreen {
public:
    HomeScreen(const Options& options, const WorldFiles& files, Trace& trace, FrameSink& sink);
    ~HomeScreen();
    HomeScreen(const HomeScreen&) = delete;
    HomeScreen& operator=(const HomeScreen&) = delete;

    // On the host thread. Answers ExitDone, or the exit status of the
    // failure with `error` set.
    int Start(std::string* error);
    // --check-persistence: ExitDone when every row's restored copy paints
    // as the row does, else ExitDifference.
    int CheckPersistence();
    // Handles messages until the script has ended and every repaint that
    // the rows owe has come, or WM_HOME_QUIT.
    // ExitDone, or ExitRunFailed when the run ended with repaints that the
    // rows owed.
    int Run();
    // Closes the player, saves the rows' settings, releases the rows.
    void Finish();
    // After Finish: ExitDone, or ExitRunFailed when the run went wrong (the
    // error is in the trace).
    int RunStatus() const { return runStatus_; }
    // Releases what the host thread made (rows, window, COM); on the host
    // thread, also after a failed Start.
    void Shutdown();

    // For front ends on other threads: the window to post to, valid once
    // Start has succeeded.
    HWND window() const { return window_; }
    // How many players the end of the run closed or ended.
    int closedPlayers() const { return closedPlayers_; }
    // Keys for the front end to post.
    static bool PostKey(HWND window, KeyKind kind, int scheme);

private:
    struct Row {
        const LayoutRow* entry = nullptr; // the row in the layout
        IRowPlugin* plugin = nullptr;     // null for a row of the host's, or one that could not be created
        RowSite* site = nullptr;
        LONG height = 20;
        bool selectable = true;
        bool empty = false;    // a plug-in row whose class could not be created
        bool restored = false; // loaded from the settings cache after InitFromLayout
    };
    // A scheme file as last read: its colours, or why it could not be read.
    struct ReadScheme {
        SchemeColors colours;
        bool loaded = false;
        std::string why;
    };
    // An event that frames are painted for, and its time in the trace.
    struct Cause {
        std::string name;
        DWORD at;
    };

    bool CreateWindowOfHost();
    bool SetUpPlayer(std::string* error);
    void ReadSchemes();
    bool UseScheme(std::size_t index);
    void CreateRows();
    void BootOnce();
    void Reload();
    void CreatePluginRow(std::size_t index, Row* row, const std::vector<struct CachedRow>& cache);
    void Handle(const MSG& message);
    void HandleKey(KeyKind kind, int scheme);
    void HandleInvalidation(const struct Invalidation& call);
    void HandlePlayerLine(const std::string& line);
    void SendToRow(std::size_t index, HostEvent& event, LONG cause);
    void CheckPlayerCame(std::size_t index, const HostEvent& event, const ModuleCallTally& calls, HWND player);
    void MoveSelection(int step, DWORD at);
    // Paints and writes a frame: every row, or only those listed (the
    // background under each, then the row), the rest of the screen being as
    // the last frame left it.
    void Paint(const std::string& cause, DWORD at, const std::vector<std::size_t>* changed = nullptr);
    void PaintFrameParts();
    void PaintRows(Surface& into, const std::vector<std::size_t>* changed);
    void PaintRow(Surface& into, std::size_t index, const RECT& bounds);
    std::string RowText(const LayoutRow& entry) const;
    CivilTime PhoneTime() const;
    void NoteKeptColours(const SchemeColors& before, const std::string& beforeName);
    void PaintStatus();
    void CheckEnd();
    void ClosePlayer();
    void SaveCache();
    void ReleaseRows();
    LONG NewCause(const std::string& name, DWORD at);
    std::string RowName(std::size_t index) const;

    const Options& options_;
    WorldFiles files_;
    Trace& trace_;
    FrameSink& sink_;
    ModuleCalls moduleCalls_{trace_};
    HWND window_ = NULL;
    DWORD hostThread_ = 0;
    Layout layout_;
    std::vector<Row> rows_;
    int selected_ = -1;
    std::size_t scheme_ = 0;
    std::vector<ReadScheme> schemes_; // one for each of options_.schemes
    SchemeColors colours_;            // those of the scheme in force
    std::unique_ptr<Surface> screen_;
    std::unique_ptr<Surface> status_;
    std::unique_ptr<PlayerLog> playerLog_;
    std::string playerState_ = "player not started";
    std::vector<Cause> causes_;
    std::unique_ptr<PhoneFrame> frame_;
    CivilTime clockStart_;
    std::string shownClock_; // the time of day in the status bar, empty before its first paint
    bool softKeysShown_ = false;
    // Every paint repaints every row (QTP_HOME_REPAINT=full), to compare.
    const bool repaintAll_;
    bool reloading_ = false; // rows are made anew from a reloaded layout
    int boot_ = 1;
    int frames_ = 0;
    // A command's reset thread asks for one more repaint: those not come yet.
    struct OwedRepaint {
        std::size_t row;
        std::string request; // the key that sent the command
        DWORD at;
    };
    std::vector<OwedRepaint> owed_;
    std::vector<DWORD> otherThreads_; // the rows' threads that asked for repaints, in order
    int commands_ = 0;                // Action, Left and Right keys that went to a plug-in row
    int runStatus_ = 0;
    bool ending_ = false;
    bool done_ = false;
    int closedPlayers_ = 0;
    bool comInitialised_ = false;
};

} // namespace home
