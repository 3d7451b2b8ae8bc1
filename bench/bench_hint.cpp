// A hint on the hardest shipped position: the start of the shipped level whose shortest
// solution takes the solver the most states (turning squares included), asked of the play
// manager on the real main scene. The target is at most 2 ms. The first benchmark asks
// again and again on one position (answered from the plan the first search left); the
// second times the fresh search a position off that plan needs, searched from the start
// (argument 0) and from both ends as hints do (1), and the third the model it searches.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "AppSetup.h"
#include "engine/core/Log.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/SaveStore.h"
#include "game/GameManager.h"
#include "game/PlayManager.h"
#include "rules/BoardRules.h"
#include "rules/LevelText.h"
#include "rules/Solver.h"

namespace {

using namespace lamplight;

// The number of the shipped level with the most solver states, and that count.
std::pair<int, size_t> HardestShippedLevel() {
    int hardest = 0;
    size_t most = 0;
    for (int n = 1;; ++n) {
        auto src = ReadLevelFile(LAMPLIGHT_RESOURCE_DIR "/Levels/Level" + std::to_string(n) + ".bytes", nullptr);
        if (!src) break;
        const size_t visited = Solve(FromLevel(src->level, false, src->extras.transformers)).statesVisited;
        if (visited > most) most = visited, hardest = n;
    }
    return {hardest, most};
}

void BM_HintOnHardestShippedPosition(benchmark::State& state) {
    const auto [level, states] = HardestShippedLevel();
    if (level == 0) {
        state.SkipWithError("no levels under " LAMPLIGHT_RESOURCE_DIR "/Levels");
        return;
    }
    char tmpl[] = "/tmp/lamplight-bench-XXXXXX";
    const std::string root = mkdtemp(tmpl);
    app::AppOptions o;
    o.headless = true;
    o.scene = "main";
    o.seed = 1;
    o.dataDir = root + "/data";
    o.resourceDir = LAMPLIGHT_RESOURCE_DIR;
    engine::Log::SetSink(nullptr);
    {
        auto session = std::make_unique<app::Session>(o);
        std::string err;
        if (!session->Boot(&err)) {
            state.SkipWithError(err.c_str());
            return;
        }
        engine::Log::SetSink(nullptr);
        engine::Log::SetCaptureLimit(1000);
        for (int i = 0; i < 3; ++i) session->Frame(1.0 / 60);
        GameManager::Instance->LoadLevel(level);
        for (int i = 0; i < 3; ++i) session->Frame(1.0 / 60);
        std::optional<Step> step;
        for (auto _ : state) {
            step = PlayManager::Instance->NextBestMove();
            benchmark::DoNotOptimize(step);
        }
        if (!step) state.SkipWithError("no hint on the hardest level");
        state.counters["level"] = double(level);
        state.counters["states"] = double(states);
    }
    engine::SaveStore::ResetDefault();
    engine::Preferences::ResetDefault();
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_HintOnHardestShippedPosition)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {
// The search a hint off the known path needs: the live board's model solved afresh.
void BM_HintFreshSolveOnHardestShippedPosition(benchmark::State& state) {
    const auto [level, states] = HardestShippedLevel();
    auto src = ReadLevelFile(LAMPLIGHT_RESOURCE_DIR "/Levels/Level" + std::to_string(level) + ".bytes", nullptr);
    if (!src) {
        state.SkipWithError("no levels");
        return;
    }
    const BoardModel model = FromLevel(src->level, false, src->extras.transformers);
    SolveOptions options;
    options.search = SolveSearch(state.range(0));
    size_t visited = 0;
    for (auto _ : state) {
        const Solution s = Solve(model, options);
        visited = s.statesVisited;
        benchmark::DoNotOptimize(s);
    }
    state.counters["level"] = double(level);
    state.counters["visited"] = double(visited);
}
BENCHMARK(BM_HintFreshSolveOnHardestShippedPosition)
    ->Arg(int(SolveSearch::FromStart))
    ->Arg(int(SolveSearch::BothEnds))
    ->Unit(benchmark::kMicrosecond);

void BM_HintModelOfHardestShippedPosition(benchmark::State& state) {
    const auto [level, states] = HardestShippedLevel();
    auto src = ReadLevelFile(LAMPLIGHT_RESOURCE_DIR "/Levels/Level" + std::to_string(level) + ".bytes", nullptr);
    if (!src) {
        state.SkipWithError("no levels");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(FromLevel(src->level, false, src->extras.transformers));
    state.counters["level"] = double(level);
}
BENCHMARK(BM_HintModelOfHardestShippedPosition)->Unit(benchmark::kMicrosecond);
}  // namespace
