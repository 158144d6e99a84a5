#!/usr/bin/env bash
# Checks the module's PE image and the objects it is linked from:
#   check_image.sh OBJDUMP DLL desktop --objects OBJECT...
#   check_image.sh OBJDUMP DLL wince DEF... --objects OBJECT...
# Both: a 32-bit x86 PE of at most 64 KiB, no thread-local data directory,
# the document class asked for by DOMDocument's own identifier, and no
# static constructor, thread-local variable or exception table in any object.
# desktop: imports only from the system DLLs of Win32 (no C++ or thread
# run-time beside the module). wince: subsystem WINDOWSCE 4.20, OS version
# 4.20, DllCharacteristics 0, and per DLL exactly the imports that the .def
# files list under the names that DLL exports.
set -euo pipefail
objdump=$1 dll=$2 kind=$3
shift 3
defs=()
while [ $# -gt 0 ] && [ "$1" != --objects ]; do defs+=("$1"); shift; done
[ "${1:-}" = --objects ] && shift
objects=("$@")
failed=0
fail() { echo "FAIL: $*"; failed=1; }

dump=$("$objdump" -p "$dll")
grep -q "file format pei-i386" <<<"$dump" || fail "not a 32-bit x86 PE: $dll"
size=$(stat -c %s "$dll")
[ "$size" -le 65536 ] || fail "$size bytes, more than 64 KiB"
header() { awk -v k="$1" '$1 == k {print $2; exit}' <<<"$dump"; }
tls=$(awk '/Thread Storage Directory/ {print $3; exit}' <<<"$dump")
[ "${tls:-0}" = 00000000 ] || fail "a thread-local data directory of $tls bytes"

# DOMDocument's class identifier, {2933BF90-7B36-11D2-B20E-00C04F983E60},
# as it lies in memory; the desktop header's rename would ask for another.
od -An -v -tx1 "$dll" | tr -d ' \n' | grep -q 90bf3329367bd211b20e00c04f983e60 ||
  fail "the DOMDocument class identifier is not in the image"

# Imports as "dll name" lines, the DLL's name in lower case.
imports=$(awk '/DLL Name:/ {d = tolower($3); next}
  /^The Export Tables|^There is an export table/ {d = ""}
  d != "" && NF == 3 && $2 ~ /^[0-9]+$/ {print d, $3}' <<<"$dump" | sort)
[ -n "$imports" ] || fail "no imports found"

case "$kind" in
desktop)
  allowed="kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll msimg32.dll ole32.dll oleaut32.dll msvcrt.dll"
  for d in $(awk '{print $1}' <<<"$imports" | sort -u); do
    [[ " $allowed " == *" $d "* ]] || fail "imports from $d"
  done
  ;;
wince)
  [ "$(header Subsystem)" = 00000009 ] || fail "subsystem $(header Subsystem), not WINDOWSCE (9)"
  for field in MajorSubsystemVersion:4 MinorSubsystemVersion:20 MajorOSystemVersion:4 MinorOSystemVersion:20 DllCharacteristics:00000000; do
    [ "$(header "${field%%:*}")" = "${field#*:}" ] || fail "${field%%:*} is $(header "${field%%:*}"), not ${field#*:}"
  done
  # What each .def declares, as the DLL exports it: the name after "==",
  # else the decorated name without its @N.
  expected=$(for def in "${defs[@]}"; do
    awk '/^LIBRARY/ {d = tolower($2); next}
      /^[[:space:]]+[A-Za-z_]/ {n = ($2 == "==") ? $3 : $1; sub(/@[0-9]+$/, "", n); print d, n}' "$def"
  done | sort)
  if [ "$imports" != "$expected" ]; then
    fail "imports differ from the .def lists"
    diff <(echo "$expected") <(echo "$imports") | sed 's/^</  listed, not imported:/; s/^>/  imported, not listed:/' | grep listed || true
  fi
  ;;
*) fail "unknown kind $kind" ;;
esac

# Sections that would need a run-time the module does not link.
for o in "${objects[@]}"; do
  bad=$("$objdump" -h "$o" | awk '$2 ~ /^\.(ctors|init_array|tls|gcc_except_table|eh_frame)/ {print $2}' | tr '\n' ' ')
  [ -z "$bad" ] || fail "$(basename "$o"): $bad"
done
[ ${#objects[@]} -gt 0 ] || fail "no objects given"

[ $failed -eq 0 ] || exit 1
echo "$kind image: $size bytes, $(wc -l <<<"$imports") imports from $(awk '{print $1}' <<<"$imports" | sort -u | tr '\n' ' ')"
