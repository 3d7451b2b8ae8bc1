#!/usr/bin/env bash
# The page's size report: every file a first visit fetches (the page, the game, its data, the
# icons, the service worker and everything it caches) with its gzip and brotli sizes, and
# the gzipped total. A file's gzip size is that of the precompressed copy the server sends
# (name.gz, zopfli) when there is one, else gzip -9 of it. Fails when the total passes the
# budget (LL_WEB_BUDGET bytes, 400 KB).
set -euo pipefail
dist=${1:-web/dist}
budget=${LL_WEB_BUDGET:-400000}
total=0
total_br=0
for f in "$dist"/*; do
  case "$f" in *.gz | *.br) continue ;; esac
  [ -f "$f" ] || continue
  raw=$(wc -c <"$f")
  if [ -f "$f.gz" ]; then n=$(wc -c <"$f.gz"); else n=$(gzip -9 -c "$f" | wc -c); fi
  if [ -f "$f.br" ]; then b=$(wc -c <"$f.br"); else b=$(brotli -q 11 -c "$f" | wc -c); fi
  # A server sends a file as it is when compressing does not make it smaller.
  [ "$n" -gt "$raw" ] && n=$raw
  [ "$b" -gt "$raw" ] && b=$raw
  total=$((total + n))
  total_br=$((total_br + b))
  printf '  %-34s %8d gzipped %8d brotli %9d raw\n' "$(basename "$f")" "$n" "$b" "$raw"
done
printf 'web: the page loads %d bytes gzipped (%d brotli); budget %d\n' "$total" "$total_br" "$budget"
if [ "$total" -gt "$budget" ]; then
  echo "web: the page is $((total - budget)) bytes over its budget of $budget bytes gzipped" >&2
  exit 1
fi
