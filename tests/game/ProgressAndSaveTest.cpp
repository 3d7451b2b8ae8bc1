// Saved progress across restarts, palettes, menus, and whole levels played with swipes.
#include "GameFixture.h"

#include <filesystem>

#include "engine/platform/OpenUrl.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "level/LoadSaveManager.h"
#include "obstacles/ObstacleSpawner.h"
#include "obstacles/TransformerBlock.h"
#include "rules/BoardRules.h"
#include "rules/Solver.h"

namespace lamplight::testing {
namespace {

using engine::Color;
using engine::Present;

// Each test writes small levels or takes the shipped ones, boots a session, drives the GameManager
// by calls, keys or swipes, and then often uses Restart to see what comes back from the store
// rather than from memory. The store's contents outlive a restart, so an expectation after Restart
// shows what was really saved. PlayThrough is the long path: it solves each level from its files,
// turns the solver's steps into pointer input and checks that the running game arrives at the same
// result.
TEST_F(GameTest, FirstRunStartsAtLevelOneAndWritesNothingUntilTheFirstSave) {
    WriteLevel(1, "P.o\n");
    Boot();
    EXPECT_EQ(gm().currentLevelNum, 1);
    EXPECT_TRUE(gm().playerData.showAds);
    EXPECT_TRUE(gm().vibrate);
    EXPECT_TRUE(gm().noAdsBtn->activeSelf());
    EXPECT_FALSE(engine::SaveStore::Default().Exists("PlayerData"));
    // The Exists query just above has run by now, so this also shows that asking the store for a
    // key does not create its file.
    EXPECT_FALSE(std::filesystem::exists(root_ + "/data/save.db"));
}

TEST_F(GameTest, StoredValuesDecideTheStart) {
    // Twelve level files, so that the stored resume point of 12 has a level to load.
    for (int n = 1; n <= 12; ++n) WriteLevel(n, "P.o\n");
    Boot();
    // The fields are showAds, then lastLevel: adverts off, resume at level 12.
    gm().playerData = {false, 12};
    gm().SavePlayerData();
    engine::SaveStore::Default().SaveBool("Vibrate", false);
    Restart();
    EXPECT_EQ(gm().currentLevelNum, 12);
    EXPECT_FALSE(gm().noAdsBtn->activeSelf());
    EXPECT_FALSE(gm().vibrate);
    EXPECT_FALSE(gm().vibrateToggleBtn->isOn) << "the switch shows off";
}

TEST_F(GameTest, AStoreThatCannotBeWrittenStillGivesTheResumePointAndSavesOnceItCan) {
    for (int n = 1; n <= 14; ++n) WriteLevel(n, "P.o\n");
    Boot();
    gm().playerData = {true, 12};
    gm().SavePlayerData();
    // The session goes first and then the store and preferences it used, so that the next Boot has
    // to open the save file anew and meets the blocked log.
    session_.reset();
    engine::SaveStore::ResetDefault();
    engine::Preferences::ResetDefault();
    const std::string log = root_ + "/data/save.db-wal";
    std::filesystem::create_directory(log);  // the store's log cannot be made
    // Emptied here so that a warning found below can only come from the second Boot.
    engine::Log::ClearCapture();
    Boot();
    EXPECT_EQ(gm().currentLevelNum, 12);
    bool warned = false;
    for (const auto& line : engine::Log::Captured())
        warned |=
            line.level == engine::LogLevel::Warning && line.text.find("saving is not possible (") != std::string::npos;
    EXPECT_TRUE(warned);
    gm().playerData.lastLevel = 13;
    gm().SavePlayerData();
    gm().LoadLevel(13);
    EXPECT_EQ(gm().currentLevelNum, 13) << "the game goes on";
    // The save of 13 did not get through, so the store still answers with the 12 written before,
    // while the running game is already on 13.
    EXPECT_EQ(engine::SaveStore::Default().Load<PlayerData>("PlayerData")->lastLevel, 12);
    std::filesystem::remove(log);
    // A new value, 14 instead of 13, so that the resume point after Restart can only come from the
    // save made once the log path was free.
    gm().playerData.lastLevel = 14;
    gm().SavePlayerData();  // saving is tried again, and works
    Restart();
    EXPECT_EQ(gm().currentLevelNum, 14);
    // An unwritable store must not be taken for a corrupt one: no file in the data folder may have
    // been set aside under a ".damaged-" name.
    for (const auto& entry : std::filesystem::directory_iterator(root_ + "/data"))
        EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos) << entry.path();
}

TEST_F(GameTest, CompletingALevelAndQuittingDuringTheScreenResumesAtTheNext) {
    for (int n = 1; n <= 3; ++n) WriteLevel(n, "P.o\n");
    Boot();
    // In "P.o" the lamp lies two tiles to the right of the player, so this one move completes the
    // level.
    Key(engine::Key::Right);
    Settle();
    Seconds(0.7);
    ASSERT_TRUE(gm().levelCompleteScreen->activeSelf());
    Restart();
    // The resume point moves on at completion: Restart came while the screen was still up, before
    // any press had loaded level 2.
    EXPECT_EQ(gm().currentLevelNum, 2);
    gm().LoadNextLevel();  // skipping ahead does not move the resume point
    Restart();
    EXPECT_EQ(gm().currentLevelNum, 2);
}

TEST_F(GameTest, VibrationSwitchAndRatingPersist) {
    WriteLevel(1, "P.o\n");
    Boot();
    gm().ToggleVibrate();
    gm().ToggleVibrate();
    EXPECT_TRUE(gm().vibrate);
    // Two toggles end on the starting value, so the optional matters: an empty one would mean that
    // nothing had been stored.
    EXPECT_EQ(engine::SaveStore::Default().LoadBool("Vibrate"), std::optional<bool>(true));
    gm().ShowRateUs();
    EXPECT_TRUE(gm().rateUsBackground->gameObject().activeSelf());
    EXPECT_TRUE(gm().rateUsAnim->GetBool("State"));
    gm().rateUsBackground->gameObject().SetActive(false);
    gm().RateUs();
    ASSERT_FALSE(engine::OpenedUrls().empty());
    EXPECT_EQ(engine::OpenedUrls().back(), GameManager::storeUrl);
    Restart();
    EXPECT_TRUE(gm().didRate);
    gm().ShowRateUs();
    EXPECT_FALSE(gm().rateUsBackground->gameObject().activeSelf()) << "the prompt stays closed after rating";
}

TEST_F(GameTest, RemoveAdsTurnsAdvertsOffForGood) {
    WriteLevel(1, "P.o\n");
    Boot();
    // No SavePlayerData follows, so the flag read after Restart must have been stored by RemoveAds
    // itself.
    gm().RemoveAds();
    EXPECT_FALSE(gm().noAdsBtn->activeSelf());
    Restart();
    EXPECT_FALSE(gm().playerData.showAds);
    EXPECT_FALSE(gm().noAdsBtn->activeSelf());
}

TEST_F(GameTest, ToggleActiveFlipsOnTheHierarchyState) {
    WriteLevel(1, "P.o\n");
    Boot();
    auto parent = world().CreateObject("parent");
    auto child = world().CreateObject("child", parent.get());
    parent->SetActive(false);
    child->SetActive(false);
    // The parent is off, so the child stays inactive in the hierarchy even after its own flag goes
    // on. A toggle that read activeSelf would switch it off at the second call.
    gm().ToggleActiveGO(child);
    EXPECT_TRUE(child->activeSelf());
    gm().ToggleGo(child);
    EXPECT_TRUE(child->activeSelf()) << "still inactive in the hierarchy, so it is switched on again";
}

TEST_F(GameTest, EveryLoadAppliesAPaletteToItsTargets) {
    WriteLevel(1, "P.o\n");
    Boot();
    for (int i = 0; i < 5; ++i) {
        gm().LoadLevel(1);
        Frames(1);
        const ColorPalette& p = gm().chosenPalette;
        bool fromScene = false;
        for (auto& c : gm().colorPalette) fromScene |= c == p;
        EXPECT_TRUE(fromScene);
        auto trail = gm().playerGo->GetComponentInChildren<engine::TrailRenderer>();
        Color tc = trail->material().color();
        // The trail takes the main colour's red, green and blue but a fixed alpha of 0.4.
        EXPECT_EQ(tc, (Color{p.mainColor.r, p.mainColor.g, p.mainColor.b, 0.4f}));
        EXPECT_EQ(gm().progressBar->color, p.mainColor);
        EXPECT_EQ(gm().backgroundSprite->color, p.backgroundColor);
        EXPECT_EQ(gm().levelCompletedScreenText->fontMaterial->GetColor("_FaceColor"), p.uiMain);
        EXPECT_EQ(gm().levelCompleteStaticText->fontMaterial->GetColor("_GlowColor"), p.completedGlowCol);
        EXPECT_EQ(player().graphicsGo->GetComponent<engine::MeshRenderer>()->material().color(), p.colorBall);
        EXPECT_EQ(LampAt(2, 0)->isOn, p.basePushableColor) << "lamps take the palette of their load";
    }
    EXPECT_GE(gm().colorPalette.size(), 6u);
}

}  // namespace

namespace {
// Where a swipe may begin: the screen's centre unless a collider (a transformer) is there,
// which would take the drag; else the first of a few points off the board that hits none.
engine::Vec2 FreeSwipeStart(engine::World& w) {
    const float W = float(w.screenWidth), H = float(w.screenHeight);
    const engine::Vec2 points[] = {{0.5f * W, 0.5f * H},
                                   {0.5f * W, 0.12f * H},
                                   {0.5f * W, 0.88f * H},
                                   {0.12f * W, 0.5f * H},
                                   {0.88f * W, 0.5f * H}};
    auto colliders = w.FindObjectsOfType<engine::BoxCollider>();
    engine::Camera* cam = w.mainCamera();
    for (engine::Vec2 p : points) {
        // Without a camera no ray can be cast, so the centre is taken untested.
        if (!cam) return p;
        engine::Vec3 origin, dir;
        cam->ScreenPointToRay(p, origin, dir);
        bool hit = false;
        // A negative result from Raycast counts as a miss; zero or more is a hit.
        for (auto& c : colliders) hit |= c->Raycast(origin, dir) >= 0;
        if (!hit) return p;
    }
    return points[1];
}
}  // namespace

// Plays each level with the solver's moves: swipes, and for a turn a press on the
// transformer's tile, a horizontal drag and a release, then the turn's two seconds.
// It must complete and the next one load.
void GameTest::PlayThrough(int first, int last) {
    // The game must already stand at level first when this is called; each pass then leaves it at
    // n + 1 for the next.
    for (int n = first; n <= last; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        auto level = LoadSaveManager::LoadLevel(n);
        ASSERT_TRUE(level);
        std::string error;
        // No extras and an empty error is a plain level without transformers; only a non-empty
        // error fails.
        const auto extras = ObstacleSpawner::LoadLevelExtras(n, &error);
        ASSERT_TRUE(error.empty()) << error;
        const std::vector<TransformerPlacement> transformers =
            extras ? extras->transformers : std::vector<TransformerPlacement>{};
        const BoardModel model = FromLevel(*level, false, transformers);
        auto solution = Solve(model);
        ASSERT_EQ(solution.status, SolveStatus::Solved) << solution.reason;
        ASSERT_EQ(GameManager::Instance->currentLevelNum, n);
        for (const Step& step : solution.steps) {
            const float W = float(world().screenWidth), H = float(world().screenHeight);
            if (!step.turn) {
                const engine::Vec2 start = FreeSwipeStart(world());
                // Exact comparison of floats holds here because both sides compute the same
                // products from the same screen size.
                if (start == engine::Vec2{0.5f * W, 0.5f * H}) {
                    Swipe(DirectionOf(step.move).name);
                    continue;
                }
                const Direction& d = DirectionOf(step.move);
                world().inputQueue.press(start);
                Frames(1);
                // One frame per position, each measured from the start and not from the last one.
                // On a 720 x 1280 screen a move right goes to 72, 144 and 216 pixels from the
                // start, a vertical one to 128, 256 and 384.
                for (float f : {0.1f, 0.2f, 0.3f}) {
                    world().inputQueue.move({start.x + float(d.dx) * f * W, start.y + float(d.dy) * f * H});
                    Frames(1);
                }
                world().inputQueue.release();
                Frames(1);
                Settle();
                continue;
            }
            // step.transformer is an index into the same list the model was built from, so that
            // list must keep its order.
            const TransformerPlacement& t = transformers[size_t(step.transformer)];
            auto tile = GameManager::GetBlock({float(t.x), float(t.y)});
            ASSERT_TRUE(engine::Present(tile));
            auto tb = tile->gameObject().GetComponent<TransformerBlock>();
            ASSERT_TRUE(tb) << "no transformer on the tile at " << t.x << ", " << t.y;
            // As the runner's tap: the pointer goes down where the tile is and presses its collider.
            engine::Vec2 at{0.5f * W, 0.5f * H};
            if (auto* cam = world().mainCamera()) {
                const engine::Vec3 s = cam->WorldToScreenPoint(tile->gameObject().position());
                at = {s.x, s.y};
            }
            world().inputQueue.press(at);
            world().PressObject(&tile->gameObject());
            Frames(1);
            for (float f : {0.1f, 0.2f, 0.3f}) {
                world().inputQueue.move({at.x + (step.right ? f : -f) * W, at.y});
                Frames(1);
            }
            world().inputQueue.release();
            Frames(1);
            ASSERT_TRUE(tb->isUsed) << "the drag started a turn";
            // The cap of 300 frames keeps a turn that never ends from hanging the test; the
            // assertion after the loop then reports it.
            for (int i = 0; i < 300 && tb->isUsed; ++i) Frames(1);  // about 2.05 s
            ASSERT_FALSE(tb->isUsed);
            Frames(2);
        }
        EXPECT_FALSE(GameManager::Instance->canMove) << "the last swipe completes the level";
        // The number has moved on although the next level is loaded only by the press below.
        EXPECT_EQ(GameManager::Instance->currentLevelNum, n + 1);
        Seconds(1.1);
        Press();
        Seconds(0.7);
    }
}

namespace {

TEST_F(GameTest, StarterLevelsPlayToCompletionWithSwipes) {
    Boot(/*useShippedLevels=*/true);
    ASSERT_EQ(gm().currentLevelNum, 1);
    PlayThrough(1, 10);
    // A failed ASSERT inside PlayThrough returns from that function alone, so these checks still
    // run after it.
    EXPECT_EQ(gm().currentLevelNum, 11);
    // canMove is false once a level completes, so true here shows that level 11 has really been
    // loaded and takes input.
    EXPECT_TRUE(gm().canMove);
    EXPECT_EQ(engine::SaveStore::Default().Load<PlayerData>("PlayerData")->lastLevel, 11);
}

}  // namespace
}  // namespace lamplight::testing
