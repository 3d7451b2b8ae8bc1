#!/usr/bin/env bash
# The window frame against the floor: the bare clear-and-swap window and the game's
# --bench-frames run alternately, three times each, under one virtual display. Prints each
# run, the medians of both, their ratio, both peak memories and the difference. For scale it
# also runs the floor that draws one triangle through one shader (--shade), three times:
# what a software rasterizer takes as soon as any shader runs. Each program also says what it
# holds at the end by mapping (the heap and anonymous memory, the program, each library).
# Usage: scripts/bench-window.sh BUILD_DIR [FRAMES] [WxH]
set -euo pipefail
build=${1:-build}
frames=${2:-600}
size=${3:-720x1280}
floor=$build/lamplight_window_floor
game=$build/lamplight
for p in "$floor" "$game"; do
  [ -x "$p" ] || { echo "bench-window: $p is missing (build with GLFW and GLES)" >&2; exit 2; }
done

inner() {
  local out
  out=$(mktemp -d)
  for i in 1 2 3; do
    /usr/bin/time -v "$floor" --size "$size" --frames "$frames" >"$out/floor$i.txt" 2>"$out/floor$i.time"
    /usr/bin/time -v "$game" --bench-frames "$frames" --size "$size" >"$out/game$i.txt" 2>"$out/game$i.time"
    /usr/bin/time -v "$floor" --size "$size" --frames "$frames" --shade >"$out/shade$i.txt" 2>"$out/shade$i.time"
  done
  median_of() { sort -n | sed -n 2p; }  # three values
  ms() { sed -n 's/.*median \([0-9.]*\) ms.*/\1/p' "$1"; }
  rss() { sed -n 's/.*Maximum resident set size (kbytes): \([0-9]*\).*/\1/p' "$1"; }
  for i in 1 2 3; do
    echo "run $i: floor $(ms "$out/floor$i.txt") ms, $(rss "$out/floor$i.time") KB;" \
         "game $(ms "$out/game$i.txt") ms, $(rss "$out/game$i.time") KB"
  done
  sed -n 1p "$out/game1.txt"
  res() { sed -n 's/.*resident at the end: //p' "$1"; }
  echo "resident at the end of run 1, by mapping:"
  echo "  floor: $(res "$out/floor1.txt")"
  echo "  floor with one shader: $(res "$out/shade1.txt")"
  echo "  game: $(res "$out/game1.txt")"
  local fm gm fr gr
  fm=$(for i in 1 2 3; do ms "$out/floor$i.txt"; done | median_of)
  gm=$(for i in 1 2 3; do ms "$out/game$i.txt"; done | median_of)
  fr=$(for i in 1 2 3; do rss "$out/floor$i.time"; done | median_of)
  gr=$(for i in 1 2 3; do rss "$out/game$i.time"; done | median_of)
  local sm sr
  sm=$(for i in 1 2 3; do ms "$out/shade$i.txt"; done | median_of)
  sr=$(for i in 1 2 3; do rss "$out/shade$i.time"; done | median_of)
  rm -rf "$out"
  awk -v fm="$fm" -v gm="$gm" -v fr="$fr" -v gr="$gr" -v sm="$sm" -v sr="$sr" 'BEGIN {
    printf "median frame: floor %.2f ms, game %.2f ms, ratio %.2f\n", fm, gm, gm / fm
    printf "peak memory: floor %.1f MB, game %.1f MB, difference %.1f MB\n", fr / 1024, gr / 1024, (gr - fr) / 1024
    printf "for scale, the floor with one shader: %.2f ms, %.1f MB (%.1f MB over the floor, the game %.1f MB over it)\n",
           sm, sr / 1024, (sr - fr) / 1024, (gr - sr) / 1024
  }'
}

if [ -n "${LL_BENCH_WINDOW_INNER:-}" ]; then
  inner
else
  # One virtual display for all six runs, tall enough for the window.
  LL_BENCH_WINDOW_INNER=1 exec xvfb-run -a -s "-screen 0 1024x1400x24" "$0" "$build" "$frames" "$size"
fi
