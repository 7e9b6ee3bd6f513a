#!/usr/bin/env bash
# Formats every C++ file of the project with clang-format (.clang-format),
# leaving out the generated files listed in .clang-format-ignore.
# With --check it changes nothing and fails when a file is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."
mode=(-i)
[ "${1:-}" = "--check" ] && mode=(--dry-run --Werror)
mapfile -t ignored < <(grep -v '^#' .clang-format-ignore)
git ls-files '*.cpp' '*.h' | grep -vxF "${ignored[@]/#/-e}" | xargs clang-format "${mode[@]}"
