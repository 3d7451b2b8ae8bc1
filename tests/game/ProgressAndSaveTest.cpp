// Saved progress across restarts, palettes, menus, and whole levels played with swipes.
#include "GameFixture.h"

#include <filesystem>

#include "board/BoardRules.h"
#include "board/Solver.h"
#include "engine/platform/OpenUrl.h"
#include "engine/render/MeshRenderer.h"
#include "level/LoadSaveManager.h"

namespace lamplight::testing {
namespace {

using engine::Color;
using engine::Present;

TEST_F(GameTest, FirstRunStartsAtLevelOneAndWritesNothingUntilTheFirstSave) {
    WriteLevel(1, "P.o\n");
    Boot();
    EXPECT_EQ(gm().currentLevelNum, 1);
    EXPECT_TRUE(gm().playerData.showAds);
    EXPECT_TRUE(gm().vibrate);
    EXPECT_TRUE(gm().noAdsBtn->activeSelf());
    EXPECT_FALSE(engine::SaveStore::Default().Exists("PlayerData"));
    EXPECT_FALSE(std::filesystem::exists(root_ + "/data/save.db"));
}

TEST_F(GameTest, StoredValuesDecideTheStart) {
    for (int n = 1; n <= 12; ++n) WriteLevel(n, "P.o\n");
    Boot();
    gm().playerData = {false, 12};
    gm().SavePlayerData();
    engine::SaveStore::Default().SaveBool("Vibrate", false);
    Restart();
    EXPECT_EQ(gm().currentLevelNum, 12);
    EXPECT_FALSE(gm().noAdsBtn->activeSelf());
    EXPECT_FALSE(gm().vibrate);
    EXPECT_FALSE(gm().vibrateToggleBtn->isOn) << "the switch shows off";
}

TEST_F(GameTest, CompletingALevelAndQuittingDuringTheScreenResumesAtTheNext) {
    for (int n = 1; n <= 3; ++n) WriteLevel(n, "P.o\n");
    Boot();
    Key(engine::Key::Right);
    Settle();
    Seconds(0.7);
    ASSERT_TRUE(gm().levelCompleteScreen->activeSelf());
    Restart();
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

// Plays each level with the solver's moves as swipes: it must complete and the next one load.
void GameTest::PlayThrough(int first, int last) {
    for (int n = first; n <= last; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        auto level = LoadSaveManager::LoadLevel(n);
        ASSERT_TRUE(level);
        auto solution = Solve(FromLevel(*level));
        ASSERT_EQ(solution.status, SolveStatus::Solved) << solution.reason;
        ASSERT_EQ(GameManager::Instance->currentLevelNum, n);
        for (Move m : solution.moves) Swipe(DirectionOf(m).name);
        EXPECT_FALSE(GameManager::Instance->canMove) << "the last swipe completes the level";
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
    EXPECT_EQ(gm().currentLevelNum, 11);
    EXPECT_TRUE(gm().canMove);
    EXPECT_EQ(engine::SaveStore::Default().Load<PlayerData>("PlayerData")->lastLevel, 11);
}

}  // namespace
}  // namespace lamplight::testing
