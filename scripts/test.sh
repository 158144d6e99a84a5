#!/usr/bin/env bash
# Builds and runs every test, in stages:
#
#   scripts/test.sh            every stage
#   scripts/test.sh STAGE...   the stages named (scripts/test.sh windows)
#
#   format    every C and C++ file as .clang-format lays it out (clang-format 14)
#   linux     the Linux build and its tests (build/)
#   sanitize  the same tests under AddressSanitizer and UndefinedBehaviorSanitizer,
#             with a short run of every fuzz target (build-sanitize/, clang)
#   tsan      the reset threads (their stress test, the host personality table,
#             the COM teardown probe) and the emulated clock's tests under
#             ThreadSanitizer (build-tsan/)
#   windows   the Windows build of the module, its tests under Wine (build-windows/)
#   wince     the Windows CE build of the module, the same tests against it under
#             Wine through the test coredll.dll (build-wince/)
#
# Every stage runs to its end whatever an earlier one gave; each stage's output
# is shown and also kept in test-logs/STAGE.log. At the end one line a stage,
# then "N passed, N failed"; the exit status is 1 when any stage failed.
# A new stage is a function stage_NAME below and its NAME in the list.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
stages=(format linux sanitize tsan windows wince)
jobs=$(nproc)

# Nothing is built: clang-format 14 lays out each tracked C and C++ file in
# memory, and a file that comes out otherwise fails the stage, which names it
# and prints the command that rewrites it.
stage_format() {
  local format
  format=$(command -v clang-format-14 || command -v clang-format) || {
    echo "format: no clang-format; scripts/deps.sh installs it"
    return 1
  }
  if ! "$format" --version | grep -q 'version 14\.'; then
    echo "format: .clang-format is written for clang-format 14; $format is: $("$format" --version)"
    return 1
  fi
  local files changed
  mapfile -t files < <(git ls-files '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' 2>/dev/null)
  if [ ${#files[@]} -eq 0 ]; then
    echo "format: no C or C++ file tracked here; the stage checks the files of a git checkout"
    return 1
  fi
  mapfile -t changed < <(printf '%s\0' "${files[@]}" |
    xargs -0 -P "$jobs" -n 16 sh -c 'for f; do "$0" --style=file "$f" | cmp -s - "$f" || echo "$f"; done' "$format" |
    sort)
  if [ ${#changed[@]} -gt 0 ]; then
    echo "format: ${#changed[@]} of ${#files[@]} files are not as .clang-format lays them out:"
    printf '  %s\n' "${changed[@]}"
    if [ ${#changed[@]} -le 20 ]; then
      echo "format: to rewrite them: $format -i ${changed[*]}"
    else
      echo "format: to rewrite them: git ls-files '*.c' '*.cc' '*.cpp' '*.h' '*.hpp' | xargs $format -i"
    fi
    return 1
  fi
  echo "format: all ${#files[@]} C and C++ files as .clang-format lays them out"
}

stage_linux() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQTP_TESTS=ON -DQTP_BENCHMARKS=ON
  cmake --build build -j "$jobs"
  ctest --test-dir build --output-on-failure -j "$jobs"
}

# The sanitizer build is clang's: the same build also links the fuzz targets,
# whose corpora CTest replays; then every target fuzzes for a short while.
stage_sanitize() {
  cmake -S . -B build-sanitize -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DQTP_SANITIZE=ON -DQTP_FUZZ=ON -DQTP_BENCHMARKS=OFF
  cmake --build build-sanitize -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 LSAN_OPTIONS=suppressions="$root/tests/lsan.supp" \
    ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
  QTP_FUZZ_BUILD=build-sanitize scripts/fuzz.sh "${QTP_FUZZ_SECONDS:-20}"
}

# The reset threads and the emulated clock's tests under ThreadSanitizer:
# only the targets that run them.
stage_tsan() {
  cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQTP_TSAN=ON -DQTP_BENCHMARKS=OFF
  cmake --build build-tsan -j "$jobs" --target row_events_stress_test host_personality_test qtp-teardown-probe \
    emulated_time_test
  TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure --no-tests=error \
    -R '^RowStress\.|HostPersonality\.|^RowTeardown\.|^EmulatedTime'
}

# Its tests run under Wine (tests/windows/wine-run.sh), in a prefix of the
# build directory's own.
stage_windows() {
  cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release
  cmake --build build-windows -j "$jobs"
  ctest --test-dir build-windows --output-on-failure -j "$jobs"
}

stage_wince() {
  cmake -S . -B build-wince -DCMAKE_TOOLCHAIN_FILE=cmake/wince-x86.cmake -DCMAKE_BUILD_TYPE=Release
  cmake --build build-wince -j "$jobs"
  ctest --test-dir build-wince --output-on-failure -j "$jobs"
}

chosen=("$@")
[ ${#chosen[@]} -gt 0 ] || chosen=("${stages[@]}")
for name in "${chosen[@]}"; do
  if [[ " ${stages[*]} " != *" $name "* ]]; then
    echo "test.sh: no stage $name; the stages are: ${stages[*]}" >&2
    exit 2
  fi
done

scripts/deps.sh
mkdir -p test-logs
summary=()
passed=0
failed=0
for name in "${chosen[@]}"; do
  log=$root/test-logs/$name.log
  echo "=== stage $name (log: $log)"
  began=$SECONDS
  # The stage's own shell stops at its first failing step; this one goes on.
  set +e
  ( set -euo pipefail; "stage_$name" ) 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  set -e
  took=$((SECONDS - began))
  took=$(printf '%dm%02ds' $((took / 60)) $((took % 60)))
  if [ "$status" -eq 0 ]; then
    passed=$((passed + 1))
    summary+=("$(printf '%-10s passed  %s' "$name" "$took")")
  else
    failed=$((failed + 1))
    summary+=("$(printf '%-10s FAILED  %s  (exit status %d; %s)' "$name" "$took" "$status" "$log")")
  fi
  echo "=== stage $name: $([ "$status" -eq 0 ] && echo passed || echo FAILED)"
done

echo
printf '%s\n' "${summary[@]}"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
