#!/usr/bin/env bash
# Instructions of one row paint (row_paint_bench's PaintSelectedRowWithGlyph)
# counted by callgrind: a count that does not depend on the machine's load,
# to judge a change of the drawing by.
#
#   scripts/paint-instructions.sh [BUILD] [TOP]
#
# BUILD is the Linux build (default build/). Runs the benchmark twice under
# callgrind, counting inside PaintRow only: once for a single paint, once for
# a few hundred; the difference over the extra paints leaves out what only the
# first paint does (the font system's start). Prints the instructions a
# paint, those of the buffer copies (the C library's memcpy; callgrind counts
# its string move one instruction a byte) and the rest, then the TOP (default
# 25) functions by their own instructions a paint.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
top=${2:-25}
bench=$build/bench/row/row_paint_bench
[ -x "$bench" ] || { echo "paint-instructions: no $bench (build row_paint_bench)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "paint-instructions: needs valgrind (scripts/deps.sh)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

profile() {  # FILE MIN_TIME
  valgrind --tool=callgrind --toggle-collect='PlayerRowPlugin::PaintRow*' --callgrind-out-file="$1" \
    "$bench" --benchmark_filter='^PaintSelectedRowWithGlyph/' --benchmark_min_time="$2" >/dev/null 2>&1
}
profile "$out/one" 0.0000001
profile "$out/many" 2

# The number of PaintRow calls in a profile: the calls= lines after each
# call to its function id.
paints() {
  awk '/^c?fn=\([0-9]+\) PlayerRowPlugin::PaintRow/ && id == "" { match($0, /\([0-9]+\)/); id = substr($0, RSTART, RLENGTH) }
       id != "" && index($0, "cfn=" id) == 1 { take = 1; next }
       take && /^calls=/ { split($0, a, /[= ]/); n += a[2]; take = 0 }
       END { print n + 0 }' "$1"
}
# Own instructions by function, one "COUNT NAME" line each.
own() {
  callgrind_annotate --auto=no --threshold=100 "$1" 2>/dev/null |
    awk '/^ *[0-9,]+ \(/ && !/PROGRAM TOTALS/ {
           count = $1; gsub(",", "", count); $1 = ""; $2 = ""
           name = $0; sub(/^ +/, "", name); sub(/ \[[^]]*\]$/, "", name); sub(/^[^:]*:/, "", name)
           print count "\t" name }'
}
one=$(paints "$out/one")
many=$(paints "$out/many")
extra=$((many - one))
if [ "$one" -lt 1 ] || [ "$extra" -lt 1 ]; then
  echo "paint-instructions: too few paints ($one, $many)" >&2
  exit 1
fi

own "$out/one" > "$out/one.own"
own "$out/many" > "$out/many.own"
awk -F'\t' -v extra="$extra" -v top="$top" -v paints="$many" '
  NR == FNR { before[$2] += $1; next }
  { after[$2] += $1 }
  END {
    for (f in after) {
      per = (after[f] - before[f]) / extra
      total += per
      if (f ~ /memcpy|memmove/) copies += per
      if (per >= 1) printf "%10.0f  %s\n", per, f | "sort -rn | head -n " top " > /dev/stderr"
    }
    printf "paints %d; instructions a paint %.0f: buffer copies %.0f, the rest %.0f\n", paints, total, copies, total - copies
  }' "$out/one.own" "$out/many.own" 2>"$out/top"
cat "$out/top"
