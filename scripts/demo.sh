#!/usr/bin/env bash
# Builds the home-screen emulator and runs its demo: the frames and the
# contact sheet go to ./qtp-home-output in the current folder, the trace to
# standard output. Options are passed on to qtp-home (qtp-home --help).
set -euo pipefail
here=$PWD
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/deps.sh demo

# The Linux build folder is the one the test command uses too; a first
# configuration leaves the tests out, a later one keeps what it finds.
build=$root/build
settings=()
[ -f "$build/CMakeCache.txt" ] || settings=(-DQTP_TESTS=OFF -DQTP_BENCHMARKS=OFF)
log=$build/demo-build.log
mkdir -p "$build"
echo "Configuring $build (its log: $log)"
if ! cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${settings[@]}" >"$log" 2>&1; then
  cat "$log" >&2
  echo "demo.sh: configuring failed (above)" >&2
  exit 1
fi
# One line a step: the build tool's own progress lines, compiler messages as
# they come.
echo "Building the emulator, the module and the player"
set +e
cmake --build "$build" -j "$(nproc)" --target qtp-home 2>&1 | tee -a "$log" |
  grep --line-buffered -v -e '^Consolidate compiler generated dependencies' -e '^make\[[0-9]*\]: '
built=${PIPESTATUS[0]}
set -e
if [ "$built" -ne 0 ]; then
  echo "demo.sh: the build failed (above; the whole log: $log)" >&2
  exit 1
fi

out=qtp-home-output
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  [ "${args[i]}" = --out ] && [ $((i + 1)) -lt ${#args[@]} ] && out=${args[i + 1]}
done
cd "$here"
start=$(mktemp)
trap 'rm -f "$start"' EXIT
status=0
"$build/bin/qtp-home" "$@" || status=$?
sheet=$(realpath -m "$out/contact-sheet.png")
if [ "$status" -eq 0 ] && [ "$sheet" -nt "$start" ]; then
  echo
  echo "The contact sheet: $sheet"
fi
exit "$status"
