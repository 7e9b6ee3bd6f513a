#!/usr/bin/env bash
# How much faster than real time the whole show records, show and encoding
# together: once as .mp4 (H.264 + AAC) and once as .mkv (lossless + FLAC).
# The goal is at least 20 times real time.
#
#   bench/capture/capture_speed.sh            # build/zolvi on build/data
#   BUILD=dir DATA=dir bench/capture/capture_speed.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${BUILD:-build}
data=${DATA:-$build/data}
goal=20

if [ ! -x "$build/zolvi" ]; then
  echo "capture_speed: $build/zolvi is missing; build first (cmake --build $build)" >&2
  exit 2
fi
if [ ! -f "$data/inzolvi.xm" ]; then
  echo "capture_speed: no data set in $data (inzolvi.xm missing)" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
worst=""
for kind in mp4 mkv; do
  start=$(date +%s.%N)
  status=0
  "$build/zolvi" --data "$data" --capture "$work/show.$kind" >"$work/out" 2>"$work/err" || status=$?
  end=$(date +%s.%N)
  # The show's own status is 1 after a normal run.
  if [ "$status" -ne 1 ] || [ ! -s "$work/show.$kind" ]; then
    echo "capture_speed: recording to .$kind failed (status $status):" >&2
    tail -n 5 "$work/out" "$work/err" >&2
    exit 1
  fi
  # The last progress line: "Recording FILE: M:SS.S of the show, N frames, ..."
  frames=$(tr '\r' '\n' <"$work/err" | sed -n 's/.* \([0-9][0-9]*\) frames,.*/\1/p' | tail -n 1)
  ratio=$(awk -v f="$frames" -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", (f / 70.0) / (e - s) }')
  awk -v k="$kind" -v f="$frames" -v s="$start" -v e="$end" -v r="$ratio" -v g="$goal" \
    'BEGIN { printf "%s: %d frames (%.1f s of show) in %.2f s: %sx real time (goal %dx, %s)\n",
             k, f, f / 70.0, e - s, r, g, (r >= g ? "met" : "NOT met") }'
  worst=$(awk -v a="${worst:-$ratio}" -v b="$ratio" 'BEGIN { print (b < a ? b : a) }')
done
echo "slowest: ${worst}x real time (goal ${goal}x)"
