#!/usr/bin/env bash
# Every option that a program's --help lists appears in its manual page
# (and every pmtool command), so the two stay in step as options are added.
# usage: man_options.sh PROGRAM MANPAGE [PROGRAM MANPAGE]...
set -euo pipefail

failed=0
while [ $# -ge 2 ]; do
  program=$1 page=$2
  shift 2
  help=$("$program" --help)
  # The page's text with its escaped dashes (\-) as plain ones.
  text=$(sed 's/\\-/-/g; s/\\%//g' "$page")
  mapfile -t options < <(grep -oE '(^|[ ,])--?[A-Za-z][A-Za-z0-9-]*' <<<"$help" | tr -d ' ,' | sort -u)
  mapfile -t commands < <(grep -oE '^  [a-z]+ ARCHIVE' <<<"$help" | awk '{print $1}')
  if [ ${#options[@]} -eq 0 ]; then
    echo "$(basename "$program") --help lists no options" >&2
    failed=1
  fi
  for word in "${options[@]}" "${commands[@]}"; do
    if ! grep -qE -- "(^|[^A-Za-z0-9-])${word}([^A-Za-z0-9-]|$)" <<<"$text"; then
      echo "$(basename "$page"): no mention of ${word}, which $(basename "$program") --help lists" >&2
      failed=1
    fi
  done
done
exit "$failed"
