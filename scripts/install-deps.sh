#!/usr/bin/env bash
# Installs, from Debian's packages, everything that building, testing and
# playing the show needs. Does nothing when it is all there already.
set -euo pipefail

PACKAGES=(
  # toolchain and build
  g++ cmake make pkg-config clang libclang-rt-14-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev ncompress xvfb xauth python3
  # a sound server of the tests' own (a null sink and its recording), and keys for the window
  pulseaudio pulseaudio-utils xdotool
  # platform: window, audio, music
  libsdl2-dev libopenmpt-dev libxmp-dev libpulse-dev
  # capture: video encoding and PNG frames
  ffmpeg libpng-dev
  # stand-in data: text set in a real font
  libfreetype-dev fonts-dejavu-core
  # the Debian package and its checks
  dpkg-dev file lintian man-db desktop-file-utils
  # the web version: compiler, and the browser its tests drive
  emscripten chromium
)
# node and npm (the page's packages, the browser tests): Debian's, unless
# the machine has them from elsewhere already.
command -v node >/dev/null 2>&1 || PACKAGES+=(nodejs)
command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
