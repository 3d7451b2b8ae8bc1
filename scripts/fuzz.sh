#!/usr/bin/env bash
# Builds the level-reader fuzz target with clang and libFuzzer and runs it for a bounded time.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-60}
if [ ! -f fuzz/fuzz_level_reader.cpp ]; then echo "fuzz: no target yet"; exit 0; fi
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DLAMPLIGHT_FUZZ=ON -DLAMPLIGHT_TESTS=OFF -DLAMPLIGHT_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_level_reader lamplight_resources
corpus="$build/corpus"
mkdir -p "$corpus"
cp -f "$build"/resources/Levels/*.bytes "$corpus"/ 2>/dev/null || true
cp -f tests/rules/fixtures/nrbf/*.bytes "$corpus"/ 2>/dev/null || true
"$build"/fuzz_level_reader -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -print_final_stats=1 "$corpus" 2>&1 | tail -n 25
