// The board rules, the solver, the generator and the set check with turning squares.
#include <gtest/gtest.h>

#include "rules/BoardRules.h"
#include "rules/Generator.h"
#include "rules/LevelText.h"
#include "rules/Solver.h"

namespace lamplight {
namespace {

// A text that does not parse records a failure with the parser's message and yields an empty
// LevelSource, so the caller still gets a value. EXPECT is needed because a fatal ASSERT can be
// used only in functions returning void.
LevelSource Parse(const std::string& text) {
    std::string err;
    auto src = ParseLevelText(text, "test", &err);
    EXPECT_TRUE(src) << err;
    return src.value_or(LevelSource{});
}

// The transformers live in the extras, not in the level, so they must be passed to FromLevel by
// hand; without them the squares do not turn.
BoardModel Model(const std::string& text) {
    LevelSource src = Parse(text);
    return FromLevel(src.level, false, src.extras.transformers);
}

// P is shut in by holes; a quarter turn either way brings a tile into the gap at (1, 1).
const char* kShutIn = "level 1\ntransformer 2 1\ngrid\n_x.x_\nPx..o\n_x.x_\n";

TEST(TurnRules, ATurnCarriesTilesLampsHolesAndThePiece) {
    const BoardModel m = Model(kShutIn);
    ASSERT_TRUE(m.problem.empty()) << m.problem;
    // One square has four quarter-turn positions, numbered 0 to 3.
    ASSERT_EQ(m.arrangementCount, 4);
    const int cells = m.CellCount();
    const auto at = [&](int x, int y) { return m.CellAt(x, y); };
    // As built the piece cannot move; after a right turn it slides to the lamp at (4, 1).
    EXPECT_FALSE(ApplyMoveIn(m, 0, at(0, 1), 0, Move::Right).moved);
    // The square covers x 1 to 3 and y 0 to 2. A right turn takes the tile at (2, 0) to (1, 1) and
    // the hole from (1, 1) up to (2, 2), which opens the row from (0, 1) to (3, 1).
    const TurnResult r = ApplyTurn(m, 0, at(0, 1), 0, true);
    EXPECT_EQ(r.arrangement, 1);
    EXPECT_EQ(r.cell, at(0, 1)) << "the piece stands outside the square";
    const MoveResult mv = ApplyMoveIn(m, r.arrangement, r.cell, 0, Move::Right);
    EXPECT_EQ(mv.cell, at(3, 1));
    EXPECT_EQ(mv.lit, m.allLamps);
    // A piece inside the square rides along: offset (1, 0) goes to (0, -1), then (-1, 0), ...
    int cell = at(3, 1), arr = 0;
    // With y pointing up, a right turn maps the offset (x, y) from the centre to (y, -x), and a
    // left turn maps it to (-y, x). The centre here is (2, 1).
    const int expected[] = {at(2, 0), at(1, 1), at(2, 2), at(3, 1)};
    for (int q = 0; q < 4; ++q) {
        const TurnResult t = ApplyTurn(m, arr, cell, 0, true);
        EXPECT_EQ(t.cell, expected[q]) << q;
        // Both results feed the next turn: the cell depends on where the last one left the piece,
        // the arrangement on the turns so far.
        arr = t.arrangement;
        cell = t.cell;
    }
    EXPECT_EQ(arr, 0) << "four right turns bring the square back";
    EXPECT_EQ(ApplyTurn(m, 1, at(2, 0), 0, false).arrangement, 0) << "a left turn undoes a right one";
    EXPECT_EQ(ApplyTurn(m, 0, at(3, 1), 0, false).cell, at(2, 2));
    (void)cells;
    // A lamp turns with its tile: from offset (1, 0) at (2, 1) to (0, -1) at (1, 0), next to (0, 0).
    const BoardModel lampy = Model("level 1\ntransformer 1 1\ngrid\n...\n..o\nP..\n");
    const int n = lampy.CellCount();
    // The table holds one block of n cells per arrangement, so an entry sits at arrangement * n +
    // cell. As built, a stop at (0, 0) touches no lamp; after one right turn it does.
    EXPECT_EQ(lampy.turnStopToggles[size_t(0 * n + lampy.CellAt(0, 0))], 0u);
    EXPECT_EQ(lampy.turnStopToggles[size_t(1 * n + lampy.CellAt(0, 0))], lampy.allLamps);
    EXPECT_EQ(lampy.turnStopToggles[size_t(3 * n + lampy.CellAt(1, 2))], lampy.allLamps)
        << "a left turn takes it to (1, 2)";
}

TEST(TurnRules, SquaresMustStandOnTilesInsideTheGridApart) {
    // Squares reach one cell from the centre unless the line says otherwise. Centres at x 1 and 3
    // therefore share column 2, while two squares of reach 0 on neighbouring cells stay apart. The
    // square at (2, 2) would also pass the top edge, yet the message has to name the missing tile.
    const std::pair<const char*, const char*> cases[] = {
        {"transformer 0 1\n", "reaches past the grid"},
        {"transformer 1 1\ntransformer 3 1\n", "overlaps"},
        {"transformer 1 1 reach 0\ntransformer 2 1 reach 0\n", ""},
        {"transformer 2 2\n", "stands on no tile"},
        {"transformer 1 1\ntransformer 1 1\n", "overlaps"},
    };
    for (auto [lines, words] : cases) {
        const BoardModel m = Model(std::string("level 1\n") + lines + "grid\n..x..\n.....\nP...o\n");
        // An empty text in the table stands for a board that must be accepted.
        if (*words) EXPECT_NE(m.problem.find(words), std::string::npos) << lines << ": " << m.problem;
        else EXPECT_TRUE(m.problem.empty()) << lines << ": " << m.problem;
    }
}

TEST(TurnSolver, ALevelSolvableOnlyWithATurn) {
    LevelSource src = Parse(kShutIn);
    // Built without its transformers, the board keeps the hole at (1, 1) and the piece has no way
    // out.
    EXPECT_EQ(Solve(FromLevel(src.level)).status, SolveStatus::NoSolution) << "swipes alone cannot do it";
    const BoardModel m = FromLevel(src.level, false, src.extras.transformers);
    for (SolveSearch search : {SolveSearch::FromStart, SolveSearch::BothEnds}) {
        SolveOptions o;
        o.search = search;
        const Solution s = Solve(m, o);
        ASSERT_EQ(s.status, SolveStatus::Solved) << s.reason;
        ASSERT_EQ(s.steps.size(), 2u);
        // A left turn would open the row just as well, so this also pins which of two equal
        // answers is given. Steps are compared in every field, the unused ones included: a turn
        // carries Move::Right, a swipe carries transformer -1 and right set to true.
        EXPECT_EQ(s.steps[0], (Step{true, Move::Right, 0, true})) << int(search);
        EXPECT_EQ(s.steps[1], (Step{false, Move::Right, -1, true})) << int(search);
        EXPECT_EQ(s.moves, std::vector<Move>{Move::Right}) << "moves keeps the swipes";
        EXPECT_EQ(StepsText(m, s.steps), "turn 2 1 right right");
    }
}

TEST(TurnSolver, TheShortestMixOfTurnsAndSwipesAcrossTwoSquares) {
    // Two squares; the lamp at (5, 0) can be reached only once the right square has turned.
    const char* text =
        "level 1\ntransformer 1 1\ntransformer 5 1\ngrid\n"
        "x.x.x.x\n"
        ".o.....\n"
        "P.x.xox\n";
    LevelSource src = Parse(text);
    const BoardModel m = FromLevel(src.level, false, src.extras.transformers);
    ASSERT_TRUE(m.problem.empty()) << m.problem;
    const Solution s = Solve(m);
    ASSERT_EQ(s.status, SolveStatus::Solved) << s.reason;
    // The first swipe stops at (1, 0) and lights the lamp at (1, 1). The left turn carries the
    // piece to (2, 1), and the right turn brings the other lamp from (5, 0) to (4, 1). The last
    // swipe stops beside it at (3, 1).
    EXPECT_EQ(StepsText(m, s.steps), "right turn 1 1 left turn 5 1 right right");
    // Replaying the steps through the rules lights every lamp, and only at the last swipe.
    int cell = m.start, arr = 0;
    LampBits lit = m.initialLit;
    for (size_t i = 0; i < s.steps.size(); ++i) {
        const Step& st = s.steps[i];
        if (st.turn) {
            const TurnResult r = ApplyTurn(m, arr, cell, st.transformer, st.right);
            arr = r.arrangement, cell = r.cell;
        } else {
            const MoveResult r = ApplyMoveIn(m, arr, cell, lit, st.move);
            ASSERT_TRUE(r.moved) << i;
            cell = r.cell, lit = r.lit;
        }
        // The two sides must agree at every step, so lamps all lit too early fail as surely as
        // lamps left dark at the end.
        EXPECT_EQ(lit == m.allLamps, i + 1 == s.steps.size()) << i;
    }
    SolveOptions tight;
    // The four-step path alone passes five states, counting the start, so a limit of 3 has to run
    // out first.
    tight.stateLimit = 3;
    EXPECT_EQ(Solve(m, tight).status, SolveStatus::LimitReached);
}

TEST(TurnGenerator, GeneratedLevelsNeedTheirTurns) {
    GeneratorOptions g;
    g.seed = 5;
    g.first = 40;
    g.count = 2;
    g.curveFrom = 1;
    g.curveTo = 300;
    g.attempts = 150;
    g.transformers = 1;
    const auto levels = GenerateLevels(g);
    ASSERT_EQ(levels.size(), 2u);
    for (const GeneratedLevel& l : levels) {
        ASSERT_EQ(l.extras.transformers.size(), 1u);
        // The level is solved twice, first without its square and then with it, to show that
        // swipes alone are not enough.
        EXPECT_EQ(Solve(FromLevel(l.level)).status, SolveStatus::NoSolution);
        const Solution s = Solve(FromLevel(l.level, false, l.extras.transformers));
        ASSERT_EQ(s.status, SolveStatus::Solved);
        // The recorded move count includes turns, so it is compared with steps and not with the
        // swipes in moves.
        EXPECT_EQ(int(s.steps.size()), l.moves);
    }
    // This runs the generator a second time with unchanged options; a result that depended on
    // anything but the options would differ.
    EXPECT_EQ(GenerateLevels(g)[1].extras, levels[1].extras) << "the same seed gives the same levels";
}

TEST(TurnCheck, TheSetCheckCountsTurnsAndWantsThemNeeded) {
    const LevelSetReport r = CheckLevelSet(LAMPLIGHT_SOURCE_DIR "/tests/rules/fixtures/turns");
    EXPECT_EQ(r.levelCount, 4);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Level2.txt", "transformers are never needed"},
        {"Level3.txt", "records moves 1, the shortest solution has 2: turn 2 1 right right"},
        {"Level4.txt", "the walker at (1, 1) stands on no tile"},
    };
    // Fatal because the loop below indexes faults by position. The order counts too: entry i must
    // name the file and the words of expected entry i.
    ASSERT_EQ(r.faults.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NE(r.faults[i].find(expected[i].first), std::string::npos) << r.faults[i];
        EXPECT_NE(r.faults[i].find(expected[i].second), std::string::npos) << r.faults[i];
    }
    // A transformer makes a board different from the same board without one.
    LevelSource a = Parse(kShutIn);
    EXPECT_NE(CanonicalKey(a.level, a.extras.transformers), CanonicalKey(a.level));
    // TransformLevel is given the level alone, so the square has to be passed beside it. The board
    // is five wide, so mirroring sends x to 4 - x and the centre at x = 2 keeps its place.
    EXPECT_EQ(CanonicalKey(TransformLevel(a.level, 1), {{2, 1, 1}}), CanonicalKey(a.level, {{2, 1, 1}}))
        << "mirrored along x the centre column stays put";
}

}  // namespace
}  // namespace lamplight
