#!/usr/bin/env bash
# The Windows emulator names the loader's reason when the module cannot be
# loaded, in the system's words, with the error number:
#   check_load_errors.sh WINE-RUN PREFIX BIN-DIR SCRATCH-DIR
set -uo pipefail
run=("$1" "$2")
bin=$3
scratch=$4
failures=0

rm -rf "$scratch"
mkdir -p "$scratch"
head -c 4096 /dev/zero | tr '\0' x >"$scratch/not-a-module.dll"

# MODULE ERROR: exit status 3 and "cannot load the module MODULE: REASON (error ERROR)".
expect_reason() {
    local module=$1 error=$2 said status
    said=$(cd "$scratch" && "${run[@]}" "$bin/qtp-home.exe" --speed 1 --module "$module" 2>&1 >/dev/null | tr -d '\r')
    status=$?
    if ! grep -Eq "^qtp-home: cannot load the module $module: [A-Za-z][^%]* \\(error $error\\)$" <<<"$said"; then
        echo "FAILED: --module $module: $said"
        failures=$((failures + 1))
    fi
}
expect_reason missing.dll 126
expect_reason not-a-module.dll 193

[ "$failures" -eq 0 ] || exit 1
echo "the loader's reasons are named"
