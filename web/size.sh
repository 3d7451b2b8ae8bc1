#!/usr/bin/env bash
# The page's size report: every file of the page with its gzip and brotli sizes, and the
# gzipped total of what a first visit fetches: the service worker and every file it caches
# (its file list), which includes the page itself. The icons only an installed game uses
# are listed apart. A file's gzip size is that of the precompressed copy the server sends
# (name.gz, zopfli) when there is one, else gzip -9 of it. Fails when the total passes the
# budget (LL_WEB_BUDGET bytes), 400 KB.
set -euo pipefail
dist=${1:-web/dist}
budget=${LL_WEB_BUDGET:-400000}
[ -f "$dist/sw.js" ] || { echo "web: $dist/sw.js missing" >&2; exit 1; }
# The worker's list, one name a line ("./" is index.html).
first=$(sed -n 's/^const FILES = \(\[.*\]\);$/\1/p' "$dist/sw.js" | tr -d '[]" ' | tr ',' '\n' | sed 's#^\./$#index.html#')
[ -n "$first" ] || { echo "web: no file list in $dist/sw.js" >&2; exit 1; }
first=$(printf '%s\nsw.js\n' "$first")
total=0
total_br=0
for f in "$dist"/*; do
  case "$f" in *.gz | *.br) continue ;; esac
  [ -f "$f" ] || continue
  name=$(basename "$f")
  raw=$(wc -c <"$f")
  if [ -f "$f.gz" ]; then n=$(wc -c <"$f.gz"); else n=$(gzip -9 -c "$f" | wc -c); fi
  if [ -f "$f.br" ]; then b=$(wc -c <"$f.br"); else b=$(brotli -q 11 -c "$f" | wc -c); fi
  # A server sends a file as it is when compressing does not make it smaller.
  [ "$n" -gt "$raw" ] && n=$raw
  [ "$b" -gt "$raw" ] && b=$raw
  if grep -qxF "$name" <<<"$first"; then
    total=$((total + n))
    total_br=$((total_br + b))
    note=""
  else
    note="  (installed game only)"
  fi
  printf '  %-34s %8d gzipped %8d brotli %9d raw%s\n' "$name" "$n" "$b" "$raw" "$note"
done
for name in $first; do
  [ -f "$dist/$name" ] || { echo "web: the service worker caches $name, which is not in $dist" >&2; exit 1; }
done
printf 'web: a first visit loads %d bytes gzipped (%d brotli); budget %d\n' "$total" "$total_br" "$budget"
if [ "$total" -gt "$budget" ]; then
  echo "web: the page is $((total - budget)) bytes over its budget of $budget bytes gzipped" >&2
  exit 1
fi
