// The windows and window classes of this process.
#pragma once

#include <windows.h>

#include "user/desktop_folder.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ce::user {

struct WindowClass {
    ATOM atom;
    std::u16string name;
    WNDPROC proc;
};

// A class by name (without regard to case) or by atom (MAKEINTATOM).
std::optional<WindowClass> FindClass(LPCWSTR nameOrAtom);
// Answers 0 with the last error set when the name is taken.
ATOM AddClass(const std::u16string& name, WNDPROC proc);

struct Window {
    std::uint32_t hwnd = 0;
    DWORD threadId = 0;
    WNDPROC proc = nullptr;
    std::u16string className;
    bool topLevel = true;
    // The owner thread's running lock slot (running_threads.h).
    int lockSlot = -1;
    // When it was made (WindowEntry::created).
    std::uint64_t created = 0;
    // Changed by the owner thread only, read by any under the table's lock.
    std::u16string title;
    bool ready = false;
    // Set by the owner thread while DestroyWindow runs.
    bool destroying = false;
};

class WindowTable {
public:
    static WindowTable& Get();

    void Insert(std::shared_ptr<Window> window);
    std::shared_ptr<Window> Find(std::uint32_t hwnd);
    // Takes the window out; answers whether it was in.
    bool Remove(std::uint32_t hwnd);
    std::vector<std::shared_ptr<Window>> TakeThreadWindows(DWORD threadId);
    std::vector<std::shared_ptr<Window>> TakeAll();

    std::u16string Title(const Window& window);
    // Sets the title and republishes the window's entry.
    bool SetTitle(Window& window, const std::u16string& title);
    // Marks the window found by FindWindowW and republishes its entry.
    bool MarkReady(Window& window);

private:
    bool Publish(const Window& window);

    std::mutex mutex_;
    std::unordered_map<std::uint32_t, std::shared_ptr<Window>> windows_;
};

// A window of this process, or the entry of a window of another one that ran
// a moment ago; neither (with ERROR_INVALID_WINDOW_HANDLE) for a window that
// does not exist. Without current, another process's entry may be one that
// has just gone: for a caller that is about to reach that process anyway,
// and finds out then.
// A creation stamp for a new window: the machine's monotonic clock in
// nanoseconds, later than every earlier stamp of this process.
std::uint64_t NewCreationStamp();

// The entry that stands for the window on the desktop.
WindowEntry EntryOf(const Window& window);

struct ResolvedWindow {
    std::shared_ptr<Window> local;
    std::optional<WindowEntry> remote;

    bool Exists() const { return local || remote; }
};
ResolvedWindow ResolveWindow(HWND hwnd, bool current = true);

} // namespace ce::user
