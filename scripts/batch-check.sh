#!/usr/bin/env bash
# Runs the short row soak and the scripted demo RUNS times each, JOBS at a
# time, beside LOAD busy processes, and then looks for what they left: a
# process still running or a folder still there is a failure, as is a run
# that fails or does not end within its bound.
#
#   scripts/batch-check.sh [RUNS] [JOBS] [LOAD]      (default 1000 4 2)
#
# QTP_BATCH_BUILD  the build folder with bin/row-soak and bin/qtp-home
#                  (default build; built first)
# Every run has a temporary folder of its own below one batch folder, so
# that anything left is found and counted; the batch folder is removed at
# the end when nothing was left in it.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-1000}
jobs=${2:-4}
load=${3:-2}
build=${QTP_BATCH_BUILD:-build}
cmake --build "$build" -j "$jobs" --target row-soak qtp-home >/dev/null
bin=$(cd "$build/bin" && pwd)
batch=$(mktemp -d "${TMPDIR:-/tmp}/qtp-batch-XXXXXX")
results=$batch/results
mkdir -p "$results"

# One run: KIND INDEX. Its temporary folder is its own, and its desktop and
# runtime folder are below it.
run_one() {
  local kind=$1 index=$2 bin=$3 batch=$4
  local home=$batch/$kind-$index
  mkdir -p "$home/tmp"
  chmod 700 "$home" "$home/tmp"
  local status=0
  case $kind in
    soak) (cd "$home" && TMPDIR=$home/tmp XDG_RUNTIME_DIR=$home timeout -k 5 120 \
             "$bin/row-soak" 2000 "$index" >"$home/log" 2>&1) || status=$? ;;
    demo) (cd "$home" && TMPDIR=$home/tmp XDG_RUNTIME_DIR=$home timeout -k 5 120 \
             "$bin/qtp-home" --out "$home/out" >"$home/log" 2>&1) || status=$? ;;
  esac
  echo "$status" >"$batch/results/$kind-$index"
  # What the run made for itself goes (its log too, when it passed); what it
  # left in its temporary folder stays, to be counted.
  rm -rf "$home/out" "$home/quillon-ce"
  if [ "$status" -eq 0 ]; then
    rm -f "$home/log"
    rmdir "$home/tmp" 2>/dev/null && rmdir "$home" 2>/dev/null
  fi
  return 0
}
export -f run_one

loaders=()
for ((i = 0; i < load; i++)); do
  nice -n 19 bash -c 'while :; do :; done' &
  loaders+=($!)
done
trap 'kill "${loaders[@]}" 2>/dev/null || true' EXIT

began=$(date +%s)
for ((i = 1; i <= runs; i++)); do printf 'soak %d\ndemo %d\n' "$i" "$i"; done |
  xargs -P "$jobs" -L 1 bash -c 'run_one "$0" "$1" "'"$bin"'" "'"$batch"'"'
elapsed=$(($(date +%s) - began))
kill "${loaders[@]}" 2>/dev/null || true

# What is left: processes that name the batch folder in their command line
# (a player logs into its run's world), their environment (the run's
# TMPDIR, the soak's desktop) or their working folder; and the runs' folders.
sleep 2
left_processes=0
for proc in /proc/[0-9]*; do
  [ "$proc" = "/proc/$$" ] && continue
  found=$( { tr '\0' '\n' <"$proc/cmdline"; tr '\0' '\n' <"$proc/environ"; readlink "$proc/cwd"; } 2>/dev/null |
          grep -c -F -- "$batch/" || true)
  if [ "${found:-0}" -gt 0 ]; then
    left_processes=$((left_processes + 1))
    echo "left: ${proc#/proc/} $(tr '\0' ' ' <"$proc/cmdline" 2>/dev/null)"
  fi
done
failed_soak=$(grep -L '^0$' "$results"/soak-* | wc -l)
failed_demo=$(grep -L '^0$' "$results"/demo-* | wc -l)
left_folders=$(find "$batch" -mindepth 1 -maxdepth 1 ! -name results | wc -l)
left_inside=$(find "$batch" -mindepth 2 ! -path "$results*" | wc -l)
echo "batch-check: $runs soak runs ($failed_soak failed), $runs demo runs ($failed_demo failed), $jobs at a time" \
     "beside $load busy processes, ${elapsed} s"
echo "batch-check: left behind: $left_processes processes, $left_folders run folders ($left_inside entries in them)"
if [ "$failed_soak$failed_demo$left_processes$left_folders" = "0000" ]; then
  rm -rf "$batch"
  echo "batch-check: clean"
else
  echo "batch-check: NOT CLEAN; see $batch" >&2
  exit 1
fi
