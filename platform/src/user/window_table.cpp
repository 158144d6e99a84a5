/*
 * Holds this process's window classes and windows in two tables, each behind its own mutex, and
 * ties the windows to the desktop entries that other processes look up. A change of title or
 * readiness is made under the window table's lock and then published as a fresh entry through the
 * desktop folder. Lookups by handle try the local table first and the desktop listing second. Both
 * tables are allocated once and not freed, so they outlast static destruction.
 */
#include "user/window_table.h"

#include "user/desktop_listing.h"

#include <atomic>
#include <ctime>

namespace ce::user {

namespace {

struct ClassTable {
    std::mutex mutex;
    std::vector<WindowClass> classes;
};

ClassTable& Classes() {
    static ClassTable* table = new ClassTable;
    return *table;
}

bool SameName(const std::u16string& a, LPCWSTR b) { return lstrcmpiW(a.c_str(), b) == 0; }

// Class atoms, as on the device, start at 0xC000.
constexpr ATOM kFirstAtom = 0xC000;

} // namespace

// Returns a copy, so the result stays usable after the table's lock is released. A null name finds
// nothing and leaves the last error alone.
std::optional<WindowClass> FindClass(LPCWSTR nameOrAtom) {
    if (!nameOrAtom) return std::nullopt;
    ClassTable& table = Classes();
    std::lock_guard<std::mutex> hold(table.mutex);
    bool byAtom = IS_INTRESOURCE(nameOrAtom);
    for (const WindowClass& c : table.classes) {
        if (byAtom ? c.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(nameOrAtom))
                   : SameName(c.name, nameOrAtom))
            return c;
    }
    return std::nullopt;
}

ATOM AddClass(const std::u16string& name, WNDPROC proc) {
    ClassTable& table = Classes();
    std::lock_guard<std::mutex> hold(table.mutex);
    for (const WindowClass& c : table.classes) {
        if (SameName(c.name, name.c_str())) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    // Classes are not taken out again, so the count yields an unused atom: the first class gets
    // 0xC000, the third 0xC002. This limit makes the last one 0xC000 + 0x3FFE = 0xFFFE, which
    // still fits a 16-bit ATOM.
    if (table.classes.size() >= 0x3FFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    ATOM atom = static_cast<ATOM>(kFirstAtom + table.classes.size());
    table.classes.push_back(WindowClass{atom, name, proc});
    return atom;
}

WindowTable& WindowTable::Get() {
    static WindowTable* table = new WindowTable;
    return *table;
}

void WindowTable::Insert(std::shared_ptr<Window> window) {
    std::lock_guard<std::mutex> hold(mutex_);
    std::uint32_t hwnd = window->hwnd;
    windows_[hwnd] = std::move(window);
}

std::shared_ptr<Window> WindowTable::Find(std::uint32_t hwnd) {
    std::lock_guard<std::mutex> hold(mutex_);
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : it->second;
}

bool WindowTable::Remove(std::uint32_t hwnd) {
    std::lock_guard<std::mutex> hold(mutex_);
    return windows_.erase(hwnd) != 0;
}

std::vector<std::shared_ptr<Window>> WindowTable::TakeThreadWindows(DWORD threadId) {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<std::shared_ptr<Window>> taken;
    for (auto it = windows_.begin(); it != windows_.end();) {
        if (it->second->threadId == threadId) {
            // The pointer is moved out before erase destroys its map node. The walk goes on from
            // what erase returns, since the erased iterator is no longer valid.
            taken.push_back(std::move(it->second));
            it = windows_.erase(it);
        } else {
            ++it;
        }
    }
    return taken;
}

std::vector<std::shared_ptr<Window>> WindowTable::TakeAll() {
    std::lock_guard<std::mutex> hold(mutex_);
    std::vector<std::shared_ptr<Window>> taken;
    // The move leaves null pointers in the map; clearing it under the same lock keeps Find from
    // handing one out.
    for (auto& [hwnd, window] : windows_) taken.push_back(std::move(window));
    windows_.clear();
    return taken;
}

std::u16string WindowTable::Title(const Window& window) {
    std::lock_guard<std::mutex> hold(mutex_);
    return window.title;
}

bool WindowTable::SetTitle(Window& window, const std::u16string& title) {
    {
        // The inner block releases the lock before Publish, which takes the same non-recursive
        // mutex and would otherwise deadlock.
        std::lock_guard<std::mutex> hold(mutex_);
        window.title = title;
    }
    return Publish(window);
}

bool WindowTable::MarkReady(Window& window) {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        window.ready = true;
    }
    return Publish(window);
}

bool WindowTable::Publish(const Window& window) {
    WindowEntry entry;
    {
        std::lock_guard<std::mutex> hold(mutex_);
        // A destroyed window has no entry to bring back.
        if (windows_.find(window.hwnd) == windows_.end()) return false;
        entry = EntryOf(window);
    }
    // The entry is a copy, so the folder is reached with the table's lock released and lookups by
    // other threads are not held up.
    DesktopFolder* folder = DesktopFolder::Get();
    return folder && folder->WriteEntry(entry);
}

// Takes no lock itself. The title and ready flag can change, so Publish calls this while holding
// the table's lock.
WindowEntry EntryOf(const Window& window) {
    WindowEntry entry;
    entry.hwnd = window.hwnd;
    entry.owner = SelfStamp();
    entry.threadId = window.threadId;
    entry.topLevel = window.topLevel;
    entry.lockSlot = window.lockSlot;
    entry.created = window.created;
    entry.ready = window.ready;
    entry.className = window.className;
    entry.title = window.title;
    return entry;
}

std::uint64_t NewCreationStamp() {
    static std::atomic<std::uint64_t> last{0};
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::uint64_t stamp =
        static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
    std::uint64_t seen = last.load(std::memory_order_relaxed);
    for (;;) {
        // With last at 500, a clock reading of 500 or less gives 501, and a reading of 700 gives
        // 700. When another thread stores its stamp first, the failed exchange reloads seen and
        // the choice is made again.
        std::uint64_t next = stamp > seen ? stamp : seen + 1;
        if (last.compare_exchange_weak(seen, next, std::memory_order_relaxed)) return next;
    }
}

ResolvedWindow ResolveWindow(HWND hwnd, bool current) {
    ResolvedWindow resolved;
    // A window found here is answered without asking the desktop listing, so current matters only
    // for handles missing from this table.
    resolved.local = WindowTable::Get().Find(hwnd.value);
    if (!resolved.local) {
        DesktopListing* listing = DesktopListing::Get();
        std::optional<WindowEntry> entry;
        if (listing) entry = listing->FindEntry(hwnd.value, current);
        // An entry under this process's name without a window here is a
        // window destroyed a moment ago.
        if (entry && !(entry->owner == SelfStamp())) resolved.remote = std::move(entry);
    }
    if (!resolved.Exists()) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return resolved;
}

} // namespace ce::user
