// The end of a run: the player closed, the rows' settings saved into the
// cache, the rows released, and what the host thread made given back.
#include "host/home/home_screen.h"

#include "contract/player_commands.h"
#include "host/home/home_screen_parts.h"
#include "host/home/host_system.h"
#include "host/home/messages.h"
#include "host/home/row_cache.h"

#include <chrono>
#include <thread>

namespace home {

HomeScreen::~HomeScreen() { Shutdown(); }

void HomeScreen::Shutdown() {
    if (playerLog_) playerLog_->Stop();
    playerLog_.reset();
    ReleaseRows();
    if (window_) {
        // Whatever is still queued goes with the window.
        MSG message;
        while (PeekMessageW(&message, window_, WM_APP, WM_HOME_LAST, PM_REMOVE)) {
            if (message.message == WM_HOME_INVALIDATE) delete reinterpret_cast<Invalidation*>(message.lParam);
            if (message.message == WM_HOME_PLAYER_LINE) delete reinterpret_cast<std::string*>(message.lParam);
            if (message.message == WM_HOME_SCREENSHOT) delete reinterpret_cast<Surface*>(message.lParam);
        }
        DestroyWindow(window_);
        window_ = NULL;
    }
    screen_.reset();
    status_.reset();
    if (comInitialised_) CoUninitialize();
    comInitialised_ = false;
}

// Every player is closed that this run started or found: one that comes up
// after the first look (started just before the end, on a fast clock) too.
// The looks go on while a process that this one started is still running
// (a player starting, or a second one about to end), within a bound; a
// player that does not close when asked, and any process of this run's
// still running at the bound, is ended.
void HomeScreen::ClosePlayer() {
    using Clock = std::chrono::steady_clock;
    const auto kAskedBound = std::chrono::seconds(5);
    const auto kLookBound = std::chrono::seconds(15);
    const auto kLookEvery = std::chrono::milliseconds(10);
    int closed = 0, ended = 0;
    for (auto deadline = Clock::now() + kLookBound;;) {
        HWND player = FindWindowW(NULL, PLAYER_WINDOW_TITLE);
        if (!player) {
            std::vector<DWORD> children = ChildProcesses();
            if (children.empty()) break;
            if (Clock::now() < deadline) {
                std::this_thread::sleep_for(kLookEvery);
                continue;
            }
            for (DWORD child : children) {
                trace_.Warn("process " + std::to_string(child) +
                            " that this run started is still running; it is ended");
                ended += EndProcess(child) ? 1 : 0;
            }
            break;
        }
        DWORD process = 0;
        GetWindowThreadProcessId(player, &process);
        // A full queue refuses the post for a while; the player's own
        // termination does not depend on it, so it is asked again.
        auto asked = Clock::now() + kAskedBound;
        bool posted = false;
        while (IsWindow(player) && Clock::now() < asked) {
            if (!posted) posted = PostMessageW(player, WM_CLOSE, 0, 0) != FALSE;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (IsWindow(player)) {
            trace_.Warn("the player (process " + std::to_string(process) +
                        ") did not close within five seconds; it is ended");
            if (EndProcess(process)) ++ended;
            for (auto gone = Clock::now() + kAskedBound; IsWindow(player) && Clock::now() < gone;)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (IsWindow(player)) break; // not ours to end: it was warned about
        } else {
            ++closed;
        }
    }
    if (closed + ended > 0)
        trace_.Add("players",
                   "closed " + std::to_string(closed) + (closed == 1 ? " player" : " players") +
                       (ended ? ", ended " + std::to_string(ended) : std::string()),
                   {Number("closed", closed), Number("ended", ended)});
    closedPlayers_ = closed + ended;
    if (playerLog_) playerLog_->Stop();
    // What is still queued: the player's last lines, late repaint requests.
    MSG message;
    while (PeekMessageW(&message, window_, 0, 0, PM_REMOVE)) {
        if (message.message >= WM_APP) Handle(message);
    }
}

void HomeScreen::SaveCache() {
    std::vector<CachedRow> cache;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (!rows_[i].plugin) continue;
        CachedRow saved;
        saved.row = static_cast<DWORD>(i + 1);
        saved.clsid = rows_[i].entry->clsid;
        HRESULT hr = SaveRow(rows_[i].plugin, &saved.bytes);
        trace_.Add("call",
                   "IPersistStream::Save on " + RowName(i) + " -> " + HResultText(hr) + ", " +
                       std::to_string(saved.bytes.size()) + " bytes",
                   {Number("row", static_cast<long long>(i + 1)), Text("call", "IPersistStream::Save"),
                    Text("result", HResultText(hr)), Number("bytes", static_cast<long long>(saved.bytes.size()))});
        if (SUCCEEDED(hr)) cache.push_back(std::move(saved));
    }
    std::string error;
    if (WriteRowCache(files_.cache, cache, &error))
        trace_.Add("cache", "saved " + std::to_string(cache.size()) + " rows into " + files_.cache,
                   {Text("file", files_.cache)});
    else
        trace_.Warn(error);
}

void HomeScreen::ReleaseRows() {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        if (row.plugin) {
            HRESULT hr = row.plugin->SetSite(nullptr);
            ULONG left = row.plugin->Release();
            trace_.Add("call",
                       "SetSite(NULL) on " + RowName(i) + " -> " + HResultText(hr) + "; Release -> " +
                           std::to_string(left),
                       {Number("row", static_cast<long long>(i + 1)), Text("call", "Release"), Number("left", left)});
            row.plugin = nullptr;
        }
        if (row.site) row.site->Release();
        row.site = nullptr;
    }
}

void HomeScreen::Finish() {
    done_ = true;
    moduleCalls_.Flush();
    if (commands_ > 0 && !FindWindowW(NULL, PLAYER_WINDOW_TITLE)) {
        trace_.Error("the rows were given " + std::to_string(commands_) + (commands_ == 1 ? " command" : " commands") +
                     " for the player, and the run ends with no player");
        runStatus_ = ExitRunFailed;
    }
    ClosePlayer();
    SaveCache();
    ReleaseRows();
    moduleCalls_.Flush();
}

} // namespace home
