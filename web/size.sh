#!/usr/bin/env bash
# Prints the gzip -9 size of every file of the page (game, data with the font, shell, icons) and their total.
set -euo pipefail
dist=${1:-web/dist}
total=0
for f in "$dist"/*; do
  n=$(gzip -9 -c "$f" | wc -c)
  total=$((total + n))
  printf '  %-26s %8d bytes gzipped (%d raw)\n' "$(basename "$f")" "$n" "$(wc -c <"$f")"
done
awk -v t="$total" 'BEGIN { printf "web: the page loads %d bytes gzipped (%.2f MB)\n", t, t / 1048576 }'
