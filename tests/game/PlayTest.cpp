// Sliding, the area switch, lamp switching, progress and the level-complete sequence.
#include "GameFixture.h"

#include "engine/platform/Haptics.h"
#include "engine/render/MeshRenderer.h"

namespace lamplight::testing {
namespace {

using engine::Color;
using engine::Present;
using engine::Vec2;

// Plays small hand-drawn boards through the main scene and checks the outcome frame by frame:
// where the piece stops, which lamps change, how tiles glow and when screens and input come back.
// Rows are written top first while y counts upward, so the last row is y 0. The tests write their
// levels before Boot, send a key or pointer press, then step frames or seconds before looking.
// Some tests call a lamp or tile directly to check its timing apart from any slide.
TEST_F(GameTest, SlideTakesOneCellMovePerCellAndSwitchesOnlyTheEndPlus) {
    // The slide right passes under the lamp at (1,1) and stops below the one at (4,1).
    WriteLevel(1,
               ".o..o\n"
               "P....\n"
               "....o\n");
    Boot();
    engine::Log::ClearCapture();
    world().inputQueue.key(engine::Key::Right);
    int frames = 0;
    // This frame starts the slide and is not counted, hence the minus one in the expected 4 * 18 -
    // 1 = 71 frames.
    Frames(1);
    while (player().midMove && frames < 1000) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(player().myPos, (Vec2{4, 1}));
    EXPECT_EQ(engine::Log::Count("Move Routine Began"), 4u) << "one cell move per cell";
    // Each cell takes moveTimePerBlock (0.3 s = 18 frames); the frame that ends a cell
    // starts the next one.
    EXPECT_NEAR(frames, 4 * 18 - 1, 1);
    EXPECT_FALSE(LampAt(1, 2)->isLit) << "lamps passed on the way are not switched";
    EXPECT_TRUE(LampAt(4, 2)->isLit);
    EXPECT_TRUE(LampAt(4, 0)->isLit);
    EXPECT_TRUE(engine::Log::Contains("Drag Right"));
}

TEST_F(GameTest, BlockersLampsAndMissingTilesEndASlideAndAShutFirstCellChangesNothing) {
    WriteLevel(1,
               "..o.\n"
               "P.o_\n"
               ".#..\n");
    Boot();
    int hapticsBefore = engine::Haptics::count();
    Key(engine::Key::Left);  // off the board: shut
    Frames(2);
    EXPECT_FALSE(player().midMove);
    EXPECT_EQ(LitCount(), 0) << "a swipe toward a shut cell switches nothing";
    EXPECT_EQ(engine::Haptics::count(), hapticsBefore);
    // From (0,1) there is one free cell before the lamp, so the piece stops at (1,1), next to it.
    Key(engine::Key::Right);  // stops in front of the lamp at (2,1)
    Settle();
    EXPECT_EQ(player().myPos, (Vec2{1, 1}));
    EXPECT_TRUE(LampAt(2, 1)->isLit);
    EXPECT_EQ(engine::Haptics::count(), hapticsBefore + 1) << "vibration is on by default";
    Key(engine::Key::Down);  // (1,0) is a wall: shut
    Settle();
    EXPECT_EQ(player().myPos, (Vec2{1, 1}));
    Key(engine::Key::Up);
    Settle();
    EXPECT_EQ(player().myPos, (Vec2{1, 2})) << "stops at the top edge";
}

TEST_F(GameTest, PointerSwipesTurnThePieceAndRespectTheThreshold) {
    WriteLevel(1, "..o\nP..\n");
    Boot();
    auto& w = world();
    float cx = w.screenWidth * 0.5f, cy = w.screenHeight * 0.5f;
    w.inputQueue.press({cx, cy});
    Frames(1);
    EXPECT_FALSE(gm().gameStartScreen->activeSelf()) << "the first press hides the start screen";
    // The threshold is a fraction of the screen, so half of it times the width gives a drag in
    // pixels that is too short to count.
    float small = player().threshold.x * w.screenWidth * 0.5f;
    w.inputQueue.move({cx + small, cy});
    Frames(2);
    EXPECT_FALSE(player().midMove) << "within the threshold nothing happens";
    // The two distances are equal as shares of width and height, not in pixels, so the tie is
    // decided on screen fractions.
    w.inputQueue.move({cx + w.screenWidth * 0.2f, cy + w.screenHeight * 0.2f});
    Frames(1);
    EXPECT_TRUE(player().midMove) << "a drag of equal size counts as vertical: up";
    EXPECT_NEAR(player().gameObject().eulerAngles().y, 180, 1e-3);
    w.inputQueue.release();
    Settle();
    EXPECT_EQ(player().myPos, (Vec2{0, 1}));
}

TEST_F(GameTest, TwoSwitchRequestsWithinAQuarterSecondSwitchOnce) {
    WriteLevel(1, "P.o\n");
    Boot();
    auto lamp = LampAt(2, 0);
    lamp->ToggleLight();
    EXPECT_TRUE(lamp->isLit) << "the state changes at once";
    EXPECT_TRUE(lamp->ChangingColor);
    // The second request comes at 0.2 s, inside the quarter second, and is dropped. The further
    // 0.1 s passes its end, so the lamp accepts the next one.
    Seconds(0.2);
    lamp->ToggleLight();
    EXPECT_TRUE(lamp->isLit) << "the second request is dropped";
    Seconds(0.1);
    EXPECT_FALSE(lamp->ChangingColor);
    auto* mat = lamp->graphics->GetComponent<engine::MeshRenderer>()->drawMaterial();
    EXPECT_EQ(mat->color(), lamp->isOn);
    EXPECT_EQ(mat->GetColor("_EmissionColor"), lamp->isOn - lamp->emissionColorMod);
    EXPECT_TRUE(mat->IsKeywordEnabled("_EMISSION"));
    lamp->ToggleLight();
    EXPECT_FALSE(mat->IsKeywordEnabled("_EMISSION")) << "switched off, the glow goes at once";
    Seconds(0.4);
    EXPECT_EQ(mat->color(), lamp->isOff);
}

TEST_F(GameTest, LitLampSpinsAndReturnsToItsStartRotationWhenSwitchedOff) {
    // The star is a lamp lit from the start; the dark one beside it keeps the level from being
    // complete.
    WriteLevel(1, "P.*o\n");
    Boot();
    Frames(1);
    auto lamp = LampAt(2, 0);
    Seconds(0.5);
    auto spun = lamp->gameObject().rotation();
    EXPECT_GT(std::fabs(spun.y), 0.01f) << "a lit lamp spins";
    lamp->ToggleLight();
    Seconds(0.5);
    auto back = lamp->gameObject().rotation();
    // Compared exactly, not within a tolerance: the lamp must end on its stored rotation, or
    // repeated switching would let it drift.
    EXPECT_EQ(back, lamp->startRotation);
    Seconds(0.5);
    EXPECT_EQ(lamp->gameObject().rotation(), lamp->startRotation) << "an unlit lamp stands still";
}

TEST_F(GameTest, FlashedTileEndsWithEmissionOffAndBlack) {
    WriteLevel(1, "P.o\n");
    Boot();
    auto tile = GameManager::GetBlock({1, 0});
    auto mr = tile->masterBlockGraphics->GetComponent<engine::MeshRenderer>();
    EXPECT_FALSE(mr->hasInstance()) << "tiles share the material until they flash";
    tile->LightUp();
    // The second call comes while the first flash has just begun; overlapping flashes must still
    // end with the glow off.
    tile->LightUp();
    Seconds(0.3);
    EXPECT_TRUE(mr->material().IsKeywordEnabled("_EMISSION"));
    Seconds(0.6);
    EXPECT_FALSE(mr->material().IsKeywordEnabled("_EMISSION"));
    Color e = mr->material().GetColor("_EmissionColor");
    EXPECT_LT(e.r + e.g + e.b, 0.05f) << "faded to black";
    EXPECT_EQ(mr->propertyBlock().colors.count("_Color"), 1u) << "the tint lives in the override";
}

// Column 3 has no tiles, which cuts column 4 off. On the left, (2,1) touches the rest only by its
// corners at (1,2) and (1,0), yet it is expected to be reached, so the wave also passes
// diagonally.
TEST_F(GameTest, ShockwaveReachesTheJoinedGroupOnly) {
    WriteLevel(1,
               "P.__o\n"
               "._._.\n"
               "..__.\n");
    Boot();
    GameManager::GetBlock({0, 2})->SendShockwave();
    Seconds(2);
    for (auto& b : GameManager::currentLevelBlocks) {
        bool left = b->myPos.x <= 2;
        EXPECT_EQ(b->didShockwave, left) << b->myPos.x << "," << b->myPos.y;
    }
}

TEST_F(GameTest, ProgressShowsTheLitShare) {
    // Three lamps with two lit from the start: 2 / 3 fills the bar and rounds to 67%.
    WriteLevel(1, "P*.*.o\n");
    Boot();
    Seconds(0.5);
    EXPECT_NEAR(gm().progressBar->fillAmount, 2.0f / 3.0f, 1e-6);
    EXPECT_EQ(gm().progressBarPercent->text, "67%");
    EXPECT_EQ(gm().progressBarStart->text, "1");
    EXPECT_EQ(gm().progressBarEnd->text, "2");
    EXPECT_EQ(gm().progressBarEnd->color, Color::Black());
}

// With no lamps there is nothing to divide by. The share has to count as 0, since a share taken as
// full would complete the level at once.
TEST_F(GameTest, ABoardWithoutLampsShowsZeroAndNeverCompletes) {
    WriteLevel(1, "P..\n");
    Boot();
    Seconds(1);
    EXPECT_TRUE(gm().canMove) << "no lamps: the share is 0, not complete";
    EXPECT_FLOAT_EQ(gm().progressBar->fillAmount, 0.085f) << "held at the lowest fill";
    EXPECT_EQ(gm().progressBarPercent->text, "0%");
}

TEST_F(GameTest, LevelCompleteTimeline) {
    WriteLevel(1, "P.o\n");
    WriteLevel(2, "P..o\n");
    Boot();
    Key(engine::Key::Right);
    while (player().midMove) Frames(1);
    // In the frame of the last switch: input off, progress saved.
    EXPECT_FALSE(gm().canMove);
    // The level number moves on at completion, while the old board is still on screen; the new
    // board is built after the press.
    EXPECT_EQ(gm().currentLevelNum, 2);
    EXPECT_EQ(engine::SaveStore::Default().Load<PlayerData>("PlayerData")->lastLevel, 2);
    EXPECT_TRUE(engine::Log::Contains("Level Complete!"));
    // The screen waits are in real time: they run on at time scale 0.
    world().time.timeScale = 0;
    // Checks at 0.45 s and 0.55 s bracket the half second before the screen appears.
    Seconds(0.45);
    EXPECT_FALSE(gm().levelCompleteScreen->activeSelf());
    Seconds(0.1);
    EXPECT_TRUE(gm().levelCompleteScreen->activeSelf());
    world().time.timeScale = 1;
    Seconds(2);
    EXPECT_TRUE(gm().levelCompleteScreen->activeSelf()) << "waits for a press";
    EXPECT_EQ(gm().levelCompleteParticles[0]->playCount(), 1);
    Key(engine::Key::Space);
    Frames(1);
    EXPECT_FALSE(gm().levelCompleteScreen->activeSelf());
    // One block for each of the four cells in "P..o", the lamp's cell included.
    EXPECT_EQ(GameManager::currentLevelBlocks.size(), 4u) << "level 2 is built";
    EXPECT_FALSE(gm().canMove);
    Seconds(0.45);
    EXPECT_FALSE(gm().canMove);
    Seconds(0.1);
    EXPECT_TRUE(gm().canMove) << "input returns 0.5 s after the new level's refresh";
}

TEST_F(GameTest, ALoadDuringASlideStopsIt) {
    WriteLevel(1, "P....o\n");
    WriteLevel(2, "P.o\n");
    Boot();
    Key(engine::Key::Right);
    // Five frames into a slide of four cells, so the load lands in the middle of a move.
    Frames(5);
    ASSERT_TRUE(player().midMove);
    Key(engine::Key::N);
    EXPECT_FALSE(player().midMove);
    EXPECT_FALSE(player().isWalking);
    EXPECT_FALSE(player().anim->GetBool("IsMoving"));
    Seconds(1);
    EXPECT_EQ(player().myPos, (Vec2{0, 0}));
    // Half a unit above its tile is the resting place; a slide still running from the old board
    // would have pulled the piece away from it.
    EXPECT_EQ(player().gameObject().position(),
              (GameManager::GetBlock({0, 0})->gameObject().position() + engine::Vec3{0, 0.5f, 0}));
    Key(engine::Key::Right);
    Settle();
    EXPECT_EQ(player().myPos, (Vec2{1, 0})) << "the piece plays on the new board";
}

TEST_F(GameTest, TheLastLevelLeadsToMoreLevelsAndRestartTriesItAgain) {
    WriteLevel(1, "P.o\n");
    Boot();
    Key(engine::Key::Right);
    Settle();
    Seconds(1.2);
    Press();
    EXPECT_TRUE(gm().moreLevelsComingSoonScreen->activeSelf());
    Seconds(1);
    EXPECT_TRUE(gm().canMove) << "the sequence still gives input back";
    Restart();
    // Completion saved level 2, which has no file, so the new session looks for it again and ends
    // at the same screen.
    EXPECT_TRUE(gm().moreLevelsComingSoonScreen->activeSelf()) << "lastLevel 2 is tried again";
    // Two presses lead from this screen back to the first level.
    Press();
    Press();
    EXPECT_EQ(gm().currentLevelNum, 1);
}

}  // namespace
}  // namespace lamplight::testing
