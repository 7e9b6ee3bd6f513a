#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the normal build, the
# same tests under AddressSanitizer + UndefinedBehaviorSanitizer, and a
# short bounded run of every fuzz target. Every build treats warnings as
# errors.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

JOBS=$(nproc)
FUZZ_SECONDS=${FUZZ_SECONDS:-20}

echo "== normal build and tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOLVI_WERROR=ON >/dev/null
cmake --build build -j"$JOBS"
ctest --test-dir build --output-on-failure -j"$JOBS"

echo "== sanitizer build (ASan + UBSan) and tests"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZOLVI_SANITIZE=ON -DZOLVI_BENCH=OFF \
  -DZOLVI_WERROR=ON >/dev/null
cmake --build build-asan -j"$JOBS"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$JOBS"

echo "== fuzz targets, ${FUZZ_SECONDS}s each"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZOLVI_FUZZ=ON -DZOLVI_TESTS=OFF -DZOLVI_BENCH=OFF -DZOLVI_WERROR=ON >/dev/null
cmake --build build-fuzz -j"$JOBS" --target fuzzers
shopt -s nullglob
for fuzzer in build-fuzz/fuzzers/*; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  work=$(mktemp -d)
  if [ -d "fuzz/corpus/$name" ]; then cp -r "fuzz/corpus/$name/." "$work/"; fi
  echo "-- $name"
  "$fuzzer" "$work" -max_total_time="$FUZZ_SECONDS" -rss_limit_mb=2048 -print_final_stats=1 2>&1 | tail -n 3
  rm -rf "$work"
done
echo "== web build and headless-browser tests"
ZOLVI_WERROR=ON ./scripts/web.sh --build-only >/dev/null
node --test --test-concurrency=1 tests/web/

echo "== all tests passed"
