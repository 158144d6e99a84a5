// What the module pays for the kernel services it calls per row, per paint
// and per key press: a string of its table, its own handle, a worker thread.
#include <windows.h>

#include "resources/resource.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The build path is ASCII.
const std::string modulePath = QTP_MODULE_PATH;

HMODULE LoadModule(benchmark::State& state) {
    HMODULE module = LoadLibraryW(std::u16string(modulePath.begin(), modulePath.end()).c_str());
    if (!module) state.SkipWithError("the module does not load");
    return module;
}

void BM_LoadStringW(benchmark::State& state) {
    HMODULE module = LoadModule(state);
    WCHAR buffer[256];
    for (auto _ : state) benchmark::DoNotOptimize(LoadStringW(module, IDS_ATTR_BGCOLOR, buffer, 256));
    FreeLibrary(module);
}
BENCHMARK(BM_LoadStringW);

void BM_GetModuleHandleW(benchmark::State& state) {
    HMODULE module = LoadModule(state);
    for (auto _ : state) benchmark::DoNotOptimize(GetModuleHandleW(u"QTP_homeplugin.dll"));
    FreeLibrary(module);
}
BENCHMARK(BM_GetModuleHandleW);

void BM_GetTickCount(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(GetTickCount());
}
BENCHMARK(BM_GetTickCount);

// Start a thread, wait for it to end, close its handle.
void BM_ThreadRoundTrip(benchmark::State& state) {
    for (auto _ : state) {
        HANDLE h = CreateThread(
            nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, 0, nullptr);
        WaitForSingleObject(h, INFINITE);
        CloseHandle(h);
    }
}
BENCHMARK(BM_ThreadRoundTrip)->UseRealTime();

} // namespace
