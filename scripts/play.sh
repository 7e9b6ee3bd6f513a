#!/usr/bin/env bash
# Builds the program and its stand-in data, then plays the show in a window.
# Without a display it records the show to a video file instead.
# Extra arguments go to the program (see: build/zolvi --help).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what playing needs: the program and its data set.
cmake --build build -j"$(nproc)" --target zolvi dataset

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/zolvi --data build/data "$@"
fi
out=build/zolvi-show.mp4
status=0
build/zolvi --data build/data --capture "$out" "$@" || status=$?
# The show's own exit status is 1 after a normal run.
if [ "$status" -le 1 ] && [ -f "$out" ]; then
  echo "No display found: the show was recorded to $out"
  exit 0
fi
exit "$status"
