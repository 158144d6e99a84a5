// WideString: the costs its exact blocks bring, above all Format's growing
// attempts and the bound that ends them.
#include "toolkit/wide_string.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_AssignShortText(benchmark::State& state) {
    WideString s;
    for (auto _ : state) benchmark::DoNotOptimize(s.Assign(u"COLOR_HOMEHIGHLIGHT"));
}
BENCHMARK(BM_AssignShortText);

// Each unit past 2F costs one more attempt: the time grows with the square
// of the output's length.
void BM_FormatWideText(benchmark::State& state) {
    std::u16string text(static_cast<size_t>(state.range(0)), u'x');
    WideString s;
    for (auto _ : state) s.Format(u"%s", text.c_str());
    state.SetLabel(std::to_string(s.GetLength()) + " units");
}
BENCHMARK(BM_FormatWideText)->Arg(8)->Arg(256)->Arg(4096)->Arg(8192);

// The longest Format can take: an output it never fits, so it spends its
// whole budget and gives up.
void BM_FormatGivesUp(benchmark::State& state) {
    std::u16string text(9000, u'x');
    WideString s(u"kept");
    for (auto _ : state) s.Format(u"%s", text.c_str());
    state.SetLabel(std::to_string(s.GetLength()) + " units kept");
}
BENCHMARK(BM_FormatGivesUp)->Unit(benchmark::kMillisecond);

// Entity decoding on a document-sized text, as the XML wrapper does it.
void BM_ReplaceAll(benchmark::State& state) {
    std::u16string text;
    while (text.size() < 4096) text += u"<color name=\"a&amp;b\" value=\"#FF00FF\"/>";
    for (auto _ : state) {
        WideString s(text.c_str());
        benchmark::DoNotOptimize(s.ReplaceAll(u"&amp;", u"&"));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size() * sizeof(WCHAR)));
}
BENCHMARK(BM_ReplaceAll);

void BM_Concat(benchmark::State& state) {
    WideString a(u"\\Windows\\"), b(u"scheme.xml");
    for (auto _ : state) benchmark::DoNotOptimize(a.Concat(b).GetLength());
}
BENCHMARK(BM_Concat);

} // namespace
