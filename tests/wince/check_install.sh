#!/usr/bin/env bash
# The CE installation cabinet installed by the emulator under Wine, which
# then runs the installed CE DLL itself (its coredll.dll is the test one, on
# Wine's search path: on a phone it is the system's own):
#   check_install.sh WINE-RUN PREFIX BIN CABINET OUT-DIR
# The scripted run must register the installed DLL, create the row from the
# installed layout and command the player; a truncated copy of the cabinet
# is refused with exit status 2 and installs nothing.
set -uo pipefail
. "$(dirname "$0")/../windows/player.sh"
run=("$1" "$2")
bin=$3 cabinet=$4 out=$5
rm -rf "$out"
mkdir -p "$out/state"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

head -c 1000 "$cabinet" >"$out/truncated.cab"
"${run[@]}" "$bin/qtp-home.exe" --install "$out/truncated.cab" --state "$out/refused" --out "$out/refused-out" \
    >"$out/refused.log" 2>&1
status=$?
[ "$status" -eq 2 ] || fail "a truncated cabinet: exit status $status, not 2"
grep -q "truncated cabinet.*nothing is installed" "$out/refused.log" || fail "a truncated cabinet: $(cat "$out/refused.log")"
[ ! -e "$out/refused" ] || fail "a truncated cabinet left $out/refused behind"

start_player "${run[@]}" "$bin/qtp-player.exe" "$out/state/player.log" "$out/player.out" || exit 1
"${run[@]}" "$bin/qtp-home.exe" --install "$cabinet" --state "$out/state" --boots 1 --speed 1 --out "$out/frames" \
    --keys "down@0 action@500 right@2500" >"$out/home.log" 2>&1
status=$?
stop_player
[ "$status" -eq 0 ] || fail "the run from the installed cabinet: exit status $status"
for line in 'install .*2 files into' 'register .*DllRegisterServer in .*device.Windows.QTP_HomePlugin.dll succeeded' \
    'layout .*Application Data.Home.QuillonTunes.home.xml: ' 'CoCreateInstance(.*) on row 2 -> S_OK' 'player *next'; do
  grep -q "$line" "$out/home.log" || fail "no line '$line' in the run's trace"
done
[ $failed -eq 0 ] || { cat "$out/home.log"; exit 1; }
echo "the installed CE DLL ran: $(grep -c ' frame ' "$out/home.log") frames"
