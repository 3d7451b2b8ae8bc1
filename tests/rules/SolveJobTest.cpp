/*
 * Steps a solve job in slices and compares its verdict, shortest length and solution count with
 * the one-call solver and with a brute-force walk over swipes. Boards come from numbered level
 * files or short text grids, pass through FromLevel into a BoardModel, and are handed to a job.
 * Step is called until it returns true before a verdict is read; the state count alone is also
 * read from a search still under way.
 */
#include <gtest/gtest.h>

#include <string>

#include "BoardFixtures.h"
#include "rules/LevelText.h"
#include "rules/SolveJob.h"
#include "rules/Solver.h"

namespace lamplight {
namespace {

using test::Board;

// The number of swipe sequences of exactly `depth` moves that end with every lamp lit
// (exhaustive, for plain boards and small depths).
uint64_t CountSolutions(const BoardModel& m, int cell, LampBits lit, int depth) {
    // The lamps are checked only once the depth is used up, so a sequence that lights them all
    // midway and ends lit counts too. At the shortest length no such sequence exists, which is why
    // callers pass the par.
    if (depth == 0) return lit == m.allLamps ? 1 : 0;
    uint64_t n = 0;
    for (const Direction& d : kDirections) {
        const MoveResult r = ApplyMove(m, cell, lit, d.move);
        // A swipe that moves nothing starts no branch, so blocked swipes cannot pad a sequence to
        // the wanted length.
        if (r.moved) n += CountSolutions(m, r.cell, r.lit, depth - 1);
    }
    return n;
}

// The call bound keeps a job that never finishes from looping for ever; callers check the status
// afterwards.
SolveJob RunToEnd(const BoardModel& m, size_t budget, size_t limit = 1'000'000) {
    SolveJob job(m, limit);
    for (int i = 0; i < 100'000'000 && !job.Step(budget); ++i) {}
    return job;
}

std::optional<LevelSource> Shipped(int n) {
    return ReadLevelFile(LAMPLIGHT_RESOURCE_DIR "/Levels/Level" + std::to_string(n) + ".bytes", nullptr);
}

TEST(SolveJob, AgreesWithTheSolverAndCountsEveryShortestSolution) {
    int counted = 0;
    for (int n = 1;; ++n) {
        auto src = Shipped(n);
        // The first number without a readable file ends the loop, so level numbers must run on
        // without a gap.
        if (!src) break;
        const BoardModel m = FromLevel(src->level, false, src->extras.transformers);
        const Solution s = Solve(m);
        const SolveJob job = RunToEnd(m, 4096);
        ASSERT_EQ(job.status(), SolveStatus::Solved) << "level " << n << ": " << job.reason();
        EXPECT_EQ(job.par(), int(s.steps.size())) << "level " << n;
        EXPECT_GE(job.solutionCount(), 1u) << "level " << n;
        // CountSolutions knows swipes only, hence no transformers. At nine moves it walks at most
        // 4^9 = 262144 sequences.
        if (m.transformers.empty() && job.par() <= 9) {
            EXPECT_EQ(job.solutionCount(), CountSolutions(m, m.start, m.initialLit, job.par())) << "level " << n;
            ++counted;
        }
    }
    EXPECT_GE(counted, 10) << "the brute-force comparison needs some short shipped levels";
}

TEST(SolveJob, TheVerdictDoesNotDependOnTheSliceSize) {
    for (int n : {5, 40, 120, 250, 330}) {
        auto src = Shipped(n);
        ASSERT_TRUE(src) << n;
        const BoardModel m = FromLevel(src->level, false, src->extras.transformers);
        // This budget is far above the default limit of 1'000'000 states, so one call can cover
        // the whole search, against one state a call below.
        const SolveJob whole = RunToEnd(m, size_t(1) << 40);
        const SolveJob sliced = RunToEnd(m, 1);
        EXPECT_EQ(sliced.status(), whole.status()) << n;
        EXPECT_EQ(sliced.par(), whole.par()) << n;
        EXPECT_EQ(sliced.solutionCount(), whole.solutionCount()) << n;
    }
}

TEST(SolveJob, RefusesWhatCannotBePlayedOrSolved) {
    struct Case {
        const char* rows;
        SolveStatus status;
    };
    const Case cases[] = {
        {"P.*\n", SolveStatus::Invalid},                    // every lamp already lit
        {"P..\n", SolveStatus::Invalid},                    // no lamp
        {"..o\n", SolveStatus::Invalid},                    // no start
        {"o_P.\n", SolveStatus::NoSolution},                // a lamp no stop reaches
        {"_*_\no.*\n_._\n_P_\n", SolveStatus::NoSolution},  // lamps that always switch together
        {"__o_\n.P..\n", SolveStatus::NoSolution},          // reachable, never all lit
    };
    for (const Case& c : cases) {
        SolveJob job(FromLevel(Board(c.rows)));
        // Without done() below, a job that used up these 1000 calls would look like one that
        // finished.
        for (int i = 0; i < 1000 && !job.Step(1); ++i) {}
        EXPECT_TRUE(job.done()) << c.rows;
        EXPECT_EQ(job.status(), c.status) << c.rows << ": " << job.reason();
        EXPECT_EQ(job.status(), Solve(FromLevel(Board(c.rows))).status) << c.rows;
    }
}

TEST(SolveJob, StopsAtItsStateLimit) {
    auto src = Shipped(330);
    ASSERT_TRUE(src);
    const BoardModel m = FromLevel(src->level, false, src->extras.transformers);
    // The budget of 64 exceeds the limit of 20, so the limit has to hold inside a slice, not just
    // between slices.
    const SolveJob job = RunToEnd(m, 64, 20);
    EXPECT_EQ(job.status(), SolveStatus::LimitReached);
    EXPECT_LE(job.statesVisited(), 20u);
}

TEST(SolveJob, ASliceExpandsNoMoreThanItsBudget) {
    auto src = Shipped(330);
    ASSERT_TRUE(src);
    SolveJob job(FromLevel(src->level, false, src->extras.transformers));
    // False means the search is still open after one expansion, so the count below is not that of
    // a finished job.
    ASSERT_FALSE(job.Step(1));
    // One expanded state adds at most its successors (four swipes, two turns per transformer).
    EXPECT_LE(job.statesVisited(), size_t(1 + 4 + 2 * kMaxTransformers));
}

}  // namespace
}  // namespace lamplight
