#include "kernel/emulated_time.h"

#include "core/errors.h"
#include "user/desktop_folder.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace ce::kernel::emulated {

namespace {

constexpr std::uint32_t kMagic = 0x51435432; // "QCT2"
constexpr int kSlots = 64;
constexpr int kEntries = 4096;
constexpr PlatformTime kNoDeadline = INT64_MAX;
// Real time without any change while something counts as running, after
// which the clock moves on without it.
constexpr std::int64_t kStallBoundNs = 5'000'000'000;
// How often a waiter looks whether time has stalled.
constexpr long kWatchNs = 250'000'000;

enum EntryState : std::uint32_t { Free = 0, Waiting = 1, Wakened = 2 };

// One process of the run. pid 0 with token 0 is a free slot; pid -1 a slot
// reserved for a program that the shell is starting.
struct Slot {
    std::int32_t pid;
    std::int32_t runnable;
    std::uint32_t epoch;
    std::uint32_t reserved;
    std::uint64_t token;
};

// A waiting thread.
struct Entry {
    std::atomic<std::uint32_t> state;
    // Bumped (and woken) whenever its waiter is to look again.
    std::atomic<std::uint32_t> wake;
    std::int32_t slot;
    // The slot's epoch when it was woken: the thread counts in it.
    std::uint32_t epoch;
    std::uint32_t reserved;
    PlatformTime deadline;
    std::uint64_t sequence;
};

struct Page {
    std::uint32_t magic;
    std::uint32_t size;
    pthread_mutex_t lock;
    std::atomic<PlatformTime> now;
    // Everything below under lock.
    std::int64_t runnable;
    std::int64_t inflight;
    std::uint64_t sequence;
    std::uint64_t tokens;
    std::int64_t lastChange;
    std::int32_t used; // entries at and after this index are free
    std::uint32_t handles;
    Slot slots[kSlots];
    Entry entries[kEntries];
};

struct Process {
    std::mutex startLock;
    std::atomic<bool> active{false};
    Page* page = nullptr;
    int slot = -1;
    std::string path;
    bool removeAtExit = false;
};

// Never destroyed: threads may still wait while the process ends.
Process& Self() {
    static Process* process = new Process;
    return *process;
}

// Whether the thread counts as runnable, and in which epoch of its slot: a
// count that the stall bound gave up on (a later epoch) is not taken back
// again.
struct ThreadAccount {
    bool counted = false;
    std::uint32_t epoch = 0;
    // The first thread of a program that the shell started: it counts for
    // as long as the process lives, and the parent gives the count back once
    // the process has ended.
    bool forLife = false;
    ~ThreadAccount();
};

thread_local ThreadAccount self;

std::int64_t RealNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(RealClock::now().time_since_epoch()).count();
}

class PageLock {
public:
    explicit PageLock(Page& page) : page_(page) {
        if (pthread_mutex_lock(&page_.lock) == EOWNERDEAD) pthread_mutex_consistent(&page_.lock);
    }
    ~PageLock() { pthread_mutex_unlock(&page_.lock); }
    PageLock(const PageLock&) = delete;
    PageLock& operator=(const PageLock&) = delete;

private:
    Page& page_;
};

// Answers whether a wait ran out of its timeout.
bool Futex(std::atomic<std::uint32_t>& word, int op, std::uint32_t value, const timespec* timeout) {
    return syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word), op, value, timeout, nullptr, 0) != 0 &&
           errno == ETIMEDOUT;
}

void Notify(Entry& entry) {
    entry.wake.fetch_add(1);
    Futex(entry.wake, FUTEX_WAKE, 1, nullptr);
}

void Changed(Page& page) { page.lastChange = RealNs(); }

bool Owns(const Process& process) { return process.active.load() && process.slot >= 0; }

// The rest of this namespace runs under the page's lock.

void CountLocked(Page& page, int slot, std::uint32_t* epoch) {
    ++page.slots[slot].runnable;
    ++page.runnable;
    *epoch = page.slots[slot].epoch;
    Changed(page);
}

void UncountLocked(Page& page, int slot, std::uint32_t epoch) {
    if (page.slots[slot].epoch != epoch || page.slots[slot].runnable <= 0) return;
    --page.slots[slot].runnable;
    --page.runnable;
    Changed(page);
}

void CountSelfLocked(Page& page) {
    Process& process = Self();
    if (self.counted || !Owns(process)) return;
    CountLocked(page, process.slot, &self.epoch);
    self.counted = true;
}

void UncountSelfLocked(Page& page) {
    Process& process = Self();
    if (self.counted && Owns(process)) UncountLocked(page, process.slot, self.epoch);
    self.counted = false;
}

// When nothing runs and nothing is on its way: time moves to the earliest
// deadline, and that waiter (the first to begin waiting, of equal ones)
// wakes, counted as runnable.
void AdvanceLocked(Page& page) {
    if (page.runnable > 0 || page.inflight > 0) return;
    Entry* next = nullptr;
    for (int i = 0; i < page.used; ++i) {
        Entry& e = page.entries[i];
        if (e.state.load() != Waiting || e.deadline == kNoDeadline) continue;
        if (!next || e.deadline < next->deadline || (e.deadline == next->deadline && e.sequence < next->sequence))
            next = &e;
    }
    if (!next) return;
    if (next->deadline > page.now.load()) page.now.store(next->deadline);
    CountLocked(page, next->slot, &next->epoch);
    next->state.store(Wakened);
    Notify(*next);
}

Entry* AllocLocked(Page& page, int slot, PlatformTime deadline) {
    for (int i = 0; i < kEntries; ++i) {
        Entry& e = page.entries[i];
        if (e.state.load() != Free) continue;
        e.slot = slot;
        e.deadline = deadline;
        e.sequence = ++page.sequence;
        e.epoch = 0;
        e.state.store(Waiting);
        page.used = std::max(page.used, i + 1);
        return &e;
    }
    return nullptr;
}

void FreeLocked(Page& page, Entry& entry) {
    entry.state.store(Free);
    while (page.used > 0 && page.entries[page.used - 1].state.load() == Free) --page.used;
}

// A process that has gone: what it counted goes with it.
void ReleaseSlotLocked(Page& page, int slot) {
    Slot& s = page.slots[slot];
    page.runnable -= s.runnable;
    for (int i = 0; i < page.used; ++i)
        if (page.entries[i].slot == slot && page.entries[i].state.load() != Free) FreeLocked(page, page.entries[i]);
    s.runnable = 0;
    s.pid = 0;
    s.token = 0;
    ++s.epoch;
    Changed(page);
    AdvanceLocked(page);
}

void WatchLocked(Page& page) {
    if ((page.runnable <= 0 && page.inflight <= 0) || RealNs() - page.lastChange < kStallBoundNs) return;
    std::string who;
    for (int i = 0; i < kSlots; ++i) {
        Slot& s = page.slots[i];
        if (s.runnable <= 0) continue;
        who += (who.empty() ? "" : ", ") + std::to_string(s.runnable) + " of process " + std::to_string(s.pid);
        s.runnable = 0;
        ++s.epoch;
    }
    std::fprintf(stderr,
                 "ceplatform: emulated time has stood still for %lld s of real time with threads counted as running "
                 "(%s) and %lld messages on their way; it moves on without them\n",
                 static_cast<long long>(kStallBoundNs / 1'000'000'000), who.empty() ? "none" : who.c_str(),
                 static_cast<long long>(page.inflight));
    page.runnable = 0;
    page.inflight = 0;
    Changed(page);
    AdvanceLocked(page);
}

// The waiters of this process's dispatcher waits, under the dispatcher
// lock.
struct LocalWaiter {
    const std::function<bool()>* ready;
    Entry* entry;
};

std::vector<LocalWaiter*>& LocalWaiters() {
    static auto* waiters = new std::vector<LocalWaiter*>;
    return *waiters;
}

ThreadAccount::~ThreadAccount() {
    Process& process = Self();
    if (!counted || forLife || !Owns(process)) return;
    PageLock hold(*process.page);
    UncountSelfLocked(*process.page);
    AdvanceLocked(*process.page);
}

// The process that made the page gives back its place at its end.
void ReleaseAtExit() {
    Process& process = Self();
    if (Owns(process)) {
        PageLock hold(*process.page);
        process.active.store(false);
        ReleaseSlotLocked(*process.page, process.slot);
    }
    if (process.removeAtExit) unlink(process.path.c_str());
}

// A program that the shell started counts until its parent has seen it end:
// so time does not move between its last deeds and its end, which the
// parent may be waiting for.
void StopCountingAtExit() { Self().active.store(false); }

Page* MapPage(int fd) {
    void* memory = mmap(nullptr, sizeof(Page), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return memory == MAP_FAILED ? nullptr : static_cast<Page*>(memory);
}

bool InitLock(Page& page) {
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    int rc = pthread_mutex_init(&page.lock, &attributes);
    pthread_mutexattr_destroy(&attributes);
    return rc == 0;
}

// A program that the shell started in an emulated run takes over the place
// its parent kept for it; its first thread is the one counted there.
void AttachFromEnvironment() {
    const char* path = std::getenv("CE_CLOCK_PAGE");
    const char* place = std::getenv("CE_CLOCK_SLOT");
    if (!path || !place) return;
    std::string pageName = path;
    int slot = -1;
    unsigned long long token = 0;
    bool parsed = std::sscanf(place, "%d.%llu", &slot, &token) == 2 && slot >= 0 && slot < kSlots;
    // Not for the programs that this one starts: the shell gives each its own.
    unsetenv("CE_CLOCK_PAGE");
    unsetenv("CE_CLOCK_SLOT");
    int fd = parsed ? open(pageName.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW) : -1;
    struct stat status {};
    Page* page = fd >= 0 && fstat(fd, &status) == 0 && status.st_size >= static_cast<off_t>(sizeof(Page)) ? MapPage(fd)
                                                                                                          : nullptr;
    if (fd >= 0) close(fd);
    bool taken = false;
    if (page && page->magic == kMagic && page->size == sizeof(Page)) {
        PageLock hold(*page);
        Slot& s = page->slots[slot];
        if (s.token == token && (s.pid == -1 || s.pid == getpid())) {
            s.pid = getpid();
            Process& process = Self();
            process.page = page;
            process.slot = slot;
            process.path = pageName;
            self.counted = s.runnable > 0;
            self.forLife = self.counted;
            self.epoch = s.epoch;
            process.active.store(true);
            taken = true;
        }
    }
    if (!taken) {
        if (page) munmap(page, sizeof(Page));
        std::fprintf(stderr, "ceplatform: the emulated clock %s cannot be joined; this program runs in real time\n",
                     pageName.c_str());
        return;
    }
    std::atexit(StopCountingAtExit);
    // It begins once its parent's threads of this moment all wait.
    std::unique_lock<std::mutex> lock(DispatcherLock());
    Defer(lock);
}

__attribute__((constructor)) void AttachAtLoad() { AttachFromEnvironment(); }

} // namespace

bool Active() { return Self().active.load(std::memory_order_acquire); }

PlatformTime Now() { return Self().page->now.load(); }

bool Start(PlatformTime from) {
    Process& process = Self();
    std::lock_guard<std::mutex> starting(process.startLock);
    if (process.active.load()) return true;
    if (!process.page) {
        user::DesktopFolder* desktop = user::DesktopFolder::Get();
        if (!desktop) return false;
        std::string name = "c-" + std::to_string(getpid());
        int fd = openat(desktop->DirFd(), name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
        Page* page = nullptr;
        if (fd >= 0 && ftruncate(fd, sizeof(Page)) == 0) page = MapPage(fd);
        int error = errno;
        if (fd >= 0) close(fd);
        if (!page || !InitLock(*page)) {
            SetLastError(ErrorFromErrno(error ? error : ENOMEM));
            unlinkat(desktop->DirFd(), name.c_str(), 0);
            return false;
        }
        page->magic = kMagic;
        page->size = sizeof(Page);
        process.page = page;
        process.path = desktop->Path() + "/" + name;
        process.removeAtExit = true;
        process.slot = 0;
        std::atexit(ReleaseAtExit);
    }
    Page& page = *process.page;
    PageLock hold(page);
    page.now.store(from);
    page.runnable = 0;
    page.inflight = 0;
    page.handles = 0;
    for (int i = 0; i < page.used; ++i) page.entries[i].state.store(Free);
    page.used = 0;
    for (Slot& s : page.slots) {
        s.pid = 0;
        s.runnable = 0;
        s.token = 0;
        ++s.epoch;
    }
    page.slots[0].pid = getpid();
    process.active.store(true);
    self.counted = false;
    CountSelfLocked(page);
    return true;
}

void Stop() {
    Process& process = Self();
    std::lock_guard<std::mutex> starting(process.startLock);
    if (!Owns(process)) return;
    PageLock hold(*process.page);
    process.active.store(false);
    for (LocalWaiter* waiter : LocalWaiters()) Notify(*waiter->entry);
}

namespace {

// Waits in a record of the page until the clock or a waker wakes it.
std::optional<bool> WaitInEntry(std::unique_lock<std::mutex>& lock, PlatformTime deadline,
                                const std::function<bool()>& ready) {
    Process& process = Self();
    Page& page = *process.page;
    LocalWaiter waiter{&ready, nullptr};
    {
        PageLock hold(page);
        waiter.entry = AllocLocked(page, process.slot, deadline);
        if (!waiter.entry) {
            static std::atomic<bool> said{false};
            if (!said.exchange(true))
                std::fprintf(stderr,
                             "ceplatform: more than %d threads wait at once on emulated time; the others "
                             "count as running until a place is free\n",
                             kEntries);
            return std::nullopt;
        }
        UncountSelfLocked(page);
        AdvanceLocked(page);
    }
    LocalWaiters().push_back(&waiter);
    std::atomic<std::uint32_t>& word = waiter.entry->wake;
    bool switched = false;
    for (;;) {
        std::uint32_t seen = word.load();
        if (waiter.entry->state.load() == Wakened) break;
        if (!Active()) {
            switched = true;
            break;
        }
        lock.unlock();
        timespec watch{0, kWatchNs};
        bool timedOut = Futex(word, FUTEX_WAIT, seen, &watch);
        lock.lock();
        if (timedOut) {
            PageLock hold(page);
            WatchLocked(page);
        }
    }
    std::erase(LocalWaiters(), &waiter);
    {
        PageLock hold(page);
        if (waiter.entry->state.load() == Wakened) {
            self.counted = true;
            self.epoch = waiter.entry->epoch;
        } else {
            CountSelfLocked(page);
        }
        FreeLocked(page, *waiter.entry);
    }
    if (switched && !ready()) return std::nullopt;
    return ready();
}

} // namespace

std::optional<bool> Wait(std::unique_lock<std::mutex>& lock, std::optional<PlatformTime> deadline,
                         const std::function<bool()>& ready) {
    for (;;) {
        if (ready()) return true;
        if (deadline && *deadline <= Now()) return false;
        std::optional<bool> done = WaitInEntry(lock, deadline.value_or(kNoDeadline), ready);
        // Woken for a condition that another waiter took first (an
        // auto-reset event): it waits on until its deadline.
        if (!done || *done) return done;
    }
}

void Defer(std::unique_lock<std::mutex>& lock) {
    static const std::function<bool()> never = [] { return false; };
    if (Active()) WaitInEntry(lock, Now(), never);
}

void WakeReadyWaiters() {
    Process& process = Self();
    if (!Owns(process)) return;
    for (LocalWaiter* waiter : LocalWaiters()) {
        if (waiter->entry->state.load() != Waiting || !(*waiter->ready)()) continue;
        PageLock hold(*process.page);
        if (waiter->entry->state.load() != Waiting) continue;
        CountLocked(*process.page, process.slot, &waiter->entry->epoch);
        waiter->entry->state.store(Wakened);
        Notify(*waiter->entry);
    }
}

bool BlockingPoint::Block(std::optional<PlatformTime> deadline) {
    Process& process = Self();
    timed_ = deadline.has_value();
    if (!Owns(process)) {
        state_ = Running;
        return true;
    }
    PageLock hold(*process.page);
    if (state_ == WakePending) {
        state_ = Running;
        return false;
    }
    state_ = Blocked;
    if (deadline) record_ = AllocLocked(*process.page, process.slot, *deadline);
    UncountSelfLocked(*process.page);
    AdvanceLocked(*process.page);
    return true;
}

bool BlockingPoint::DeadlineReached() const {
    if (!timed_) return false;
    return !record_ || static_cast<Entry*>(record_)->state.load() == Wakened;
}

void BlockingPoint::Resume() {
    Process& process = Self();
    if (!Owns(process)) {
        state_ = Running;
        record_ = nullptr;
        return;
    }
    PageLock hold(*process.page);
    auto* record = static_cast<Entry*>(record_);
    record_ = nullptr;
    if (record) {
        // Woken by the clock at the deadline, and counted then.
        bool byClock = state_ == Blocked && record->state.load() == Wakened;
        FreeLocked(*process.page, *record);
        if (byClock) {
            self.counted = true;
            self.epoch = record->epoch;
            state_ = Running;
            return;
        }
    }
    if (state_ == Woken) {
        self.counted = true;
        self.epoch = epoch_;
        state_ = Running;
    } else if (state_ == Blocked) {
        CountSelfLocked(*process.page);
        state_ = Running;
    }
}

void BlockingPoint::Wake() {
    Process& process = Self();
    if (!Owns(process)) return;
    PageLock hold(*process.page);
    if (state_ == Blocked) {
        auto* record = static_cast<Entry*>(record_);
        if (record && record->state.load() == Wakened) {
            // The clock woke it first, and counted it.
            epoch_ = record->epoch;
        } else {
            // No longer the clock's to wake: marked so, and the owner sees
            // its wait is over.
            if (record) record->state.store(Wakened);
            CountLocked(*process.page, process.slot, &epoch_);
        }
        state_ = Woken;
    } else if (state_ == Running) {
        state_ = WakePending;
    }
}

NewThread CountNewThread() {
    Process& process = Self();
    NewThread thread;
    if (!Owns(process)) return thread;
    PageLock hold(*process.page);
    CountLocked(*process.page, process.slot, &thread.epoch);
    thread.counted = true;
    return thread;
}

void ForgetNewThread(const NewThread& thread) {
    Process& process = Self();
    if (!thread.counted || !Owns(process)) return;
    PageLock hold(*process.page);
    UncountLocked(*process.page, process.slot, thread.epoch);
    AdvanceLocked(*process.page);
}

void AdoptNewThread(const NewThread& thread) {
    self.counted = thread.counted;
    self.epoch = thread.epoch;
}

void MessageSent() {
    Process& process = Self();
    if (!Owns(process)) return;
    PageLock hold(*process.page);
    ++process.page->inflight;
    Changed(*process.page);
}

void MessageArrived() {
    Process& process = Self();
    if (!Owns(process)) return;
    PageLock hold(*process.page);
    if (process.page->inflight > 0) --process.page->inflight;
    Changed(*process.page);
    AdvanceLocked(*process.page);
}

std::optional<std::uint32_t> NextHandleCandidate() {
    Process& process = Self();
    if (!Owns(process)) return std::nullopt;
    PageLock hold(*process.page);
    // Even values from 0x10000 up, as the random ones are.
    return 0x10000u + 2 * (process.page->handles++ % 0x7FFF0000u);
}

std::optional<ChildPlace> ReserveChild() {
    Process& process = Self();
    if (!Owns(process)) return std::nullopt;
    Page& page = *process.page;
    PageLock hold(page);
    for (int i = 0; i < kSlots; ++i) {
        Slot& s = page.slots[i];
        if (s.pid != 0 || s.token != 0) continue;
        s.pid = -1;
        s.token = ++page.tokens;
        ++s.epoch;
        std::uint32_t epoch = 0;
        CountLocked(page, i, &epoch);
        ChildPlace place;
        place.slot = i;
        place.token = s.token;
        place.pageVariable = "CE_CLOCK_PAGE=" + process.path;
        place.slotVariable = "CE_CLOCK_SLOT=" + std::to_string(i) + "." + std::to_string(s.token);
        return place;
    }
    std::fprintf(stderr, "ceplatform: more than %d programs on one emulated clock; this one runs in real time\n",
                 kSlots);
    return std::nullopt;
}

void ChildStarted(const ChildPlace& place, int pid) {
    Process& process = Self();
    if (!Owns(process)) return;
    PageLock hold(*process.page);
    Slot& s = process.page->slots[place.slot];
    if (s.token == place.token && s.pid == -1) s.pid = pid;
}

void ChildEnded(const ChildPlace& place) {
    Process& process = Self();
    if (!Owns(process)) return;
    PageLock hold(*process.page);
    if (process.page->slots[place.slot].token == place.token) ReleaseSlotLocked(*process.page, place.slot);
}

} // namespace ce::kernel::emulated
