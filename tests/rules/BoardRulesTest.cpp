/*
 * Runs the board rules on tiny text boards whose outcome can be worked out by hand. Where a board
 * is involved, Board parses the rows, FromLevel turns them into a BoardModel, and Slide, ApplyMove
 * or PlusToggles is asked about that model. The model is const throughout: lit lamps travel as a
 * separate bit value that goes into ApplyMove and comes back changed in its result. In the
 * expected coordinates y counts upward from the bottom row, so the first text line has the largest
 * y.
 */
#include <gtest/gtest.h>

#include "BoardFixtures.h"
#include "rules/BoardRules.h"

namespace lamplight {
namespace {

using test::Board;

// The lamps (as "x,y") that a lit-bits value has lit.
std::vector<std::string> LitCells(const BoardModel& m, LampBits lit) {
    // Bit i of the value belongs to lampCell[i], so the strings come out in the model's lamp
    // order, not sorted by position.
    std::vector<std::string> out;
    for (int i = 0; i < m.LampCount(); ++i)
        if (lit >> i & 1)
            out.push_back(std::to_string(m.X(m.lampCell[size_t(i)])) + "," +
                          std::to_string(m.Y(m.lampCell[size_t(i)])));
    return out;
}

struct SlideCase {
    const char* name;
    const char* rows;
    Move move;
    int endX, endY;
    bool moved;
};

// GoogleTest finds this overload by argument lookup and prints the case's name in a failure
// instead of the struct's raw bytes.
void PrintTo(const SlideCase& c, std::ostream* os) { *os << c.name; }

class SlideTest : public ::testing::TestWithParam<SlideCase> {};

TEST_P(SlideTest, EndsWhereTheNextCellIsShut) {
    const SlideCase& c = GetParam();
    const BoardModel m = FromLevel(Board(c.rows));
    // Fatal on purpose: start is used below as an index into slideEnd, and a negative one would
    // read outside the table.
    ASSERT_GE(m.start, 0);
    const SlideResult r = Slide(m, m.start, c.move);
    EXPECT_EQ(m.X(r.end), c.endX);
    EXPECT_EQ(m.Y(r.end), c.endY);
    EXPECT_EQ(r.moved, c.moved);
    // slideEnd holds four entries per cell, one per Move, so cell 2 owns entries 8 to 11. This
    // ties the stored table to what Slide computes for the same cell and move.
    EXPECT_EQ(m.slideEnd[size_t(m.start) * 4 + size_t(c.move)], r.end);
}

// Each row holds the start board, the swipe, the expected end cell and whether the player moved.
// In "Down" the P is on the top line at y = 2 and the empty element at y = 0 is shut, so the slide
// ends at y = 1.
INSTANTIATE_TEST_SUITE_P(Cases, SlideTest,
                         ::testing::Values(SlideCase{"ToTheEdge", "P...\n", Move::Right, 3, 0, true},
                                           SlideCase{"EmptyElement", "P._.\n", Move::Right, 1, 0, true},
                                           SlideCase{"Wall", "P.#.\n", Move::Right, 1, 0, true},
                                           SlideCase{"NoneCell", "P.x.\n", Move::Right, 1, 0, true},
                                           SlideCase{"UnlitLamp", "P.o.\n", Move::Right, 1, 0, true},
                                           SlideCase{"LitLamp", "P.*.\n", Move::Right, 1, 0, true},
                                           SlideCase{"FirstCellLamp", "Po..\n", Move::Right, 0, 0, false},
                                           SlideCase{"FirstCellOffBoard", "P..\n", Move::Left, 0, 0, false},
                                           SlideCase{"UpIsTowardTheTopLine", ".\n.\nP\n", Move::Up, 0, 2, true},
                                           SlideCase{"Down", "P\n.\n_\n", Move::Down, 0, 1, true},
                                           SlideCase{"LampsBesideThePath", "o.o\nP..\n", Move::Right, 2, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BoardRules, TemplateBlockerShutsPlayerAndLampTilesButNeverPlainTiles) {
    const LevelData level = Board(".P..\n");
    for (bool blocker : {false, true}) {
        const BoardModel m = FromLevel(level, blocker);
        // P starts at x = 1 and reaches x = 3 in both rounds. On the way back the start tile is
        // shut when blocker is true, which leaves x = 2; otherwise the slide runs on to x = 0.
        const SlideResult right = Slide(m, m.start, Move::Right);
        EXPECT_EQ(m.X(right.end), 3) << "plain tiles are entered either way";
        // Sliding back passes the start cell only when its tile is not a blocker.
        EXPECT_EQ(m.X(Slide(m, right.end, Move::Left).end), blocker ? 2 : 0);
    }
    // On a one-row board the cell index equals x, so index 2 is the lamp.
    EXPECT_TRUE(FromLevel(Board("P.o\n"), true).blocker[2]);
}

TEST(BoardRules, OnlyTheEndCellsPlusIsSwitched) {
    // Lamps passed on the way, a diagonal one and one two cells away stay as they are.
    const BoardModel m =
        FromLevel(Board("o.o.o\n"
                        "P....\n"
                        ".o.o.\n"));
    // The player slides from (0,1) to (4,1). Of that end cell's neighbours only (4,2) holds a
    // lamp; (3,0) is diagonal and (2,2) was merely passed below.
    const MoveResult r = ApplyMove(m, m.start, m.initialLit, Move::Right);
    EXPECT_TRUE(r.moved);
    EXPECT_EQ(m.X(r.cell), 4);
    EXPECT_EQ(LitCells(m, r.lit), std::vector<std::string>{"4,2"});
}

TEST(BoardRules, EveryNeighbourLampFlipsWhateverItsState) {
    const BoardModel m =
        FromLevel(Board("_*_\n"
                        "o.*\n"
                        "_._\n"
                        "_P_\n"));
    // The lit lamp at (1,3) stops the slide at (1,2). Its plus then turns (1,3) and (2,2) off and
    // (0,2) on, so one lamp is left lit.
    const MoveResult r = ApplyMove(m, m.start, m.initialLit, Move::Up);
    EXPECT_EQ(m.Y(r.cell), 2);
    EXPECT_EQ(LitCells(m, r.lit), std::vector<std::string>{"0,2"});
}

TEST(BoardRules, PlusAtTheBoardsCornerSkipsMissingCells) {
    const BoardModel m =
        FromLevel(Board(".o\n"
                        "P.\n"));
    const MoveResult r = ApplyMove(m, m.start, m.initialLit, Move::Right);
    EXPECT_EQ(LitCells(m, r.lit), std::vector<std::string>{"1,1"});
    // The end cell (1,0) has no right or lower neighbour. The board's one lamp sits above it, so
    // the toggle mask equals the mask of all lamps.
    EXPECT_EQ(PlusToggles(m, m.CellAt(1, 0)), m.allLamps);
}

TEST(BoardRules, ShutSwipeChangesNothingEvenBesideALamp) {
    // The lamp is in the start cell's own plus, so a toggle made without a move would show up in
    // the lit bits.
    const BoardModel m = FromLevel(Board("Po\n"));
    const MoveResult r = ApplyMove(m, m.start, m.initialLit, Move::Right);
    EXPECT_FALSE(r.moved);
    EXPECT_EQ(r.cell, m.start);
    EXPECT_EQ(r.lit, m.initialLit);
}

TEST(BoardRules, BoardOffsetCentresTheGrid) {
    // The values follow 0.5 - w / 2 with integer division: width 4 and width 5 both give -1.5.
    // Halves are exact in a float, so plain equality is enough.
    const float expected[] = {0.5f, 0.5f, -0.5f, -0.5f, -1.5f, -1.5f, -2.5f};
    for (int w = 0; w <= 6; ++w) EXPECT_EQ(BoardOffsetX(w), expected[w]) << "W=" << w;
}

TEST(BoardRules, QuarterTurnsOfCellStepsAndPositionsAgree) {
    // Four right turns come back; a right turn then a left one undoes it; float positions
    // between cells turn like the steps.
    for (const Offset o : {Offset{1, 0}, Offset{0, 1}, Offset{-2, 1}, Offset{3, -1}}) {
        Offset r = o;
        for (int i = 0; i < 4; ++i) r = TurnOffset(r, true);
        EXPECT_EQ(r.dx, o.dx);
        EXPECT_EQ(r.dy, o.dy);
        const Offset back = TurnOffset(TurnOffset(o, true), false);
        EXPECT_EQ(back.dx, o.dx);
        EXPECT_EQ(back.dy, o.dy);
        const Offset right = TurnOffset(o, true);
        // A right turn maps (dx, dy) to (dy, -dx), so half a cell added to dx comes back as half a
        // cell taken from dy: (1.5, 0) turns to (0, -1.5), where (1, 0) turns to (0, -1).
        const BasicOffset<float> f = TurnOffset(BasicOffset<float>{float(o.dx) + 0.5f, float(o.dy)}, true);
        EXPECT_EQ(f.dx, float(right.dx));
        EXPECT_EQ(f.dy, float(right.dy) - 0.5f);
    }
    EXPECT_EQ(TurnOffset(Offset{1, 0}, true).dy, -1);  // east turns to south on a right turn
}

TEST(BoardRules, ModelKeepsKindsAndTheLastPlayerInBuildOrder) {
    const BoardModel m =
        FromLevel(Board("P_*\n"
                        "#xP\n"
                        "o..\n"));
    EXPECT_EQ(m.LampCount(), 2);
    EXPECT_EQ(LitCells(m, m.initialLit), std::vector<std::string>{"2,2"});
    EXPECT_EQ(m.playerCells, 2);
    EXPECT_EQ(m.start, m.CellAt(0, 2)) << "rows are built bottom up, so the top Player is placed last";
    // The empty element, the None cell and the wall all end up without a tile.
    for (auto [x, y] : {std::pair{1, 2}, {0, 1}, {1, 1}}) EXPECT_FALSE(m.tile[size_t(m.CellAt(x, y))]) << x << "," << y;
    EXPECT_TRUE(m.problem.empty());
    EXPECT_FALSE(FromLevel(LevelData{}).problem.empty()) << "a record without a grid cannot be modelled";
}

}  // namespace
}  // namespace lamplight
