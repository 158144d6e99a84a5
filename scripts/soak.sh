#!/usr/bin/env bash
# The row soak on the release build: a host drives one row through PRESSES
# key presses and paints (default 100000) on a fast platform clock, while
# the stand-in player is killed and closed at random; it prints what the
# process holds as it goes and fails unless memory, descriptors, GDI objects
# and threads stay flat.
#
#   scripts/soak.sh [PRESSES] [SEED]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target row-soak
build/bin/row-soak "${1:-100000}" ${2:+"$2"}
