#!/usr/bin/env bash
# Runs a Windows program under Wine in a private prefix, made on first use:
#   wine-run.sh PREFIX PROGRAM [ARGUMENTS...]
# The prefix is 32-bit, has no display driver (windows are made without a
# display), no Mono or Gecko (whose installers would ask on screen) and no
# debugger for crashes (a crashed test ends at once instead of waiting in
# winedbg).
# Concurrent runs wait for the one that makes the prefix.
set -euo pipefail
prefix=$1
shift
command -v wine >/dev/null || { echo "wine-run.sh: wine is not installed (scripts/deps.sh installs it)" >&2; exit 2; }

export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d" DISPLAY=
unset WAYLAND_DISPLAY

make_prefix() {
    rm -rf "$prefix"
    mkdir -p "$prefix"
    wineboot -i >/dev/null 2>&1
    wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    wineserver -w
    [ -f "$prefix/system.reg" ] || { echo "wine-run.sh: wineboot made no prefix in $prefix" >&2; return 1; }
    touch "$prefix/.qtp-ready"
}

if [ ! -f "$prefix/.qtp-ready" ]; then
    mkdir -p "$(dirname "$prefix")"
    exec 9>"$prefix.lock"
    flock 9
    [ -f "$prefix/.qtp-ready" ] || make_prefix
    exec 9>&-
fi

exec wine "$@"
