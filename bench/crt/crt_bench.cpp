// The wide run-time functions on the paths the module takes: formatting a
// short text, comparing names, reading numbers, converting narrow text.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Each benchmark makes its input and buffer before the timed loop, then calls one function per
// iteration and hands the result to DoNotOptimize, so the compiler cannot drop the call. They
// share no state and can run in any order.
void BM_FormatDirectives(benchmark::State& state) {
    WCHAR buffer[64];
    for (auto _ : state)
        benchmark::DoNotOptimize(_snwprintf(buffer, 64, u"%s=%d (%05x) %S", u"padding-left", -42, 255u, "narrow"));
}
BENCHMARK(BM_FormatDirectives);

void BM_FormatWideText(benchmark::State& state) {
    std::u16string text(static_cast<size_t>(state.range(0)), u'x');
    // One element beyond the text holds the terminator: 17 for 16 characters.
    std::u16string buffer(text.size() + 1, 0);
    for (auto _ : state) benchmark::DoNotOptimize(_snwprintf(buffer.data(), buffer.size(), u"%s", text.c_str()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FormatWideText)->Arg(16)->Arg(4096);

void BM_Wcsicmp(benchmark::State& state) {
    // The names differ only in case, so all 19 characters must be compared.
    for (auto _ : state) benchmark::DoNotOptimize(_wcsicmp(u"COLOR_HOMEHIGHLIGHT", u"color_homehighlight"));
}
BENCHMARK(BM_Wcsicmp);

void BM_Lstrcmp(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(lstrcmpW(u"italics", u"italic"));
}
BENCHMARK(BM_Lstrcmp);

void BM_Wtol(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(_wtol(u"  -2147483"));
}
BENCHMARK(BM_Wtol);

void BM_MultiByteToWideChar(benchmark::State& state) {
    // Whole 11-byte groups are appended until 1024 is reached, giving 94 groups or 1034 bytes.
    std::string text;
    while (text.size() < 1024) text += "Caf\xC3\xA9 \xF0\x9F\x8E\xB5 ";
    // No byte yields more than one UTF-16 unit, and the extra element takes the terminator that
    // length -1 includes.
    std::u16string buffer(text.size() + 1, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, buffer.data(), static_cast<int>(buffer.size())));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_MultiByteToWideChar);

} // namespace
