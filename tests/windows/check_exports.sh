#!/usr/bin/env bash
# Checks the Windows DLL's header and export table: a 32-bit x86 PE whose
# exports are exactly the four functions of a COM server, by name.
set -euo pipefail
objdump=$1
dll=$2
dump=$("$objdump" -p "$dll")
grep -q "file format pei-i386" <<<"$dump" || { echo "not a 32-bit x86 PE: $dll"; exit 1; }
names=$(awk '/\[Ordinal\/Name Pointer\] Table/{t=1; next} t && /^[[:space:]]*\[/{print $NF} t && /^$/{t=0}' <<<"$dump" | sort)
expected=$(printf '%s\n' DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer)
if [ "$names" != "$expected" ]; then
  echo "exports differ"; echo "expected:"; echo "$expected"; echo "found:"; echo "$names"; exit 1
fi
echo "exports: $(tr '\n' ' ' <<<"$names")"
