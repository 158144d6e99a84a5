#!/usr/bin/env bash
# Fuzzes every libFuzzer target (or the ones named) for SECONDS each, several
# at once, in the sanitizer build:
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]        (default 20 seconds)
#
# QTP_FUZZ_BUILD   the build folder (default build-sanitize), configured with
#                  clang, QTP_SANITIZE and QTP_FUZZ (scripts/test.sh does that)
# QTP_FUZZ_JOBS    targets fuzzed at once (default: the number of cores)
# QTP_FUZZ_RUNS    also stop a target after this many executions
# QTP_FUZZ_TIMEOUT seconds one input may take before it counts as a hang (60)
#
# New inputs go to BUILD/fuzz/corpus/TARGET, beside the checked-in seeds in
# fuzz/TARGET/corpus; an input that fails is kept in BUILD/fuzz/crashes/TARGET
# and the run fails. Each target's output is in BUILD/fuzz/logs/TARGET.log;
# one line a target tells its executions and the coverage reached.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:-20}
shift || true
build=${QTP_FUZZ_BUILD:-build-sanitize}
case $build in /*) ;; *) build=$root/$build ;; esac
jobs=${QTP_FUZZ_JOBS:-$(nproc)}

if [ ! -d "$build/fuzz/bin" ]; then
  echo "fuzz.sh: no fuzz targets in $build; build it first (scripts/test.sh, or:" >&2
  echo "  CC=clang CXX=clang++ cmake -S . -B $build -DCMAKE_BUILD_TYPE=Debug -DQTP_SANITIZE=ON -DQTP_FUZZ=ON" >&2
  echo "  cmake --build $build)" >&2
  exit 1
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in fuzz/*/; do [ -d "$dir/corpus" ] && targets+=("$(basename "$dir")"); done
fi

run_one() {
  local target=$1 seconds=$2 build=$3 root=$4
  local corpus=$build/fuzz/corpus/$target crashes=$build/fuzz/crashes/$target log=$build/fuzz/logs/$target.log
  mkdir -p "$corpus" "$crashes" "$(dirname "$log")"
  local limit=()
  [ -n "${QTP_FUZZ_RUNS:-}" ] && limit=(-runs="$QTP_FUZZ_RUNS")
  local status=0
  (cd "$crashes" && CE_REGISTRY_PATH=:memory: CE_DESKTOP_DIR="$build/fuzz/desktop/$target" \
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 LSAN_OPTIONS=suppressions="$root/fuzz/lsan.supp" \
    "$build/fuzz/bin/${target}_fuzz" -max_total_time="$seconds" "${limit[@]}" -timeout="${QTP_FUZZ_TIMEOUT:-60}" -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$crashes/" "$corpus" "$root/fuzz/$target/corpus") >"$log" 2>&1 || status=$?
  local runs cov
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  if [ "$status" -eq 0 ]; then
    printf '%-18s passed  %12s runs  cov %s\n' "$target" "${runs:-?}" "${cov:-?}"
  else
    printf '%-18s FAILED  %12s runs  cov %s  (see %s, inputs in %s)\n' "$target" "${runs:-?}" "${cov:-?}" "$log" "$crashes"
  fi
  return "$status"
}
export -f run_one

printf '%s\n' "${targets[@]}" |
  xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$build" "$root"
