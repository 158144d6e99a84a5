// The end of a run: the player closed, the rows' settings saved into the
// cache, the rows released, and what the host thread made given back.
#include "host/home/home_screen.h"

#include "host/home/home_screen_parts.h"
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
        while (PeekMessageW(&message, window_, WM_APP, WM_HOME_SCREENSHOT, PM_REMOVE)) {
            if (message.message == WM_HOME_INVALIDATE) delete reinterpret_cast<Invalidation*>(message.lParam);
            if (message.message == WM_HOME_PLAYER_LINE) delete reinterpret_cast<std::string*>(message.lParam);
        }
        DestroyWindow(window_);
        window_ = NULL;
    }
    screen_.reset();
    status_.reset();
    if (comInitialised_) CoUninitialize();
    comInitialised_ = false;
}


void HomeScreen::ClosePlayer() {
    HWND player = FindWindowW(NULL, kPlayerTitle);
    if (player) {
        PostMessageW(player, WM_CLOSE, 0, 0);
        // Five seconds: emulated ones pass only while the player waits, and
        // so come at once when it does not close; at --speed, real ones.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        DWORD begun = GetTickCount();
        auto waiting = [&] {
            return options_.emulatedTime ? GetTickCount() - begun < 5000 : std::chrono::steady_clock::now() < deadline;
        };
        // The first look after a wait: the player, running now, has closed
        // by then on emulated time, however fast it was.
        do
            Sleep(5);
        while (FindWindowW(NULL, kPlayerTitle) && waiting());
        if (FindWindowW(NULL, kPlayerTitle)) trace_.Warn("the player did not close within five seconds");
    }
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
        trace_.Add("call", "IPersistStream::Save on " + RowName(i) + " -> " + HResultText(hr) + ", " +
                               std::to_string(saved.bytes.size()) + " bytes",
                   {Number("row", static_cast<long long>(i + 1)), Text("call", "IPersistStream::Save"),
                    Text("result", HResultText(hr)), Number("bytes", static_cast<long long>(saved.bytes.size()))});
        if (SUCCEEDED(hr)) cache.push_back(std::move(saved));
    }
    std::string error;
    if (WriteRowCache(files_.cache, cache, &error))
        trace_.Add("cache", "saved " + std::to_string(cache.size()) + " rows into " + files_.cache, {Text("file", files_.cache)});
    else
        trace_.Warn(error);
}

void HomeScreen::ReleaseRows() {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        if (row.plugin) {
            HRESULT hr = row.plugin->SetSite(nullptr);
            ULONG left = row.plugin->Release();
            trace_.Add("call", "SetSite(NULL) on " + RowName(i) + " -> " + HResultText(hr) + "; Release -> " + std::to_string(left),
                       {Number("row", static_cast<long long>(i + 1)), Text("call", "Release"), Number("left", left)});
            row.plugin = nullptr;
        }
        if (row.site) row.site->Release();
        row.site = nullptr;
    }
}

void HomeScreen::Finish() {
    done_ = true;
    ClosePlayer();
    SaveCache();
    ReleaseRows();
}

} // namespace home
