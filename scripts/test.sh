#!/usr/bin/env bash
# Builds everything and runs every test: the Linux build, the same unit tests
# under AddressSanitizer and UndefinedBehaviorSanitizer with a short run of
# every fuzz target, the reset-thread stress test under ThreadSanitizer, and
# the Windows build of the module.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# The sanitizer build is clang's: the same build also links the fuzz targets,
# whose corpora CTest replays; then every target fuzzes for a short while.
cmake -S . -B build-sanitize -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DQTP_SANITIZE=ON -DQTP_FUZZ=ON -DQTP_BENCHMARKS=OFF
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
QTP_FUZZ_BUILD=build-sanitize scripts/fuzz.sh "${QTP_FUZZ_SECONDS:-20}"

# The reset-thread stress test under ThreadSanitizer: only its own target.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQTP_TSAN=ON -DQTP_BENCHMARKS=OFF
cmake --build build-tsan -j "$jobs" --target row_events_stress_test
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure --no-tests=error -R '^RowStress\.'

cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release
cmake --build build-windows -j "$jobs"
# Its tests run under Wine (tests/windows/wine-run.sh), in a prefix of the
# build directory's own.
ctest --test-dir build-windows --output-on-failure -j "$jobs"

# The Windows CE configuration: the same tests against the CE DLL, which runs
# under Wine through the test coredll.dll.
cmake -S . -B build-wince -DCMAKE_TOOLCHAIN_FILE=cmake/wince-x86.cmake -DCMAKE_BUILD_TYPE=Release
cmake --build build-wince -j "$jobs"
ctest --test-dir build-wince --output-on-failure -j "$jobs"
