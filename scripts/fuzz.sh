#!/usr/bin/env bash
# Builds the fuzz targets (the level-file reader, the level code decoder) with clang and
# libFuzzer and runs each for a bounded time: the reader for SECONDS, the decoder for half that.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
if [ ! -f fuzz/fuzz_level_reader.cpp ]; then echo "fuzz: no target yet"; exit 0; fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DLAMPLIGHT_FUZZ=ON -DLAMPLIGHT_TESTS=OFF -DLAMPLIGHT_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_level_reader fuzz_share_code lamplight-levels lamplight_resources
corpus="$build/corpus"
mkdir -p "$corpus"
cp -f "$build"/resources/Levels/*.bytes "$corpus"/ 2>/dev/null || true
cp -f tests/rules/fixtures/nrbf/*.bytes "$corpus"/ 2>/dev/null || true
"$build"/fuzz_level_reader -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -print_final_stats=1 "$corpus" 2>&1 | tail -n 25

# The decoder starts from the codes of the shipped levels.
codes="$build/corpus-codes"
mkdir -p "$codes"
for f in assets/levels/Level*.txt; do
  n=$(basename "$f" .txt)
  "$build"/lamplight-levels encode "$f" | tr -d '\n' > "$codes/$n"
done
"$build"/fuzz_share_code -max_total_time="$(( (seconds + 1) / 2 ))" -max_len=256 -rss_limit_mb=2048 -print_final_stats=1 "$codes" 2>&1 | tail -n 12
