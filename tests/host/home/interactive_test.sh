#!/usr/bin/env bash
# qtp-home --interactive on a virtual display: key presses reach the row
# and the player, S writes a screenshot of the zoomed screen with the
# player's strip, H shows and hides the key map, R reads an edited layout
# again, Escape ends the run. Without a display it says so and suggests the
# scripted mode.
# The strip follows the player's lines: a screenshot right after the
# player's answer to Right shows the same strip as one after the next
# repaint. Arguments: the qtp-home program, the frame comparer.
set -euo pipefail
home_program=$1
compare=$2
work=$(mktemp -d)
xvfb_pid=
home_pid=
cleanup() {
  [ -n "$home_pid" ] && kill "$home_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/trace.txt" ] && cat "$work/trace.txt" >&2; exit 1; }

# No display: a clear message and the scripted mode suggested.
if env -u DISPLAY -u WAYLAND_DISPLAY "$home_program" --interactive --out "$work/none" 2>"$work/nodisplay.txt"; then
  fail "--interactive without a display succeeded"
fi
grep -q "no display" "$work/nodisplay.txt" || fail "no message about the display: $(cat "$work/nodisplay.txt")"
grep -q -- "--keys" "$work/nodisplay.txt" || fail "the scripted mode is not suggested"

# A display of our own: Xvfb tells its number on a descriptor.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"

samples=$(dirname "$0")/../../../samples
cp "$samples/home/home.xml" "$work/home.xml"
"$home_program" --interactive --speed 2 --zoom 2 --layout "$work/home.xml" --out "$work/out" --trace "$work/trace.json" \
  >"$work/trace.txt" 2>&1 &
home_pid=$!
wait_for() {  # a pattern in the trace, within a bound
  for _ in $(seq 1 200); do grep -q "$1" "$work/trace.txt" && return 0; sleep 0.05; done
  fail "no \"$1\" in the trace"
}
wait_count() {  # a pattern on N lines of the trace, within a bound
  for _ in $(seq 1 200); do [ "$(grep -c "$1" "$work/trace.txt")" -ge "$2" ] && return 0; sleep 0.05; done
  fail "fewer than $2 \"$1\" in the trace"
}
wait_for "frame 2 (start)"
window=$(xdotool search --sync --name "qtp-home" | head -n1)
xdotool windowfocus --sync "$window"
xdotool key --window "$window" Down
wait_for "row 2 is selected"
xdotool key --window "$window" Return
wait_for "HandleEvent(action) on row 2 -> S_OK"
wait_for "player     playpause"
xdotool key --window "$window" Right
wait_for "HandleEvent(key VK_RIGHT) on row 2 -> S_OK"
wait_for "player     next track=2/5"
xdotool key --window "$window" s
wait_count "screenshot " 1
wait_count "(reset)" 2
xdotool key --window "$window" s
wait_count "screenshot " 2
xdotool key --window "$window" h
xdotool key --window "$window" h
sed -i 's|<text>No new messages</text>|<text>Two new messages</text>|' "$work/home.xml"
xdotool key --window "$window" r
wait_for "row 3: the host's text \"Two new messages\""
wait_for "IPersistStream::Save and Load(532 bytes) on row 2 -> S_OK"
wait_for "(reload)"
xdotool key --window "$window" Escape
for _ in $(seq 1 200); do kill -0 "$home_pid" 2>/dev/null || break; sleep 0.05; done
wait "$home_pid" || fail "qtp-home ended with status $?"
home_pid=
shots=($(grep "screenshot " "$work/trace.txt" | awk '{print $NF}'))
shot=${shots[0]}
[ -f "$shot" ] || fail "no screenshot was written"
# The screen (352x440 at zoom 2) masked: the strips alone compared.
"$compare" "$shot" "${shots[1]}" "$work/strip-difference.png" 0,0,352,440 >/dev/null ||
  fail "the strip did not follow the player's line: $shot, ${shots[1]}"
# The PNG's size from its header: the 176x220 screen and the 18-pixel strip, twice.
size=$(od -An -tu1 -j16 -N8 "$shot" | awk '{print ($1*16777216+$2*65536+$3*256+$4) "x" ($5*16777216+$6*65536+$7*256+$8)}')
[ "$size" = "352x476" ] || fail "the screenshot is $size, not the zoomed screen with the strip"
grep -q "player     closing" "$work/trace.txt" || fail "the player was not closed at the end"
echo "interactive mode: keys, player, screenshot, key map and reload as expected"
