#include "user/running_threads.h"

#include "user/desktop_folder.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>

namespace ce::user {

namespace {

constexpr std::uint32_t kPageMagic = 0x51434c31; // "QCL1"
constexpr int kSlots = 64;

struct Slot {
    pthread_mutex_t lock;
    // The thread holding the lock; 0 while the slot is free.
    std::atomic<std::uint32_t> thread;
};

struct RunningLocksPage {
    std::uint32_t magic;
    std::uint32_t pid;
    std::uint64_t start;
    Slot slots[kSlots];
};

// This process's page, made on first use.
struct OwnPage {
    std::mutex mutex;
    RunningLocksPage* page = nullptr;
    bool tried = false;
    bool used[kSlots] = {};
};

OwnPage& Own() {
    static OwnPage* own = new OwnPage;
    return *own;
}

RunningLocksPage* MakePage(DesktopFolder& folder) {
    char temporary[48];
    std::snprintf(temporary, sizeof temporary, "t-%u-running", SelfStamp().pid);
    int dirFd = folder.DirFd();
    unlinkat(dirFd, temporary, 0);
    int fd = openat(dirFd, temporary, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    void* mapped = MAP_FAILED;
    if (fd >= 0 && ftruncate(fd, sizeof(RunningLocksPage)) == 0)
        mapped = mmap(nullptr, sizeof(RunningLocksPage), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (fd >= 0) close(fd);
    RunningLocksPage* page = nullptr;
    if (mapped != MAP_FAILED) {
        page = static_cast<RunningLocksPage*>(mapped);
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
        pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
        pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
        for (Slot& slot : page->slots) pthread_mutex_init(&slot.lock, &attributes);
        pthread_mutexattr_destroy(&attributes);
        page->pid = SelfStamp().pid;
        page->start = SelfStamp().start;
        page->magic = kPageMagic;
        // Replaces the page of a former process that had this id.
        if (renameat(dirFd, temporary, dirFd, RunningLocksName(SelfStamp().pid).c_str()) != 0) {
            munmap(mapped, sizeof(RunningLocksPage));
            page = nullptr;
        }
    }
    if (!page) unlinkat(dirFd, temporary, 0);
    return page;
}

thread_local int ownSlot = -1;

} // namespace

std::string RunningLocksName(DWORD pid) { return "l-" + std::to_string(pid); }

int RunningLockSlot() {
    if (ownSlot >= 0) return ownSlot;
    DesktopFolder* folder = DesktopFolder::Get();
    if (!folder) return -1;
    OwnPage& own = Own();
    std::lock_guard<std::mutex> hold(own.mutex);
    if (!own.tried) {
        own.tried = true;
        own.page = MakePage(*folder);
    }
    if (!own.page) return -1;
    for (int i = 0; i < kSlots; ++i) {
        if (own.used[i]) continue;
        Slot& slot = own.page->slots[i];
        // A reader may hold the free lock for a moment.
        int rc = pthread_mutex_lock(&slot.lock);
        if (rc == EOWNERDEAD) rc = pthread_mutex_consistent(&slot.lock);
        if (rc != 0) continue;
        own.used[i] = true;
        slot.thread.store(static_cast<std::uint32_t>(GetCurrentThreadId()), std::memory_order_release);
        ownSlot = i;
        return i;
    }
    return -1;
}

void GiveUpRunningLockSlot() {
    if (ownSlot < 0) return;
    OwnPage& own = Own();
    Slot& slot = own.page->slots[ownSlot];
    slot.thread.store(0, std::memory_order_release);
    // The slot's lock goes before the table's lock is taken: a thread that
    // takes a slot locks it while holding the table's lock. The slot stays
    // marked used until then, so nobody takes it in between.
    pthread_mutex_unlock(&slot.lock);
    std::lock_guard<std::mutex> hold(own.mutex);
    own.used[ownSlot] = false;
    ownSlot = -1;
}

std::unique_ptr<RunningLocksView> RunningLocksView::Open(int dirFd, const ProcessStamp& owner) {
    int fd =
        openat(dirFd, RunningLocksName(owner.pid).c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    void* mapped = MAP_FAILED;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() &&
        static_cast<std::size_t>(st.st_size) == sizeof(RunningLocksPage))
        mapped = mmap(nullptr, sizeof(RunningLocksPage), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (mapped == MAP_FAILED) return nullptr;
    auto* page = static_cast<RunningLocksPage*>(mapped);
    if (page->magic != kPageMagic || page->pid != owner.pid || page->start != owner.start) {
        munmap(mapped, sizeof(RunningLocksPage));
        return nullptr;
    }
    return std::unique_ptr<RunningLocksView>(new RunningLocksView(mapped));
}

RunningLocksView::~RunningLocksView() { munmap(page_, sizeof(RunningLocksPage)); }

bool RunningLocksView::Runs(int slot, DWORD thread) {
    if (slot < 0 || slot >= kSlots) return false;
    Slot& s = static_cast<RunningLocksPage*>(page_)->slots[slot];
    if (s.thread.load(std::memory_order_acquire) != thread) return false;
    int rc = pthread_mutex_trylock(&s.lock);
    if (rc == EBUSY) return true;
    // Free (the thread let go of it on its way out), or left by a thread
    // that has ended: given back as it was found.
    if (rc == 0 || rc == EOWNERDEAD) pthread_mutex_unlock(&s.lock);
    return false;
}

} // namespace ce::user
