#!/usr/bin/env bash
# The page's size report: every file a first visit fetches (the page, the game, its data, the
# icons, the service worker and everything it caches), gzip -9 and brotli sizes, and the
# gzipped total. Fails when that total passes the budget (LL_WEB_BUDGET bytes, 400 KB).
# Precompressed copies (.gz, .br) beside the files are what the server sends, not extra files.
set -euo pipefail
dist=${1:-web/dist}
budget=${LL_WEB_BUDGET:-400000}
total=0
total_br=0
for f in "$dist"/*; do
  case "$f" in *.gz | *.br) continue ;; esac
  [ -f "$f" ] || continue
  n=$(gzip -9 -c "$f" | wc -c)
  b=$(brotli -q 11 -c "$f" | wc -c)
  total=$((total + n))
  total_br=$((total_br + b))
  printf '  %-34s %8d gzipped %8d brotli %9d raw\n' "$(basename "$f")" "$n" "$b" "$(wc -c <"$f")"
done
printf 'web: the page loads %d bytes gzipped (%d brotli); budget %d\n' "$total" "$total_br" "$budget"
if [ "$total" -gt "$budget" ]; then
  echo "web: the page is $((total - budget)) bytes over its budget of $budget bytes gzipped" >&2
  exit 1
fi
