#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when
# any is missing: as root directly, otherwise through sudo, otherwise it
# prints the one command to run and stops.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsqlite3-dev libxml2-dev libfreetype-dev libfontconfig-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  fonts-dejavu-core fonts-liberation2
  clang libclang-rt-14-dev llvm
  libsdl2-dev xvfb xauth xdotool
  wine wine32:i386 googletest
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
# Wine runs the 32-bit Windows build with the i386 architecture's packages.
i386=()
dpkg --print-foreign-architectures | grep -qx i386 || i386=(dpkg --add-architecture i386)
if [ "$(id -u)" -eq 0 ]; then
  [ ${#i386[@]} -eq 0 ] || "${i386[@]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  [ ${#i386[@]} -eq 0 ] || sudo "${i386[@]}"
  sudo apt-get update -qq
  sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
else
  echo "Some packages are missing. Run this, then try again:" >&2
  [ ${#i386[@]} -eq 0 ] || echo "  sudo ${i386[*]} && sudo apt-get update" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
