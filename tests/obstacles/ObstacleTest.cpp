// Walkers, patrolling characters and passengers on boards of the real main scene.
#include "ObstacleFixture.h"

#include <set>

namespace lamplight::testing {
namespace {

using engine::Present;

// A world position and the cell expected from it: x gives the cell's x and z gives its y, while
// the height plays no part.
struct RoundingCase {
    Vec3 world;
    Vec2 cell;
};

// Halves go to the even neighbour: 1.5 becomes 2, 0.5 becomes 0, 2.5 becomes 2 and -0.5 becomes 0.
// Rounding halves away from zero would give 1 and 3 for the middle two.
TEST_F(ObstacleTest, GameStartTakesTheCellFromTheWorldPositionRoundedHalfToEven) {
    WriteLevel(1, "P.o\n");
    Boot();
    const RoundingCase cases[] = {
        {{1.5f, 0.5f, 2.0f}, {2, 2}}, {{0.5f, 0.5f, 2.0f}, {0, 2}}, {{2.5f, 0.5f, -0.5f}, {2, 0}}};
    for (const auto& c : cases) {
        auto w = Spawn<Walker>(c.world);
        // A cell that no case expects, so the check passes only if the game start really writes
        // the position.
        A::myPos(*w) = {9, 9};
        A::GameStart(*w);
        EXPECT_EQ(A::myPos(*w), c.cell) << c.world.x << ", " << c.world.z;
    }
}

// On each axis 0 comes up half the time, and -1 and 1 share the rest. Both axes are 0 in 1/2 * 1/2
// = 1/4 of the draws, and both are non-zero in another 1/4.
TEST_F(ObstacleTest, RandomStepsAreNeighboursWithTheRoundingOdds) {
    WriteLevel(1, "P.o\n");
    Boot();
    auto w = Spawn<Walker>({0, 0.5f, 0});
    int zero = 0, diagonal = 0;
    // With 4000 draws the standard deviation of a share of 0.25 is about 0.007, so the tolerance
    // of 0.04 leaves chance failures very unlikely.
    const int n = 4000;
    for (int i = 0; i < n; ++i) {
        const Vec2 d = A::GetDirection(*w);
        ASSERT_TRUE((d.x == -1 || d.x == 0 || d.x == 1) && (d.y == -1 || d.y == 0 || d.y == 1));
        zero += d.x == 0 && d.y == 0;
        diagonal += d.x != 0 && d.y != 0;
    }
    EXPECT_NEAR(double(zero) / n, 0.25, 0.04) << "(0, 0) about one time in four";
    EXPECT_NEAR(double(diagonal) / n, 0.25, 0.04);
}

// A 3x3 board whose ring is made of blockers around a free centre.
TEST_F(ObstacleTest, WalkerEntersBlockersOnlyWhenAllowed) {
    WriteLevel(1, "...\n...\nP..\n");
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed ? "canMoveOnBlocks" : "blockers shut");
        // Starts each pass on a new board, so blockers and walkers from the previous pass cannot
        // affect it.
        Reboot();
        // Shuts all cells but the centre, where the walker starts.
        for (auto& b : GameManager::currentLevelBlocks) b->isBlocker = b->myPos != Vec2{1, 1};
        auto w = Spawn<Walker>(GridPoint(1, 1));
        A::canMoveOnBlocks(*w) = allowed;
        A::GameStart(*w);
        std::set<std::pair<float, float>> visited;
        // Twelve seconds at 60 frames a second, time for roughly 40 moves of 0.3 s.
        for (int i = 0; i < 60 * 12; ++i) {
            Frames(1);
            const Vec2 c = A::myPos(*w);
            visited.insert({c.x, c.y});
            ASSERT_TRUE(Present(Tile(c.x, c.y))) << "always over a tile";
        }
        if (allowed) EXPECT_GT(visited.size(), 3u) << "wanders over the blockers";
        else EXPECT_EQ(visited, (std::set<std::pair<float, float>>{{1, 1}})) << "stays on its free cell";
    }
}

TEST_F(ObstacleTest, WalkerMovesOneNeighbourAtATimeOverPresentTilesAndFacesItsTarget) {
    WriteLevel(1, "....\n.x..\nP...\n");
    Boot();
    // Until this frame has run, the tile of the None cell could still be found and the walker
    // might step onto it.
    Frames(1);  // the None cell's tile is gone
    auto w = Spawn<Walker>(GridPoint(0, 0));
    A::GameStart(*w);
    Vec2 last = A::myPos(*w);
    int moves = 0;
    for (int i = 0; i < 60 * 15; ++i) {
        Frames(1);
        const Vec2 c = A::myPos(*w);
        // Frames within a move and steps of (0, 0) leave the cell unchanged, so only real changes
        // of cell are counted and checked.
        if (c == last) continue;
        ++moves;
        // Each axis is bounded separately, because diagonal steps are allowed.
        EXPECT_LE(std::abs(c.x - last.x), 1.0f);
        EXPECT_LE(std::abs(c.y - last.y), 1.0f);
        EXPECT_FALSE(c == (Vec2{1, 1})) << "never onto the None cell";
        EXPECT_FLOAT_EQ(w->gameObject().position().y, 0.5f);
        last = c;
    }
    EXPECT_GT(moves, 10);
}

TEST_F(ObstacleTest, PatrolVisitsItsTilesInOrderFromTheCurrentPoint) {
    WriteLevel(1, "P....\n");
    struct Case {
        // Index into the route of the tile to visit first, not a cell coordinate. With 2 and the
        // route 1, 2, 3 the patrol goes to 3, then wraps round to 1, 2, 3, 1.
        int currentPoint;
        std::vector<float> route;  // x of the patrol tiles, on row 0
        std::vector<float> expected;
    };
    const Case cases[] = {
        {0, {1, 2, 3}, {1, 2, 3, 1, 2, 3}},
        {2, {1, 2, 3}, {3, 1, 2, 3, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("currentPoint " + std::to_string(c.currentPoint));
        Reboot();
        // Starts on x = 4, which is in neither route, so reaching the first tile shows up as a
        // change of cell.
        auto p = Spawn<PatrolingChar>(Over(4, 0));
        A::myPos(*p) = {4, 0};
        for (float x : c.route) A::patrolPoints(*p).push_back(Tile(x, 0));
        A::currentPoint(*p) = c.currentPoint;
        // Makes sure the line looked for below comes from this game start and not from an earlier
        // one.
        engine::Log::ClearCapture();
        A::GameStart(*p);
        EXPECT_TRUE(engine::Log::Contains("Patroling Game Start"));
        std::vector<float> reached;
        for (int i = 0; i < 600 && reached.size() < c.expected.size(); ++i) {
            const Vec2 before = A::myPos(*p);
            Frames(1);
            // The cell changes on arrival, so comparing it before and after a frame records each
            // tile once, in the order reached.
            if (!(A::myPos(*p) == before)) reached.push_back(A::myPos(*p).x);
        }
        EXPECT_EQ(reached, c.expected);
    }
}

TEST_F(ObstacleTest, PatrolWithOneTileKeepsWalkingToItAndLegsTakeOneMoveTimeWhateverTheirLength) {
    WriteLevel(1, "P......\n");
    Boot();
    // Frames until a patrol standing on `from` with the single point `to` arrives.
    const auto legFrames = [&](float from, float to, Ref<PatrolingChar>* out) {
        // Uses a new patrol for each measurement, so no leg already under way shortens the count.
        auto p = Spawn<PatrolingChar>(Over(from, 0));
        A::myPos(*p) = {from, 0};
        A::patrolPoints(*p).push_back(Tile(to, 0));
        A::GameStart(*p);
        int frames = 0;
        while (!(A::myPos(*p) == Vec2{to, 0}) && frames < 100) Frames(1), ++frames;
        if (out) *out = p;
        return frames;
    };
    Ref<PatrolingChar> p;
    const int across = legFrames(6, 0, &p);
    EXPECT_EQ(across, legFrames(1, 0, nullptr)) << "a leg across the board takes as long as a leg to the next cell";
    // 0.3 s at 60 frames a second is 18 frames, and rounding may add one more; 18.5 with a
    // tolerance of 0.5 accepts just 18 or 19.
    EXPECT_NEAR(across, 18.5, 0.5) << "one move time (0.3 s) and the frame it ends in";
    const Vec3 at = Over(0, 0);
    // For two more seconds the single target is also where the patrol stands. The index wraps from
    // 0 back to 0 and the legs have no length, so the figure must not drift.
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        ASSERT_NEAR(p->gameObject().position().x, at.x, 1e-5f);
        ASSERT_EQ(A::currentPoint(*p), 0);
    }
}

TEST_F(ObstacleTest, PassengerPicksOneOfTheNonBlockerTiles) {
    WriteLevel(1, "..o\n...\n...\nP..\n");
    Boot();
    // Leaves two free tiles, (1, 0) and (2, 3), at different ends of the board, so a choice that
    // ignores blockers or favours one area would show.
    for (auto& b : GameManager::currentLevelBlocks) b->isBlocker = !(b->myPos == Vec2{1, 0} || b->myPos == Vec2{2, 3});
    std::vector<Ref<Passenger>> passengers;
    for (int i = 0; i < 60; ++i) passengers.push_back(Spawn<Passenger>(Over(0, 0)));
    // The destinations are read after a frame has run, once the passengers have chosen.
    Frames(1);
    int first = 0;
    for (auto& p : passengers) {
        ASSERT_TRUE(p->destination == (Vec2{1, 0}) || p->destination == (Vec2{2, 3}))
            << p->destination.x << ", " << p->destination.y;
        first += p->destination == Vec2{1, 0};
    }
    // An even choice gives about 30 of 60 with a standard deviation near 3.9, so the accepted 16
    // to 44 is almost four deviations either way.
    EXPECT_GT(first, 15);
    EXPECT_LT(first, 45);
}

TEST_F(ObstacleTest, PassengerWithoutAFreeTileKeepsItsDestination) {
    WriteLevel(1, "P.o\n");
    Boot();
    for (auto& b : GameManager::currentLevelBlocks) b->isBlocker = true;
    auto p = Spawn<Passenger>(Over(0, 0));
    // A destination no tile has, so an unwanted write would be noticed.
    p->destination = {-7, -7};
    Frames(2);
    EXPECT_EQ(p->destination, (Vec2{-7, -7}));
}

// ---- the mends -------------------------------------------------------------------------

TEST_F(ObstacleTest, WalkerWithNothingToEnterWaitsAndMovesOnceACellOpens) {
    WriteLevel(1, "...\n...\nP..\n");
    Boot();
    // The centre is shut too, so even the step of (0, 0) onto the walker's own cell is refused and
    // no direction is left.
    for (auto& b : GameManager::currentLevelBlocks) b->isBlocker = true;
    auto w = Spawn<Walker>(GridPoint(1, 1));
    A::GameStart(*w);  // without a bound this would redraw until the stack overflows
    Seconds(2);
    EXPECT_EQ(A::myPos(*w), (Vec2{1, 1}));
    // Opens one neighbour while the walker is waiting. It must still be trying by itself, because
    // no second game start is raised.
    Tile(2, 1)->isBlocker = false;
    for (int i = 0; i < 60 * 20 && !(A::myPos(*w) == Vec2{2, 1}); ++i) Frames(1);
    EXPECT_EQ(A::myPos(*w), (Vec2{2, 1}));
}

TEST_F(ObstacleTest, NewBoardEndsTheChainUntilTheNextGameStart) {
    WriteLevel(1, "....\n....\nP...\n");
    WriteLevel(2, "P..o\n");
    Boot();
    auto w = Spawn<Walker>(GridPoint(1, 1));  // not on the board: it outlives the load
    // Raised through the event, so this also relies on the walker having subscribed when it was
    // created.
    GameManager::OnGameStart.Raise();
    Seconds(1);
    gm().LoadLevel(2);
    // Longer than one move of 0.3 s, so a step begun before the load would be over before the
    // resting position is noted.
    Seconds(0.5);
    const Vec3 stood = w->gameObject().position();
    Seconds(2);
    EXPECT_EQ(w->gameObject().position(), stood) << "stands still on the new board";
    // The game start of the new board brings it back: it takes the cell under it.
    w->gameObject().SetPosition({float(1), 0.5f, float(0)});
    GameManager::OnGameStart.Raise();
    Seconds(2);
    EXPECT_NE(w->gameObject().position(), (Vec3{1, 0.5f, 0}));
}

TEST_F(ObstacleTest, PatrolWithoutPointsDoesNothing) {
    WriteLevel(1, "P.o\n");
    Boot();
    // No patrol points are added, so the game start must log its line and return without indexing
    // the empty list.
    auto p = Spawn<PatrolingChar>(Over(1, 0));
    A::myPos(*p) = {1, 0};
    const Vec3 at = p->gameObject().position();
    GameManager::OnGameStart.Raise();
    Seconds(1);
    EXPECT_EQ(p->gameObject().position(), at);
    EXPECT_TRUE(engine::Log::Contains("Patroling Game Start"));
}

TEST_F(ObstacleTest, FiguresSubscribeAtCreationAndLeaveTheGameStartWhenDestroyed) {
    WriteLevel(1, "P.o\n");
    Boot();
    // Counts are compared with this starting value, because the scene may have subscribers of its
    // own.
    const size_t before = GameManager::OnGameStart.count();
    auto w = Spawn<Walker>(Over(1, 0));
    auto p = Spawn<PatrolingChar>(Over(1, 0));
    auto bare = Spawn<Obstacle>(Over(1, 0));
    EXPECT_EQ(GameManager::OnGameStart.count(), before + 2) << "a bare obstacle does not subscribe";
    EXPECT_FALSE(A::subscribed(*bare));
    engine::Destroy(w->gameObjectRef());
    engine::Destroy(p->gameObjectRef());
    Frames(1);
    EXPECT_EQ(GameManager::OnGameStart.count(), before);
    // A subscription left behind would call into a destroyed figure here.
    GameManager::OnGameStart.Raise();  // reaches no destroyed figure
    Frames(1);
}

}  // namespace
}  // namespace lamplight::testing
