#include <gtest/gtest.h>

#include "BoardFixtures.h"
#include "rules/Generator.h"
#include "rules/Solver.h"

namespace lamplight {
namespace {

using test::Board;

// Plays the moves with the rules and tells whether every lamp ends lit.
bool LightsEveryLamp(const BoardModel& m, const std::vector<Move>& moves) {
    int cell = m.start;
    LampBits lit = m.initialLit;
    for (Move mv : moves) {
        const MoveResult r = ApplyMove(m, cell, lit, mv);
        cell = r.cell;
        lit = r.lit;
    }
    return lit == m.allLamps;
}

// True if some sequence of exactly `depth` swipes lights every lamp (exhaustive, for small depths).
bool SolvableIn(const BoardModel& m, int cell, LampBits lit, int depth) {
    if (depth == 0) return lit == m.allLamps;
    for (const Direction& d : kDirections) {
        const MoveResult r = ApplyMove(m, cell, lit, d.move);
        if (r.moved && SolvableIn(m, r.cell, r.lit, depth - 1)) return true;
    }
    return false;
}

struct KnownAnswer {
    const char* name;
    const char* rows;
    const char* moves;
    bool templateBlocker = false;
};

void PrintTo(const KnownAnswer& c, std::ostream* os) { *os << c.name; }

class SolverKnownAnswer : public ::testing::TestWithParam<KnownAnswer> {};

TEST_P(SolverKnownAnswer, FindsTheOnlyShortestSolution) {
    const KnownAnswer& c = GetParam();
    const BoardModel m = FromLevel(Board(c.rows), c.templateBlocker);
    const Solution s = Solve(m);
    ASSERT_EQ(s.status, SolveStatus::Solved) << s.reason;
    EXPECT_EQ(MovesText(s.moves), c.moves);
    EXPECT_TRUE(LightsEveryLamp(m, s.moves));
}

INSTANTIATE_TEST_SUITE_P(Levels, SolverKnownAnswer,
                         ::testing::Values(KnownAnswer{"OneSwipe", "..o\nP..\n", "right"},
                                           // The quick stop beside both lamps would put the lit one out.
                                           KnownAnswer{"KeepsTheLitLampLit", "..*.\nP..o\n....\n", "down right"},
                                           // Only a blocking start tile stops the way back under the lamp.
                                           KnownAnswer{"BlockerStartTile", "__o_\n.P..\n", "right left", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Solver, SameBoardWithoutBlockersHasNoSolution) {
    const Solution s = Solve(FromLevel(Board("__o_\n.P..\n")));
    EXPECT_EQ(s.status, SolveStatus::NoSolution);
}

TEST(Solver, UnsolvableLevelsSayWhy) {
    // A lamp no stop can reach, and lamps that always switch together while one is lit.
    for (const char* rows : {"o_P.\n", "_*_\no.*\n_._\n_P_\n"}) {
        const Solution s = Solve(FromLevel(Board(rows)));
        EXPECT_EQ(s.status, SolveStatus::NoSolution) << rows;
        EXPECT_TRUE(s.moves.empty());
        EXPECT_FALSE(s.reason.empty());
    }
}

TEST(Solver, InvalidLevels) {
    for (const char* rows : {"P.*\n", "P..\n", "..o\n"}) {
        const Solution s = Solve(FromLevel(Board(rows)));
        EXPECT_EQ(s.status, SolveStatus::Invalid) << rows;
    }
}

TEST(Solver, StateLimitIsReportedApartFromNoSolution) {
    GeneratorOptions g;
    g.first = 300;
    g.count = 1;
    g.curveFrom = 11;
    g.curveTo = 330;
    g.attempts = 200;
    const GeneratedLevel hard = GenerateLevels(g).at(0);
    const BoardModel m = FromLevel(hard.level);
    ASSERT_GE(hard.moves, 8);
    SolveOptions tight;
    tight.stateLimit = 20;
    EXPECT_EQ(Solve(m, tight).status, SolveStatus::LimitReached);
    EXPECT_EQ(Solve(m).status, SolveStatus::Solved);
}

TEST(Solver, AgreesWithExhaustiveSearchOnGeneratedLevels) {
    GeneratorOptions g;
    g.seed = 99;
    g.first = 11;
    g.count = 24;
    g.curveTo = 200;
    g.attempts = 100;
    for (const GeneratedLevel& l : GenerateLevels(g)) {
        const BoardModel m = FromLevel(l.level);
        const Solution s = Solve(m);
        ASSERT_EQ(s.status, SolveStatus::Solved);
        ASSERT_LE(s.moves.size(), 10u) << "keep the exhaustive search small";
        EXPECT_TRUE(LightsEveryLamp(m, s.moves)) << l.level.levelNum;
        for (int d = 1; d < int(s.moves.size()); ++d)
            EXPECT_FALSE(SolvableIn(m, m.start, m.initialLit, d)) << "level " << l.level.levelNum << " in " << d;
    }
}

}  // namespace
}  // namespace lamplight
