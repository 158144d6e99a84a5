#!/usr/bin/env bash
# The pixel differential: the emulator's scripted run, the same layout,
# scheme and keys, on the Linux build and on the Windows build under Wine
# with the real DLL (and the stand-in player, started first: the phone's
# shell names mean nothing to Wine's shell). Every frame must agree outside
# the host's own text rows, which are anti-aliased and masked. The row is
# restored on both builds from one settings record, whose font asks for
# NONANTIALIASED_QUALITY (the layout has no attribute for it) in a face
# that both builds have, so that the label and the icon are compared too.
#   check_frames.sh WINE-RUN PREFIX WINDOWS-BIN LINUX-BIN OUT-DIR
# A difference fails and leaves both frames and a difference picture in
# OUT-DIR.
set -uo pipefail
. "$(dirname "$0")/player.sh"
run=("$1" "$2")
windows_bin=$3
linux_bin=$4
out=$5
# Under Wine the clock is real: the row's reset, two seconds after the
# action, must come before the next key on a loaded machine too, so the key
# comes seconds after it (the Linux run's emulated clock orders them the same).
keys="down@0 action@500 right@5000"
# The sample layout on the 176x220 screen: the status bar (0-18), rows of
# 20 pixels below it, the host's texts in rows 1, 3 and 4, the plug-in's row
# in row 2, the soft-key bar (200-220). The host's own text is masked: the
# status bar's time of day, the rows' texts and the soft keys' labels. In
# the label "Quillon Tunes" the last glyph stands one pixel further right on
# Wine than on the stand-in (the advance after "e"), so its box is masked.
masks=(60,0,116,18 0,18,176,38 0,58,176,98 104,38,112,58 0,201,176,220)
# One time of day on both builds.
date=2026-12-22T09:41
# The settings record's font quality: 16 bytes of cache header, 24 of the
# row's entry, 12 of colours, then lfQuality at 26 in the LOGFONTW.
quality_offset=78
NONANTIALIASED_QUALITY='\x03'

for program in "$linux_bin/qtp-home" "$linux_bin/qtp-frame-compare" "$windows_bin/qtp-home.exe" "$windows_bin/qtp-player.exe"; do
    [ -x "$program" ] || { echo "missing $program (build the Linux build first: scripts/test.sh does)"; exit 1; }
done
rm -rf "$out"
mkdir -p "$out/linux" "$out/windows" "$out/state" "$out/record" "$out/linux-state"

# The record: the row as the layout configures it, saved by a first run.
"$linux_bin/qtp-home" --fresh --state "$out/record" --out "$out/record" --keys "down@0" >"$out/record.log" 2>&1 ||
    { echo "the run that saves the row failed:"; cat "$out/record.log"; exit 1; }
grep -q 'font-face="Liberation Sans"' "$(dirname "$0")/../../samples/home/home.xml" ||
    { echo "the sample layout no longer names Liberation Sans, which both builds have"; exit 1; }
printf "$NONANTIALIASED_QUALITY" | dd of="$out/record/row-cache.bin" bs=1 seek=$quality_offset conv=notrunc status=none
cp "$out/record/row-cache.bin" "$out/linux-state/"
cp "$out/record/row-cache.bin" "$out/state/"

"$linux_bin/qtp-home" --state "$out/linux-state" --date "$date" --out "$out/linux" --keys "$keys" >"$out/linux.log" 2>&1 ||
    { echo "the Linux run failed:"; cat "$out/linux.log"; exit 1; }

start_player "${run[@]}" "$windows_bin/qtp-player.exe" "$out/state/player.log" "$out/player.out" || exit 1
"${run[@]}" "$windows_bin/qtp-home.exe" --state "$out/state" --date "$date" --speed 1 --out "$out/windows" --keys "$keys" \
    >"$out/windows.log" 2>&1
status=$?
# The emulator closes the player at its end.
stop_player
[ "$status" -eq 0 ] || { echo "the Windows run failed ($status):"; cat "$out/windows.log"; exit 1; }

frames() { grep -o 'frame [0-9]* ([a-z]*)' "$1" | tr '\n' ' '; }
if [ "$(frames "$out/linux.log")" != "$(frames "$out/windows.log")" ]; then
    echo "the frames differ: Linux $(frames "$out/linux.log"); Windows $(frames "$out/windows.log")"
    exit 1
fi
grep -q 'player *next' "$out/windows.log" || { echo "the player under Wine had no next command:"; cat "$out/windows.log"; exit 1; }
for log in "$out/linux.log" "$out/windows.log"; do
    grep -q 'IPersistStream::Load(532 bytes from the cache) on row 2 -> S_OK' "$log" ||
        { echo "the row was not restored from the record:"; cat "$log"; exit 1; }
    # Both builds trace the module's own command to the player.
    grep -q 'outgoing *PostMessageW(0x[0-9A-F]* "Quillon Tunes", WM_COMMAND 40031 next track, 0) -> TRUE' "$log" ||
        { echo "the module's command to the player is not in the trace:"; cat "$log"; exit 1; }
done

failures=0
count=0
for linux_frame in "$out"/linux/frame-*.png; do
    name=$(basename "$linux_frame" .png)
    count=$((count + 1))
    if ! "$linux_bin/qtp-frame-compare" "$linux_frame" "$out/windows/$name.png" "$out/$name.difference.png" "${masks[@]}"; then
        echo "$name differs: $linux_frame, $out/windows/$name.png, $out/$name.difference.png"
        failures=$((failures + 1))
    fi
done
[ "$count" -gt 0 ] || { echo "no frames were written"; exit 1; }
[ "$failures" -eq 0 ] || exit 1
echo "$count frames agree outside the masked text"
echo "by design: under Wine the module's off-screen buffer is as large as Wine's screen (1024x768), not the phone's 176x220;"
echo "the Windows run's clock is real time, the device version and platform type are Wine's own"
