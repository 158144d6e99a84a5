#!/usr/bin/env bash
# Registers and unregisters the Windows DLL with regsvr32 under Wine and
# reads the class key back with Wine's registry tool; once registered, a
# fresh process creates a row through Wine's COM by class identifier alone:
#   check_regsvr32.sh WINE-RUN PREFIX DLL SCRATCH-DIR ACTIVATION-PROBE
# regsvr32 answers 0 when DllRegisterServer/DllUnregisterServer succeeded, 3
# when the file cannot be loaded as a DLL and 5 when the function failed.
set -uo pipefail
run=("$1" "$2")
dll=$3
scratch=$4
probe=$5
key='HKCR\CLSID\{5A3E9C21-7B4D-4f18-9E62-0C1D2B3A4F50}'
failures=0

fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# regsvr32 ARGS... must answer the expected code.
expect_code() {
    local expected=$1 code
    shift
    "${run[@]}" regsvr32 /s "$@" >/dev/null 2>&1
    code=$?
    [ "$code" -eq "$expected" ] || fail "regsvr32 /s $* answered $code, expected $expected"
}

# The default value of a key, as "TYPE DATA", or nothing when there is none
# (which reg shows as "(value not set)").
default_value() {
    "${run[@]}" reg query "$1" /ve 2>/dev/null | tr -d '\r' | grep -v '(value not set)' |
        sed -n 's/^ *(Default) *\(REG_[A-Z_]*\) *\(.*\)$/\1 \2/p'
}

key_exists() { "${run[@]}" reg query "$1" >/dev/null 2>&1; }

rm -rf "$scratch"
mkdir -p "$scratch"
"${run[@]}" reg delete "$key" /f >/dev/null 2>&1

# A good DLL: both values, the server's path as Wine's loader names it.
windows_path=$(WINEPREFIX=$2 WINEDEBUG=-all winepath -w "$dll" 2>/dev/null)
expect_code 0 "$dll"
[ "$(default_value "$key")" = "REG_SZ QTP_Plugin" ] ||
    fail "class key's value is '$(default_value "$key")'"
server=$(default_value "$key\\InprocServer32")
[ "${server,,}" = "reg_sz ${windows_path,,}" ] || fail "InprocServer32 is '$server', expected the path $windows_path"
expect_code 0 "$dll"  # a second registration writes the values again

created=$("${run[@]}" "$probe" create 2>&1 | tr -d '\r')
for fact in "loaded-before 0" "create 0" "loaded-after 1" "height 20" "selectable 1" "persist 0" \
    "class-id-matches 1" "unload-while-alive 1" "release 0" "unload-after-release 0"; do
    grep -qx "$fact" <<<"$created" || fail "created through COM: no '$fact' in: $created"
done
path=$(sed -n 's/^module-path //p' <<<"$created")
[ "${path,,}" = "${windows_path,,}" ] || fail "created through COM from '$path', expected $windows_path"

expect_code 0 /u "$dll"
key_exists "$key" && fail "the class key is still there after unregistering"
expect_code 5 /u "$dll"  # nothing left to unregister: DllUnregisterServer fails

# Loaded under another file name the module does not find itself: the class
# key and an empty InprocServer32 key stay behind.
cp "$dll" "$scratch/renamed.dll"
expect_code 5 "$scratch/renamed.dll"
[ "$(default_value "$key")" = "REG_SZ QTP_Plugin" ] || fail "renamed: class key's value is '$(default_value "$key")'"
key_exists "$key\\InprocServer32" || fail "renamed: no InprocServer32 key"
[ -z "$(default_value "$key\\InprocServer32")" ] || fail "renamed: InprocServer32 has a value"
"${run[@]}" reg delete "$key" /f >/dev/null 2>&1

# Files that are no DLL.
expect_code 3 "$scratch/missing.dll"
echo "not a module" >"$scratch/text.dll"
expect_code 3 "$scratch/text.dll"

[ "$failures" -eq 0 ] && echo "regsvr32: registration, unregistration and failures as expected"
exit $((failures > 0))
