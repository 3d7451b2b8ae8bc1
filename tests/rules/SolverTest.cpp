/*
 * Checks solver answers by replaying them through the board rules and by searching every shorter
 * swipe sequence. Boards come from text grids, level files or the generator, and FromLevel turns
 * each into the model that Solve reads. Several tests run both search directions on the same model
 * and expect the same status or length. A replay carries the piece's cell and the lit lamps from
 * step to step, plus the arrangement once turning squares are involved.
 */
#include <gtest/gtest.h>

#include "BoardFixtures.h"
#include "rules/Generator.h"
#include "rules/LevelText.h"
#include "rules/Solver.h"

namespace lamplight {
namespace {

using test::Board;

// Plays the moves with the rules and tells whether every lamp ends lit.
bool LightsEveryLamp(const BoardModel& m, const std::vector<Move>& moves) {
    // Only the final lamps decide: a swipe that moves nothing does not fail the replay. No
    // arrangement is tracked, so this fits boards played by swipes alone.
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
    // A board lit earlier on the way does not count here; the caller tries each smaller depth in
    // its own call.
    if (depth == 0) return lit == m.allLamps;
    for (const Direction& d : kDirections) {
        const MoveResult r = ApplyMove(m, cell, lit, d.move);
        if (r.moved && SolvableIn(m, r.cell, r.lit, depth - 1)) return true;
    }
    return false;
}

// Replays the steps, turns included; true if every lamp is lit after the last and after no
// earlier one.
bool LightsEveryLampLast(const BoardModel& m, const std::vector<Step>& steps) {
    // Arrangement 0 is the board as built, before any turn.
    int cell = m.start, arr = 0;
    LampBits lit = m.initialLit;
    for (size_t i = 0; i < steps.size(); ++i) {
        // Tested before each step, this covers the start and every step but the last. With two
        // steps it looks at the initial lamps and at those after the first step, so a solution
        // with a needless tail fails.
        if (lit == m.allLamps) return false;
        const Step& st = steps[i];
        if (st.turn) {
            // A turn gives back a new arrangement and cell but leaves the lit lamps alone; just a
            // swipe's stop switches them.
            const TurnResult r = ApplyTurn(m, arr, cell, st.transformer, st.right);
            arr = r.arrangement;
            cell = r.cell;
        } else {
            const MoveResult r = ApplyMoveIn(m, arr, cell, lit, st.move);
            // A blocked swipe can have no place in a shortest solution, so it fails the replay.
            if (!r.moved) return false;
            cell = r.cell;
            lit = r.lit;
        }
    }
    return lit == m.allLamps;
}

constexpr SolveSearch kSearches[] = {SolveSearch::FromStart, SolveSearch::BothEnds};

SolveOptions With(SolveSearch search) {
    SolveOptions o;
    o.search = search;
    return o;
}

// One board with its expected answer: rows is the text grid, moves is the exact output of
// MovesText.
struct KnownAnswer {
    const char* name;
    const char* rows;
    const char* moves;
    // Handed to FromLevel as its second argument; with it set, the start tile blocks the piece
    // once it has left.
    bool templateBlocker = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// KnownAnswer. Without it a failure would print the struct as raw bytes.
void PrintTo(const KnownAnswer& c, std::ostream* os) { *os << c.name; }

class SolverKnownAnswer : public ::testing::TestWithParam<KnownAnswer> {};

TEST_P(SolverKnownAnswer, FindsTheOnlyShortestSolution) {
    const KnownAnswer& c = GetParam();
    const BoardModel m = FromLevel(Board(c.rows), c.templateBlocker);
    // Comparing exact texts works for both directions only because each board has a single
    // shortest solution. A new case with two equally short answers could pass one search and fail
    // the other.
    for (SolveSearch search : kSearches) {
        const Solution s = Solve(m, With(search));
        ASSERT_EQ(s.status, SolveStatus::Solved) << s.reason;
        EXPECT_EQ(MovesText(s.moves), c.moves) << int(search);
        EXPECT_TRUE(LightsEveryLamp(m, s.moves));
    }
}

// Names become part of the test names, so they must be unique and made of letters, digits or
// underscores. With y counted from the bottom row, KeepsTheLitLampLit goes down to (0, 0), then
// right to (3, 0), just below the dark lamp at (3, 1).
INSTANTIATE_TEST_SUITE_P(Levels, SolverKnownAnswer,
                         ::testing::Values(KnownAnswer{"OneSwipe", "..o\nP..\n", "right"},
                                           // The quick stop beside both lamps would put the lit one out.
                                           KnownAnswer{"KeepsTheLitLampLit", "..*.\nP..o\n....\n", "down right"},
                                           // Only a blocking start tile stops the way back under the lamp.
                                           KnownAnswer{"BlockerStartTile", "__o_\n.P..\n", "right left", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Solver, SameBoardWithoutBlockersHasNoSolution) {
    // Here the piece slides right to (3, 0) and back left to (0, 0), passing (2, 0) under the lamp
    // without stopping there.
    const Solution s = Solve(FromLevel(Board("__o_\n.P..\n")));
    EXPECT_EQ(s.status, SolveStatus::NoSolution);
}

// In the second board the only stop beside a lamp is (1, 2), and it touches all three. Each visit
// swaps the dark lamp with the two lit ones, so they never agree.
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
    // In order: every lamp already lit, no lamp, no start.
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
    // at(0) throws if the generator returned nothing, so the test cannot go on with a missing
    // level.
    const GeneratedLevel hard = GenerateLevels(g).at(0);
    const BoardModel m = FromLevel(hard.level);
    // A short level could be solved within 20 states, and the limit would then never be met.
    ASSERT_GE(hard.moves, 8);
    for (SolveSearch search : kSearches) {
        SolveOptions tight = With(search);
        tight.stateLimit = 20;
        EXPECT_EQ(Solve(m, tight).status, SolveStatus::LimitReached) << int(search);
        // The same model solved under the default limit shows that the limit, not the board,
        // caused the result above.
        EXPECT_EQ(Solve(m, With(search)).status, SolveStatus::Solved) << int(search);
    }
}

TEST(Solver, BothEndsFindsAShortestSolutionOnEveryShippedLevel) {
    int levels = 0;
    for (int n = 1;; ++n) {
        auto src = ReadLevelFile(LAMPLIGHT_RESOURCE_DIR "/Levels/Level" + std::to_string(n) + ".bytes", nullptr);
        if (!src) break;
        ++levels;
        const BoardModel m = FromLevel(src->level, false, src->extras.transformers);
        const Solution fromStart = Solve(m);
        const Solution bothEnds = Solve(m, With(SolveSearch::BothEnds));
        ASSERT_EQ(fromStart.status, SolveStatus::Solved) << "level " << n << ": " << fromStart.reason;
        ASSERT_EQ(bothEnds.status, SolveStatus::Solved) << "level " << n << ": " << bothEnds.reason;
        // Only the lengths are compared, since a level may have several shortest solutions and the
        // two searches may pick different ones. The replay below then proves the one from both
        // ends.
        EXPECT_EQ(bothEnds.steps.size(), fromStart.steps.size()) << "level " << n;
        EXPECT_TRUE(LightsEveryLampLast(m, bothEnds.steps)) << "level " << n << ": " << StepsText(m, bothEnds.steps);
    }
    // Without this, a wrong resource folder would end the loop at level 1 and the test would pass
    // having checked nothing.
    EXPECT_GE(levels, 300) << "the shipped levels under " LAMPLIGHT_RESOURCE_DIR;
}

TEST(Solver, BothEndsTellsAnUnsolvableTurningBoard) {
    // The two lamps beside the column always switch together; the one-cell square changes nothing.
    LevelSource src = *ParseLevelText("level 1\ntransformer 1 0 reach 0\ngrid\n_*_\no.*\n_._\n_P_\n", "test", nullptr);
    const BoardModel m = FromLevel(src.level, false, src.extras.transformers);
    // Rules out a misplaced square, so NoSolution below comes from the search itself. The square
    // sits on the start tile at (1, 0).
    ASSERT_TRUE(m.problem.empty()) << m.problem;
    for (SolveSearch search : kSearches) {
        const Solution s = Solve(m, With(search));
        EXPECT_EQ(s.status, SolveStatus::NoSolution) << int(search);
        EXPECT_TRUE(s.steps.empty());
    }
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
        // The loop below goes up to one move less than the solution, so at most 4^9 = 262144
        // sequences at the deepest level.
        ASSERT_LE(s.moves.size(), 10u) << "keep the exhaustive search small";
        EXPECT_TRUE(LightsEveryLamp(m, s.moves)) << l.level.levelNum;
        // A solution of four moves is tried against depths 1, 2 and 3; any hit would mean it is
        // not the shortest.
        for (int d = 1; d < int(s.moves.size()); ++d)
            EXPECT_FALSE(SolvableIn(m, m.start, m.initialLit, d)) << "level " << l.level.levelNum << " in " << d;
    }
}

}  // namespace
}  // namespace lamplight
