// The few parts of Google Benchmark's interface that the benchmarks shared
// with the Windows build use, for that build, which has no Google Benchmark
// of its own: a State to iterate over, with manual iteration times, a label,
// counters and errors; BENCHMARK and RegisterBenchmark; DoNotOptimize and
// ClobberMemory; and a main that runs every registered benchmark. Like
// Google Benchmark, each benchmark runs with growing iteration counts until
// one run lasts long enough to be timed, and reports the time of one
// iteration (wall-clock, or the manual time where it asks for that).
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <list>
#include <map>
#include <string>

namespace benchmark {

class State {
public:
    explicit State(std::int64_t iterations) : iterations_(iterations) {}

    struct Iterator {
        State* state;
        std::int64_t left;
        bool operator!=(const Iterator&) const {
            if (left > 0) return true;
            state->Stop();
            return false;
        }
        void operator++() { --left; }
        int operator*() const { return 0; }
    };
    Iterator begin() {
        Start();
        return {this, iterations_};
    }
    Iterator end() { return {this, 0}; }

    void SetLabel(const std::string& label) { label_ = label; }
    void SkipWithError(const char* message) { error_ = message; }
    void SetIterationTime(double seconds) { manualSeconds_ += seconds; }
    std::int64_t iterations() const { return iterations_; }

    std::map<std::string, double> counters;

    double Seconds(bool manual) const { return manual ? manualSeconds_ : seconds_; }
    const std::string& Label() const { return label_; }
    const std::string& Error() const { return error_; }

private:
    void Start() { QueryPerformanceCounter(&started_); }
    void Stop() {
        LARGE_INTEGER now, frequency;
        QueryPerformanceCounter(&now);
        QueryPerformanceFrequency(&frequency);
        seconds_ = static_cast<double>(now.QuadPart - started_.QuadPart) / static_cast<double>(frequency.QuadPart);
    }

    std::int64_t iterations_;
    LARGE_INTEGER started_{};
    double seconds_ = 0;
    double manualSeconds_ = 0;
    std::string label_;
    std::string error_;
};

template <class T>
inline void DoNotOptimize(const T& value) {
    asm volatile("" : : "r,m"(value) : "memory");
}
inline void ClobberMemory() { asm volatile("" : : : "memory"); }

namespace internal {

struct Benchmark {
    std::string name;
    void (*function)(State&);
    bool manual = false;

    Benchmark* UseManualTime() {
        manual = true;
        return this;
    }
    Benchmark* UseRealTime() { return this; }
};

inline std::list<Benchmark>& Registered() {
    static std::list<Benchmark> benchmarks;
    return benchmarks;
}

// Runs one benchmark: iteration counts grow tenfold until a run lasts a
// quarter of a second, then one more run sized for about half a second.
inline void Run(const Benchmark& benchmark) {
    std::int64_t iterations = 1;
    for (;;) {
        State state(iterations);
        benchmark.function(state);
        const double seconds = state.Seconds(benchmark.manual);
        if (!state.Error().empty()) {
            std::printf("%-40s ERROR: %s\n", benchmark.name.c_str(), state.Error().c_str());
            return;
        }
        if (seconds >= 0.25 || iterations >= 1000000000) {
            std::printf("%-40s %12.0f ns %10lld iterations", benchmark.name.c_str(),
                        seconds * 1e9 / static_cast<double>(iterations), static_cast<long long>(iterations));
            for (const auto& counter : state.counters) std::printf(" %s=%g", counter.first.c_str(), counter.second);
            std::printf(" %s\n", state.Label().c_str());
            return;
        }
        iterations = seconds > 0.01 ? static_cast<std::int64_t>(0.5 / seconds * static_cast<double>(iterations)) + 1
                                    : iterations * 10;
    }
}

} // namespace internal

inline internal::Benchmark* RegisterBenchmark(const char* name, void (*function)(State&)) {
    internal::Registered().push_back({name, function});
    return &internal::Registered().back();
}

} // namespace benchmark

#define QTP_BENCHMARK_CONCAT2(a, b) a##b
#define QTP_BENCHMARK_CONCAT(a, b) QTP_BENCHMARK_CONCAT2(a, b)
#define BENCHMARK(function)                                                                \
    static ::benchmark::internal::Benchmark* QTP_BENCHMARK_CONCAT(registered_, __LINE__) = \
        ::benchmark::RegisterBenchmark(#function, function)
#define BENCHMARK_MAIN()                                                                                         \
    int main() {                                                                                                 \
        for (const auto& benchmark : ::benchmark::internal::Registered()) ::benchmark::internal::Run(benchmark); \
        return 0;                                                                                                \
    }
