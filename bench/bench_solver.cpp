// Solving every shipped level optimally, from the packed level resources; the target for
// the whole set is at most 3 s on one core.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "rules/BoardRules.h"
#include "rules/LevelText.h"
#include "rules/Solver.h"

namespace {

// Levels 1..N of the resource folder; the first missing number ends the set.
const std::vector<lamplight::BoardModel>& ShippedBoards() {
    // Loaded on the first call and kept for the rest of the run, so both benchmarks share one copy
    // and file reading stays out of the timed loops.
    static const std::vector<lamplight::BoardModel> boards = [] {
        std::vector<lamplight::BoardModel> out;
        for (int n = 1;; ++n) {
            auto src = lamplight::ReadLevelFile(LAMPLIGHT_RESOURCE_DIR "/Levels/Level" + std::to_string(n) + ".bytes",
                                                nullptr);
            if (!src) break;
            out.push_back(lamplight::FromLevel(src->level));
        }
        return out;
    }();
    return boards;
}

void BM_SolverWholeShippedSet(benchmark::State& state) {
    const auto& boards = ShippedBoards();
    // An empty set means Level1 could not be read; the benchmark then reports an error and never
    // enters its loop.
    if (boards.empty()) {
        state.SkipWithError("no levels under " LAMPLIGHT_RESOURCE_DIR "/Levels");
        return;
    }
    size_t moves = 0, states = 0;
    for (auto _ : state) {
        // Cleared on each pass, so the counters describe one run over the set however many
        // iterations the library chooses.
        moves = states = 0;
        for (const auto& board : boards) {
            const lamplight::Solution s = lamplight::Solve(board);
            moves += s.moves.size();
            states += s.statesVisited;
        }
        benchmark::DoNotOptimize(moves);
    }
    state.counters["levels"] = double(boards.size());
    state.counters["states"] = double(states);
    state.counters["moves"] = double(moves);
}
BENCHMARK(BM_SolverWholeShippedSet)->Unit(benchmark::kMillisecond);

void BM_SolverHardestShippedLevel(benchmark::State& state) {
    const auto& boards = ShippedBoards();
    if (boards.empty()) {
        state.SkipWithError("no levels");
        return;
    }
    size_t hardest = 0, most = 0;
    // An untimed pass finds the board with the most visited states. The comparison is strict, so
    // on a tie the lower level number wins.
    for (size_t i = 0; i < boards.size(); ++i) {
        const size_t visited = lamplight::Solve(boards[i]).statesVisited;
        if (visited > most) most = visited, hardest = i;
    }
    // Solves the chosen board from scratch each time; passing on the move count keeps the compiler
    // from dropping the work.
    for (auto _ : state) benchmark::DoNotOptimize(lamplight::Solve(boards[hardest]).moves.size());
    // Boards are stored from index 0 while levels count from 1, and the set has no gaps, so index
    // 4 is level 5.
    state.counters["level"] = double(hardest + 1);
    state.counters["states"] = double(most);
}
BENCHMARK(BM_SolverHardestShippedLevel)->Unit(benchmark::kMicrosecond);

}  // namespace
