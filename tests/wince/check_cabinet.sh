#!/usr/bin/env bash
# Checks the CE installation cabinet with Debian's cabextract:
#   check_cabinet.sh CABINET DLL LAYOUT SCRATCH-DIR
# cabextract lists and tests it; the setup file (.000) says x86, CE 4.20 or
# later, and names the DLL in \Windows, the class's InprocServer32 with the
# DLL's path on the phone and the home layout in \Application Data\Home;
# the numbered files are the DLL and the layout, byte for byte. Names are
# compared without regard to case, as the registry does.
set -euo pipefail
cabinet=$1 dll=$2 layout=$3 scratch=$4
failed=0
fail() { echo "FAIL: $*"; failed=1; }
command -v cabextract >/dev/null || { echo "cabextract is not installed (scripts/deps.sh installs it)"; exit 1; }

listing=$(cabextract -l "$cabinet") || fail "cabextract -l refused the cabinet"
echo "$listing"
cabextract -t "$cabinet" >/dev/null || fail "cabextract -t found damage"
rm -rf "$scratch" && mkdir -p "$scratch"
cabextract -q -d "$scratch" "$cabinet"
setup=$(find "$scratch" -name '*.000')
[ -n "$setup" ] || { echo "FAIL: no .000 setup file"; exit 1; }
[ "$(head -c 4 "$setup")" = MSCE ] || fail "the setup file has no MSCE signature"
word() { od -An -tu4 -j "$1" -N 4 "$setup" | tr -d ' '; }
[ "$(word 20)" = 386 ] || fail "architecture $(word 20), not x86 (386)"
[ "$(word 24).$(word 28)" = 4.20 ] || fail "minimum CE version $(word 24).$(word 28), not 4.20"
text=$(tr '\0' '\n' <"$setup")
for needed in Windows QTP_HomePlugin.dll CLSID '{5A3E9C21-7B4D-4F18-9E62-0C1D2B3A4F50}' InprocServer32 \
    'QTP_Plugin' '\Windows\QTP_HomePlugin.dll' 'Application Data' Home QuillonTunes.home.xml; do
  grep -qiF -- "$needed" <<<"$text" || fail "the setup file does not name $needed"
done
cmp -s "$(find "$scratch" -name '*.001')" "$dll" || fail "file 1 is not the DLL"
cmp -s "$(find "$scratch" -name '*.002')" "$layout" || fail "file 2 is not the layout"
[ $failed -eq 0 ] && echo "cabinet: $(stat -c %s "$cabinet") bytes, x86, CE 4.20"
exit $failed
