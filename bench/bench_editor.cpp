// The level editor's live verdict on the heaviest 7 x 10 boards we could make: the whole
// search to its verdict (or to the editor's state limit), and one frame's slice of it.
#include <benchmark/benchmark.h>

#include <string>

#include "rules/BoardRules.h"
#include "rules/LevelText.h"
#include "rules/SolveJob.h"

namespace {

constexpr size_t kEditorStateLimit = 500'000;  // as the editor's scene sets them
constexpr size_t kEditorStepBudget = 2000;

struct HeavyBoard {
    const char* name;
    const char* text;
};

// The heaviest boards a search over a few hundred random 7 x 10 boards found: a plain one
// (solved, par 21), one with four turning squares that meets the state limit, and a
// symmetric board with four squares that is solved.
const HeavyBoard kBoards[] = {
    {"plain, par 21",
     "grid\n"
     "..oo...\n"
     ".#....o\n"
     "....ox.\n"
     "#.o..o.\n"
     "...x...\n"
     ".o.o...\n"
     "x....o.\n"
     "P.o..o.\n"
     "o......\n"
     "....o..\n"},
    {"four turning squares, 13 lamps",
     "transformer 1 1\ntransformer 5 1\ntransformer 1 8\ntransformer 5 8\n"
     "grid\n"
     "...o..o\n"
     ".......\n"
     "....o..\n"
     "....P..\n"
     "o.....o\n"
     "oo..o..\n"
     ".......\n"
     "....o..\n"
     ".......\n"
     ".o..oo.\n"},
    {"four turning squares, 8 lamps",
     "transformer 1 1\ntransformer 5 1\ntransformer 1 8\ntransformer 5 8\n"
     "grid\n"
     "o.....o\n"
     ".......\n"
     ".......\n"
     "...o...\n"
     "o..P..o\n"
     ".......\n"
     "...o...\n"
     ".......\n"
     ".......\n"
     "o.....o\n"},
};

lamplight::BoardModel ModelOf(const HeavyBoard& b) {
    std::string err;
    auto src = lamplight::ParseLevelText(std::string("level 1\n") + b.text, b.name, &err);
    if (!src) return {};
    return lamplight::FromLevel(src->level, false, src->extras.transformers);
}

void BM_EditorVerdictWhole(benchmark::State& state) {
    const HeavyBoard& b = kBoards[state.range(0)];
    const lamplight::BoardModel m = ModelOf(b);
    size_t states = 0;
    int status = 0, steps = 0;
    for (auto _ : state) {
        lamplight::SolveJob job(m, kEditorStateLimit);
        steps = 0;
        while (!job.Step(kEditorStepBudget)) ++steps;
        states = job.statesVisited();
        status = int(job.status());
        benchmark::DoNotOptimize(job.par());
    }
    state.SetLabel(std::string(b.name) + ": " + lamplight::SolveStatusName(lamplight::SolveStatus(status)));
    state.counters["states"] = double(states);
    state.counters["frames"] = double(steps + 1);
}
BENCHMARK(BM_EditorVerdictWhole)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// One frame's slice, measured over the whole search (the later layers, with the largest
// tables, included): the time per call of Step with the editor's budget.
void BM_EditorVerdictSlice(benchmark::State& state) {
    const HeavyBoard& b = kBoards[state.range(0)];
    const lamplight::BoardModel m = ModelOf(b);
    lamplight::SolveJob job(m, kEditorStateLimit);
    for (auto _ : state) {
        if (job.done()) {
            state.PauseTiming();
            job = lamplight::SolveJob(m, kEditorStateLimit);
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(job.Step(kEditorStepBudget));
    }
    state.SetLabel(b.name);
}
BENCHMARK(BM_EditorVerdictSlice)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace
