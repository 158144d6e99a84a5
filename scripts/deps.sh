#!/usr/bin/env bash
# Installs the Debian packages that are missing, as root directly, otherwise
# through sudo, otherwise it prints the one command to run and stops.
#
#   scripts/deps.sh demo   what building and running the emulator needs
#   scripts/deps.sh        that, and what the tests need (test frameworks,
#                          benchmarks, clang for the sanitizers and fuzzing,
#                          clang-format for the layout check,
#                          mingw-w64 and Wine for the Windows build, a virtual
#                          display for the interactive mode's test, cabextract
#                          for the CE cabinet's test, valgrind for the
#                          instruction counts of scripts/paint-instructions.sh)
set -euo pipefail

# Building the module, the platform, the emulator and the player; the fonts
# the sample home screen names.
demo_packages=(
  build-essential cmake pkg-config
  libsqlite3-dev libxml2-dev libfreetype-dev libfontconfig-dev libpng-dev libsdl2-dev libwebp-dev
  fonts-dejavu-core fonts-liberation2
)
test_packages=(
  libgtest-dev libgmock-dev googletest libbenchmark-dev nlohmann-json3-dev
  clang libclang-rt-14-dev llvm clang-format
  g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32:i386 cabextract
  xvfb xauth xdotool valgrind
)

case ${1:-all} in
  demo) packages=("${demo_packages[@]}") ;;
  all) packages=("${demo_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: scripts/deps.sh [demo]" >&2; exit 2 ;;
esac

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
if printf '%s\n' "${missing[@]}" | grep -q ':i386$'; then
  dpkg --print-foreign-architectures | grep -qx i386 || i386=(dpkg --add-architecture i386)
fi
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
