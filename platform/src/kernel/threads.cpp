// Threads: one pthread per CreateThread, detached, with a kernel object that
// outlives both the thread and its handles as long as either needs it. The
// loaded modules hear of the thread's start and end on the thread itself.
#include <ceplatform/observer.h>

#include "kernel/clock.h"
#include "kernel/emulated_time.h"
#include "kernel/modules.h"
#include "kernel/objects.h"

#include <csetjmp>
#include <pthread.h>
#include <sys/types.h>
#include <unistd.h>

namespace ce::kernel {

namespace {

// Where ExitThread returns to on a thread that CreateThread started: the
// frame that called the start routine. The jump skips the frames of the
// start routine without unwinding them, so a module whose code they ran may
// already be gone.
struct ExitPoint {
    std::jmp_buf frame;
    DWORD code = 0;
};

thread_local ExitPoint* currentExitPoint = nullptr;

// Kept apart from every object with a destructor, as a jump target must be.
DWORD RunStartRoutine(LPTHREAD_START_ROUTINE start, LPVOID parameter) {
    ExitPoint exit;
    currentExitPoint = &exit;
    DWORD code;
    if (setjmp(exit.frame) == 0)
        code = start(parameter);
    else
        code = exit.code;
    currentExitPoint = nullptr;
    return code;
}

// Every field is read and written under the dispatcher lock.
class ThreadObject : public KernelObject {
public:
    ThreadObject(LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD suspendCount, emulated::NewThread count)
        : start_(start), parameter_(parameter), suspendCount_(suspendCount), count_(count) {}

    bool IsSignaled() const override { return finished_; }

    // The body of the new thread.
    void Run() {
        emulated::AdoptNewThread(count_);
        {
            std::unique_lock<std::mutex> lock(DispatcherLock());
            id_ = GetCurrentThreadId();
            WakeWaiters();
            WaitUntil(lock, std::nullopt, [this] { return suspendCount_ == 0; });
            emulated::Defer(lock);
        }
        TellModulesOfThread(DLL_THREAD_ATTACH);
        DWORD code = RunStartRoutine(start_, parameter_);
        TellModulesOfThread(DLL_THREAD_DETACH);
        std::lock_guard<std::mutex> hold(DispatcherLock());
        exitCode_ = code;
        finished_ = true;
        WakeWaiters();
    }

    // The creator waits for the id so that it can hand it out.
    DWORD WaitForId() {
        std::unique_lock<std::mutex> lock(DispatcherLock());
        WaitUntil(lock, std::nullopt, [this] { return id_ != 0; });
        return id_;
    }

    DWORD Resume() {
        std::lock_guard<std::mutex> hold(DispatcherLock());
        DWORD previous = suspendCount_;
        if (suspendCount_ > 0 && --suspendCount_ == 0) WakeWaiters();
        return previous;
    }

    DWORD ExitCode() const {
        std::lock_guard<std::mutex> hold(DispatcherLock());
        return finished_ ? exitCode_ : STILL_ACTIVE;
    }

private:
    LPTHREAD_START_ROUTINE start_;
    LPVOID parameter_;
    DWORD suspendCount_;
    DWORD id_ = 0;
    bool finished_ = false;
    DWORD exitCode_ = 0;
    // Counted as runnable on emulated time from its creation on.
    emulated::NewThread count_;
};

void* ThreadMain(void* arg) {
    std::unique_ptr<std::shared_ptr<ThreadObject>> holder(static_cast<std::shared_ptr<ThreadObject>*>(arg));
    std::shared_ptr<ThreadObject> self = std::move(*holder);
    holder.reset();
    self->Run();
    return nullptr;
}

} // namespace

} // namespace ce::kernel

using namespace ce::kernel;

// The stack size is not looked at: as on the device, every thread gets the
// default stack.
EXTERN_C HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                                    LPDWORD lpThreadId) {
    CeReportCall(CeCallCreateThread, 0);
    if (!lpStartAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    emulated::NewThread count = emulated::CountNewThread();
    auto thread = std::make_shared<ThreadObject>(lpStartAddress, lpParameter,
                                                 (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0, count);
    auto* arg = new std::shared_ptr<ThreadObject>(thread);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t id;
    int rc = pthread_create(&id, &attributes, ThreadMain, arg);
    pthread_attr_destroy(&attributes);
    if (rc != 0) {
        delete arg;
        emulated::ForgetNewThread(count);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return NULL;
    }

    DWORD threadId = thread->WaitForId();
    if (lpThreadId) *lpThreadId = threadId;
    return InsertObject(std::move(thread));
}

EXTERN_C DWORD WINAPI ResumeThread(HANDLE hThread) {
    std::shared_ptr<ThreadObject> thread = ReferenceObjectAs<ThreadObject>(hThread);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    return thread->Resume();
}

EXTERN_C BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
    std::shared_ptr<ThreadObject> thread = ReferenceObjectAs<ThreadObject>(hThread);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!lpExitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpExitCode = thread->ExitCode();
    return TRUE;
}

namespace ce::kernel {
namespace {

// The calling thread's id, asked of the system once per thread; a child made
// by fork asks again, its one thread having an id of its own.
thread_local DWORD cachedThreadId = 0;

void ForgetThreadIdInChild() { cachedThreadId = 0; }

const bool forgetRegistered = [] { return pthread_atfork(nullptr, nullptr, ForgetThreadIdInChild) == 0; }();

} // namespace
} // namespace ce::kernel

// Linux thread and process ids are unique across the system while they live,
// as the device's are; the first thread's id is the process id.
EXTERN_C DWORD WINAPI GetCurrentThreadId() {
    using ce::kernel::cachedThreadId;
    if (cachedThreadId == 0) cachedThreadId = static_cast<DWORD>(gettid());
    return cachedThreadId;
}

EXTERN_C DWORD WINAPI GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

// A thread that CreateThread did not start (the program's first thread, for
// instance) ends through the thread library.
EXTERN_C void WINAPI ExitThread(DWORD dwExitCode) {
    if (ExitPoint* exit = currentExitPoint) {
        exit->code = dwExitCode;
        std::longjmp(exit->frame, 1);
    }
    pthread_exit(nullptr);
}

EXTERN_C void WINAPI FreeLibraryAndExitThread(HMODULE hLibModule, DWORD dwExitCode) {
    FreeLibrary(hLibModule);
    ExitThread(dwExitCode);
}
