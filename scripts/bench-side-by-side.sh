#!/usr/bin/env bash
# The row paint and the command to a player in another process, measured in
# one run on the Linux build and on the Windows build under Wine. Run after
# scripts/test.sh (it uses the build and build-windows directories). Wine's
# screen is 1024x768, so the Linux build's paint is measured at that size
# too, beside its own 176x220.
set -euo pipefail
cd "$(dirname "$0")/.."
wine_run=(tests/windows/wine-run.sh "$PWD/build-windows/wine-prefix")

echo "== Linux build, screen 176x220"
build/bench/row/row_paint_bench --benchmark_filter='^(PaintFloor|BareBufferWork|PaintSelectedRowWithGlyph)(/|$)' 2>/dev/null | grep -E '^(Bare|Paint)'
echo "== Linux build, screen 1024x768"
CE_SCREEN_SIZE=1024x768 build/bench/row/row_paint_bench --benchmark_filter='^(PaintFloor|BareBufferWork|PaintSelectedRowWithGlyph)(/|$)' 2>/dev/null |
    grep -E '^(Bare|Paint)'
build/bench/player/player_bench --benchmark_filter='BM_SendNextTrack/|BM_FindPlayerWindow' 2>/dev/null | grep -E '^BM_'
echo "== Windows build under Wine, screen 1024x768 (wall-clock time per iteration)"
"${wine_run[@]}" build-windows/bench/row_paint_bench.exe
"${wine_run[@]}" build-windows/bench/player_commands_bench.exe
