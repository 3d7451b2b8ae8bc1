/*
 * Times the level file format in both directions on one synthetic board built in memory, so no
 * disk access enters the figures. The two decoding benchmarks read identical bytes, which makes
 * their throughput directly comparable. Encoding starts from a level that was itself decoded from
 * those bytes.
 */
#include <benchmark/benchmark.h>

#include "rules/LevelText.h"
#include "rules/Nrbf.h"

namespace {

// A full 10 x 10 level: every element a cell, a mix of kinds.
std::vector<uint8_t> TenByTenFile() {
    lamplight::LevelData level;
    level.levelNum = 100;
    lamplight::CellGrid grid(10, 10);
    // The formula gives kinds 0 to 5: (1, 0) gets 7 % 6 = 1 and (4, 4) gets 40 % 6 = 4, which the
    // player then replaces.
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 10; ++y)
            grid.at(x, y) = std::make_shared<lamplight::Cell>(lamplight::CellType((x * 7 + y * 3) % 6));
    grid.at(4, 4) = std::make_shared<lamplight::Cell>(lamplight::CellType::Player);
    level.levelLayout = std::move(grid);
    return lamplight::WriteLevelNrbf(level);
}

void BM_LevelDecode10x10(benchmark::State& state) {
    const std::vector<uint8_t> file = TenByTenFile();
    for (auto _ : state) {
        auto r = lamplight::ReadLevelNrbf(file);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_LevelDecode10x10);

// The same file through the general record reader, which other layouts take.
void BM_LevelDecodeGeneral10x10(benchmark::State& state) {
    const std::vector<uint8_t> file = TenByTenFile();
    for (auto _ : state) {
        auto r = lamplight::ReadLevelNrbfGeneral(file);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_LevelDecodeGeneral10x10);

void BM_LevelEncode10x10(benchmark::State& state) {
    // Decoded once outside the loop, so only the writing is timed.
    const auto level = lamplight::ReadLevelNrbf(TenByTenFile()).level;
    for (auto _ : state) {
        auto bytes = lamplight::WriteLevelNrbf(*level);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_LevelEncode10x10);

}  // namespace
