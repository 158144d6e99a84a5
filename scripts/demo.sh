#!/usr/bin/env bash
# Builds the project and runs the home-screen emulator's demo on built-in
# defaults: frames and a contact sheet in ./qtp-home-output, the trace on
# standard output.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
exec build/bin/qtp-home "$@"
