// Transformer blocks on boards of the real main scene: the square they collect, the turn,
// and who the pointer belongs to.
#include "ObstacleFixture.h"

#include <cmath>

namespace lamplight::testing {
namespace {

using engine::Present;

std::vector<std::string> AddingLines() {
    std::vector<std::string> out;
    for (auto& l : engine::Log::Captured())
        if (l.text.starts_with("Adding Block : ")) out.push_back(l.text.substr(15));
    return out;
}

TEST_F(ObstacleTest, InitCollectsTheSquareColumnByColumnAndLogsEachCell) {
    WriteLevel(1, ".......\n.......\n.......\n.......\nP......\n");
    Boot();
    struct Case {
        int reach;
        std::vector<std::string> first;  // the first lines logged
        size_t count;
    };
    const Case cases[] = {
        {0, {"(3.0, 2.0)"}, 1},
        {1,
         {"(2.0, 1.0)", "(2.0, 2.0)", "(2.0, 3.0)", "(3.0, 1.0)", "(3.0, 2.0)", "(3.0, 3.0)", "(4.0, 1.0)",
          "(4.0, 2.0)", "(4.0, 3.0)"},
         9},
        {2, {"(1.0, 0.0)", "(1.0, 1.0)", "(1.0, 2.0)", "(1.0, 3.0)", "(1.0, 4.0)", "(2.0, 0.0)"}, 25},
        {-1, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("reach " + std::to_string(c.reach));
        auto go = Tile(3, 2)->gameObjectRef();
        auto t = go->AddComponent<TransformerBlock>();
        t->reach = c.reach;
        engine::Log::ClearCapture();
        t->Init();
        const auto lines = AddingLines();
        ASSERT_EQ(lines.size(), c.count);
        ASSERT_EQ(t->ControlledBlocks.size(), c.count);
        for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(lines[i], c.first[i]) << i;
        for (size_t i = 0; i < c.count; ++i) {
            const auto& b = t->ControlledBlocks[i];
            ASSERT_TRUE(b);
            EXPECT_EQ("(" + std::to_string(int(b->myPos.x)) + ".0, " + std::to_string(int(b->myPos.y)) + ".0)",
                      lines[i]);
        }
        engine::Destroy(go.get());  // a fresh tile per case: the board is reloaded
        gm().LoadLevel(1);
        Frames(1);
    }
}

TEST_F(ObstacleTest, InitAppendsSoTwoCallsListEveryTileTwiceAndEdgeCellsAsNothing) {
    WriteLevel(1, "...\n.x.\nP..\n");
    Boot();
    auto tb = AddTransformer(0, 0);
    tb->Init();
    tb->Init();
    ASSERT_EQ(tb->ControlledBlocks.size(), 18u);
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(tb->ControlledBlocks[i], tb->ControlledBlocks[i + 9]);
    EXPECT_FALSE(tb->ControlledBlocks[0]) << "(-1, -1) is outside the board";
    EXPECT_EQ(tb->b, Tile(0, 0));
}

// The tile at offset (1, 0) ends at (0, -1) after a right turn and at (0, 1) after a left
// one, with its lamp; the lamp-free tile it passes by keeps its own place in the lookup.
struct TurnCase {
    float dir;
    Vec2 lampEnds;
    Vec2 pieceEnds;  // the piece rides on the tile at offset (-1, 0)
};

TEST_F(ObstacleTest, TurnLiftsTurnsAndLowersTheSquareAndItsTilesTakeTheirNewCells) {
    // Transformer at (2, 1); lamp at offset (1, 0) = (3, 1); the piece at offset (-1, 0) = (1, 1).
    WriteLevel(1, "....\n.P.o\n....\n");
    for (const TurnCase& c : {TurnCase{1, {2, 0}, {2, 2}}, TurnCase{-1, {2, 2}, {2, 0}}}) {
        SCOPED_TRACE(c.dir > 0 ? "right" : "left");
        Reboot();
        auto tb = AddTransformer(2, 1);
        tb->Init();
        Frames(1);
        auto lampTile = Tile(3, 1);
        auto lamp = lampTile->pushable;
        ASSERT_TRUE(Present(lamp));
        const float restY = lampTile->gameObject().position().y;
        tb->Rotate({c.dir, 0});
        EXPECT_TRUE(tb->isUsed);
        Seconds(0.6);  // past the lift: the turn phase
        EXPECT_NEAR(lampTile->gameObject().position().y, restY + 1, 1e-5f);
        EXPECT_NEAR(tb->gameObject().position().y, restY + 1, 1e-5f);
        Seconds(0.5);
        EXPECT_NEAR(lampTile->gameObject().position().y, restY + 1, 1e-5f) << "still one unit up mid-turn";
        AwaitTurn(*tb);
        EXPECT_FALSE(tb->isUsed);
        EXPECT_EQ(lampTile->gameObject().position().y, restY) << "back at the exact height";
        EXPECT_EQ(tb->gameObject().position().y, restY);
        EXPECT_EQ(lampTile->myPos, c.lampEnds);
        EXPECT_EQ(lamp->myPos, c.lampEnds);
        EXPECT_EQ(Tile(c.lampEnds.x, c.lampEnds.y), lampTile) << "the lookup finds it where it stands";
        const Vec3 local = lampTile->gameObject().localPosition();
        EXPECT_EQ(local, (Vec3{c.lampEnds.x, 0, c.lampEnds.y}));
        EXPECT_EQ(lampTile->gameObject().parent(), gm().levelContainer.get()) << "back under its old parent";
        EXPECT_EQ(player().myPos, c.pieceEnds);
        EXPECT_NEAR(player().gameObject().position().x, Tile(c.pieceEnds.x, c.pieceEnds.y)->gameObject().position().x,
                    1e-4f);
        EXPECT_NEAR(player().gameObject().position().z, c.pieceEnds.y, 1e-4f);
        // The piece plays on from its new cell: a swipe across the square lights the lamp.
        const int lit = LitCount();
        Key(c.dir > 0 ? engine::Key::Down : engine::Key::Up);
        Settle();
        EXPECT_EQ(LitCount(), lit + 1) << "stops beside the lamp where it now stands";
    }
}

TEST_F(ObstacleTest, TurnSkipsCellsOutsideTheBoardAndWalls) {
    WriteLevel(1, "#..\n...\n..P\n");
    Boot();
    Frames(1);  // the wall's tile is gone
    auto tb = AddTransformer(0, 1);
    tb->Init();  // offsets (-1, *) are outside the board, (0, 1) is the wall
    ASSERT_FALSE(tb->ControlledBlocks[0]);
    ASSERT_FALSE(Present(tb->ControlledBlocks[5]));
    auto moving = Tile(1, 1);  // offset (1, 0): goes to (0, 0) on a right turn
    tb->Rotate({1, 0});
    AwaitTurn(*tb);
    EXPECT_FALSE(tb->isUsed) << "the turn finished";
    EXPECT_EQ(moving->myPos, (Vec2{0, 0}));
    EXPECT_EQ(Tile(0, 0), moving);
    EXPECT_FALSE(Present(Tile(0, 2))) << "what turned onto (0, 2) came from outside the board";
}

TEST_F(ObstacleTest, AWallTurnsAwaySoTheTileTakingItsCellIsFound) {
    // The wall at (2, 1) is listed before the tile at (1, 2), which a right turn about
    // (1, 1) brings onto the wall's cell; the wall's entry goes to (1, 0) with it.
    WriteLevel(1, "...\n..#\nP..\n");
    Boot();
    Frames(1);
    auto tb = AddTransformer(1, 1);
    tb->Init();
    auto arriving = Tile(1, 2);
    tb->Rotate({1, 0});
    AwaitTurn(*tb);
    EXPECT_EQ(Tile(2, 1), arriving);
    EXPECT_TRUE(Present(Tile(2, 1)));
    EXPECT_FALSE(Present(Tile(1, 0))) << "the hole went round with the square";
    EXPECT_EQ(player().myPos, (Vec2{0, 2})) << "the piece rode from the corner (0, 0)";
}

// The transformer stands off the screen's centre, where the scripted swipes begin.
TEST_F(ObstacleTest, PressOnTheTransformerKeepsTheDragFromThePieceUntilTheRelease) {
    WriteLevel(1, ".....\n.....\n.....\n.....\nP....\n");
    Boot();
    auto tb = AddTransformer(3, 3);
    tb->Init();
    Frames(1);
    PressOn(tb->gameObject());
    EXPECT_TRUE(tb->isSelected);
    EXPECT_FALSE(PlayerController::playerSelected);
    Drag(0, 0.3f);  // vertical: no turn, and the piece must not take it
    EXPECT_FALSE(tb->isUsed);
    EXPECT_FALSE(player().midMove);
    EXPECT_EQ(player().myPos, (Vec2{0, 0}));
    Release();
    EXPECT_FALSE(tb->isSelected);
    EXPECT_TRUE(PlayerController::playerSelected);
    Swipe("up");
    EXPECT_EQ(player().myPos, (Vec2{0, 4})) << "the next swipe moves the piece";
}

TEST_F(ObstacleTest, TapThenASwipeElsewhereTurnsNothing) {
    WriteLevel(1, ".....\n.....\n.....\n.....\nP....\n");
    Boot();
    auto tb = AddTransformer(3, 3);
    tb->Init();
    Frames(1);
    PressOn(tb->gameObject());
    Release();
    PressAt({5, 5});  // a corner of the screen, away from the board
    Drag(0.3f, 0);
    Release();
    EXPECT_FALSE(tb->isUsed);
    Settle();
    EXPECT_EQ(player().myPos, (Vec2{4, 0})) << "the swipe went to the piece";
    EXPECT_TRUE(Present(Tile(4, 3))) << "the square did not turn";
    EXPECT_EQ(Tile(4, 3)->gameObject().localPosition(), (Vec3{4, 0, 3}));
}

struct DragCase {
    const char* name;
    float fx, fy;
    Vec2 threshold;
    int quarter;  // +1 right, -1 left, 0 none
};

TEST_F(ObstacleTest, OnlyAHorizontalDragBeyondTheThresholdTurns) {
    WriteLevel(1, ".....\n.....\n.....\n.....\nP....\n");
    const DragCase cases[] = {
        {"right", 0.2f, 0, {0.04f, 0.025f}, 1},
        {"left", -0.2f, 0.05f, {0.04f, 0.025f}, -1},
        {"equal on both axes", 0.3f, 0.3f, {0.04f, 0.025f}, 0},
        {"vertical", 0.01f, 0.3f, {0.04f, 0.025f}, 0},
        {"within the threshold", 0.03f, 0, {0.04f, 0.025f}, 0},
        {"small drag, no threshold", 0.006f, 0.002f, {0, 0}, 1},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        Reboot();
        auto tb = AddTransformer(3, 3);
        tb->threshold = c.threshold;
        tb->Init();
        Frames(1);
        auto probe = Tile(4, 3);  // offset (1, 0)
        PressOn(tb->gameObject());
        Drag(c.fx, c.fy);
        const bool turning = tb->isUsed;
        Release();
        AwaitTurn(*tb);
        EXPECT_EQ(turning, c.quarter != 0);
        const Vec2 expect = c.quarter > 0 ? Vec2{3, 2} : c.quarter < 0 ? Vec2{3, 4} : Vec2{4, 3};
        EXPECT_EQ(probe->myPos, expect);
    }
}

TEST_F(ObstacleTest, MarkerHangsAboveTheTransformerAndPressesAreIgnoredWhileInputIsHeldOff) {
    WriteLevel(1, "P..\n");
    WriteExtras(1, R"({"transformers":[{"x":1,"y":0,"reach":0}]})");
    Boot();
    auto* spawner = world().FindObject("Obstacles")->GetComponent<ObstacleSpawner>().get();
    ASSERT_EQ(spawner->transformers().size(), 1u);
    auto tb = spawner->transformers()[0];
    ASSERT_TRUE(Present(tb->marker()));
    EXPECT_EQ(tb->marker()->parent(), &tb->gameObject());
    EXPECT_EQ(tb->marker()->localPosition(), (Vec3{0, 0.55f, 0}));
    gm().canMove = false;
    tb->OnMouseDown();
    EXPECT_FALSE(tb->isSelected) << "the level-complete screen owns the tap";
    EXPECT_TRUE(PlayerController::playerSelected);
}

}  // namespace
}  // namespace lamplight::testing
