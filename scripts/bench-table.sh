#!/usr/bin/env bash
# The table of current benchmark figures, from one run: each figure the
# median of five repetitions, beside its floor from the same run, with the
# CPUs it ran on.
#
#   scripts/bench-table.sh [--write] [BUILD]
#
# BUILD is the Linux build (default build/, after `scripts/test.sh linux`).
# The benchmarks run on two CPUs (QTP_BENCH_CPUS, default the last two of
# this machine): the benchmarks of one process on the first; the player
# benchmarks place their two processes themselves, on the first CPU alone
# (cpus:1) and on the first and the second (cpus:2). Prints the table as
# Markdown; with --write also puts it into docs/benchmarks.md between its
# markers.
set -euo pipefail

write=0
if [ "${1:-}" = "--write" ]; then
  write=1
  shift
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
last=$(($(nproc) - 1))
cpus=${QTP_BENCH_CPUS:-$((last > 0 ? last - 1 : 0)),$last}
first=${cpus%%,*}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

repeat=(--benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_min_time=0.3
        --benchmark_color=false)
run() {  # NAME CPUS PROGRAM [ARGS...]: the medians, one line each
  local name=$1 on=$2
  shift 2
  taskset -c "$on" "$@" "${repeat[@]}" 2>/dev/null | grep '_median ' > "$out/$name" || {
    echo "bench-table: $* gave no figures" >&2
    exit 1
  }
}

run row176 "$first" env CE_SCREEN_SIZE=176x220 "$build/bench/row/row_paint_bench"
run row1024 "$first" env CE_SCREEN_SIZE=1024x768 "$build/bench/row/row_paint_bench"
run player "$cpus" "$build/bench/player/player_bench" \
  --benchmark_filter='Floor|SendNextTrack/|SendPreviousTrack/|FindWindowW|LaunchToWindow'
for size in 176x220 240x320 480x640; do
  run "home$size" "$first" env CE_SCREEN_SIZE=$size "$build/bench/home/home_paint_bench"
done

# FILE BENCHMARK: "time unit" of its median, and its x_floor counter if any.
figure() {
  awk -v name="$2" '{ n = $1; sub(/_median$/, "", n); sub(/\/(real|manual)_time$/, "", n); sub(/\/iterations:[0-9]+/, "", n) }
    n == name { x = ""; for (i = 4; i <= NF; i++) if ($i ~ /^x_floor=/) { x = substr($i, 9) }
                v = $2; u = $3
                if (u == "ns" && v >= 1000) { v /= 1000; u = "us" }
                if (u == "us" && v >= 1000) { v /= 1000; u = "ms" }
                if (u == "us") u = "µs"
                printf "%s %s|%s\n", (v >= 100 ? sprintf("%.0f", v) : v >= 10 ? sprintf("%.1f", v) : sprintf("%.2f", v)), u, x; exit }' "$out/$1"
}
rows=()
# ROW LABEL FILE BENCHMARK FLOOR-BENCHMARK PLACEMENT TARGET
row() {
  local label=$1 file=$2 name=$3 floor=$4 placement=$5 target=$6 value ratio floorValue
  IFS='|' read -r value ratio < <(figure "$file" "$name")
  floorValue=-
  [ -n "$floor" ] && floorValue="$(figure "$file" "$floor" | cut -d'|' -f1) (\`$floor\`)"
  [ -n "$ratio" ] && ratio=$(printf '%.2f×' "$ratio") || ratio=-
  rows+=("| $label | $placement | ${value:-missing} | $floorValue | $ratio | $target |")
}
row "Row paint, selected with a glyph, 176×220" row176 PaintSelectedRowWithGlyph PaintFloor "one CPU" "≤ 1.5×"
row "Row paint, selected with a glyph, 1024×768" row1024 PaintSelectedRowWithGlyph PaintFloor "one CPU" "≤ 1.1×"
for n in 1 2; do
  placement=$([ $n = 1 ] && echo "both on one CPU" || echo "split across two CPUs")
  next=$([ $n = 1 ] && echo "≤ 1.3×" || echo "-")
  previous=$([ $n = 1 ] && echo "≤ 1.2×" || echo "-")
  row "\`SendNextTrack\` (lookup, one post)" player "BM_SendNextTrack/cpus:$n" "BM_PostFloor/cpus:$n" "$placement" "$next"
  row "\`SendPreviousTrack\` (lookup, two sends, one post)" player "BM_SendPreviousTrack/cpus:$n" \
    "BM_PreviousTrackFloor/cpus:$n" "$placement" "$previous"
  row "Bare round trip (reference)" player "BM_SocketRoundTripFloor/cpus:$n" "" "$placement" "-"
  row "Player launch to its window" player "BM_LaunchToWindow/cpus:$n" "" "$placement" "-"
done
row "\`FindWindowW\` of the player" player BM_FindWindowW "" "one process, two CPUs allowed" "-"
for size in 176x220 240x320 480x640; do
  label=${size/x/×}
  row "Home screen, whole repaint, $label" "home$size" PaintWholeScreen "" "one CPU" "-"
  move=-
  [ $size = 176x220 ] && move="≤ 20 µs"
  [ $size = 480x640 ] && move="≤ 200 µs"
  row "Home screen, selection move, $label" "home$size" MoveSelection "" "one CPU" "$move"
done
row "Home screen, selection move to its PNG frame written, 176×220" home176x220 MoveSelectionAndWriteTheFrame "" \
  "one CPU" "≤ 1 ms"
row "Home screen, whole repaint to its PNG frame written, 176×220" home176x220 PaintWholeScreenAndWriteTheFrame "" \
  "one CPU" "-"

{
  echo "Made by \`scripts/bench-table.sh\` on $(date -u +%Y-%m-%d) ($(nproc) CPUs, load average $(cut -d' ' -f1 /proc/loadavg) at the end; CPUs $cpus)."
  echo
  echo "| Work | Placement | Median of 5 | Floor, same run | × floor | Target |"
  echo "|---|---|---|---|---|---|"
  printf '%s\n' "${rows[@]}"
} > "$out/table"
cat "$out/table"

if [ $write = 1 ]; then
  doc=$root/docs/benchmarks.md
  awk -v table="$out/table" '
    /<!-- bench-table begin -->/ { print; while ((getline line < table) > 0) print line; skip = 1; next }
    /<!-- bench-table end -->/ { skip = 0 }
    !skip { print }' "$doc" > "$out/doc"
  grep -q '<!-- bench-table begin -->' "$out/doc" || { echo "bench-table: $doc has no markers" >&2; exit 1; }
  cp "$out/doc" "$doc"
fi
