// The few parts of Google Benchmark's interface that the benchmarks shared
// with the Windows build use, for that build, which has no Google Benchmark
// of its own: a State to iterate over, BENCHMARK to register a function,
// DoNotOptimize, SetLabel and SkipWithError, and a main that runs every
// registered benchmark. Like Google Benchmark, each benchmark runs with
// growing iteration counts until one run lasts long enough to be timed, and
// reports the wall-clock time of one iteration.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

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

    std::int64_t iterations() const { return iterations_; }
    double Seconds() const { return seconds_; }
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
    std::string label_;
    std::string error_;
};

template <class T>
inline void DoNotOptimize(const T& value) {
    asm volatile("" : : "r,m"(value) : "memory");
}

namespace internal {

struct Benchmark {
    const char* name;
    void (*function)(State&);
};

inline std::vector<Benchmark>& Registered() {
    static std::vector<Benchmark> benchmarks;
    return benchmarks;
}

inline int Register(const char* name, void (*function)(State&)) {
    Registered().push_back({name, function});
    return 0;
}

// Runs one benchmark: iteration counts grow tenfold until a run lasts a
// quarter of a second, then one more run sized for about half a second.
inline void Run(const Benchmark& benchmark) {
    std::int64_t iterations = 1;
    for (;;) {
        State state(iterations);
        benchmark.function(state);
        if (!state.Error().empty()) {
            std::printf("%-40s ERROR: %s\n", benchmark.name, state.Error().c_str());
            return;
        }
        if (state.Seconds() >= 0.25 || iterations >= 1000000000) {
            std::printf("%-40s %12.0f ns %12lld iterations %s\n", benchmark.name,
                        state.Seconds() * 1e9 / static_cast<double>(iterations), static_cast<long long>(iterations),
                        state.Label().c_str());
            return;
        }
        const double wanted = state.Seconds() > 0 ? 0.5 / state.Seconds() * static_cast<double>(iterations) : 0;
        iterations = state.Seconds() > 0.01 ? static_cast<std::int64_t>(wanted) + 1 : iterations * 10;
    }
}

} // namespace internal
} // namespace benchmark

#define QTP_BENCHMARK_CONCAT2(a, b) a##b
#define QTP_BENCHMARK_CONCAT(a, b) QTP_BENCHMARK_CONCAT2(a, b)
#define BENCHMARK(function) \
    static const int QTP_BENCHMARK_CONCAT(registered_, __LINE__) = ::benchmark::internal::Register(#function, function)
#define BENCHMARK_MAIN()                                                                  \
    int main() {                                                                          \
        for (const auto& benchmark : ::benchmark::internal::Registered()) ::benchmark::internal::Run(benchmark); \
        return 0;                                                                         \
    }
