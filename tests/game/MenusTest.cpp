// Interstitial and rate-us level rules, and the frame-rate watch.
#include "GameFixture.h"

#include "services/AdManager.h"

namespace lamplight::testing {
namespace {

// Boots tiny boards that one swipe would solve, finishes levels with the C key and checks what the
// next second and the next press bring: log lines, the advert service's state and the active
// screens. A table of CompletionCase rows gives the level finished, whether an interstitial shows
// and whether the rating prompt comes up. The other tests cover adverts switched off, input held
// back by a showing advert, and the quality level lowered by a measured frame rate.
struct CompletionCase {
    int completed;
    bool interstitial;
    bool rateUs;
};

TEST_F(GameTest, CompletingALevelRequestsInterstitialsAndTheRatingPromptByLevelNumber) {
    const CompletionCase cases[] = {
        {15, false, true},  {16, true, false},  {21, true, false}, {49, false, false},
        {50, false, false}, {53, false, false}, {54, true, false}, {60, true, true},
    };
    // Completing 60, the highest case, moves on to level 61, so that one has to exist as well.
    for (int n = 1; n <= 61; ++n) WriteLevel(n, "P.o\n");
    Boot();
    for (auto c : cases) {
        SCOPED_TRACE("completing level " + std::to_string(c.completed));
        gm().LoadLevel(c.completed);
        // The case for level 15 leaves the prompt up; unless it is hidden here, the check below
        // that it waits for the press would fail in the next case.
        gm().rateUsBackground->gameObject().SetActive(false);
        Seconds(1);
        engine::Log::ClearCapture();
        Key(engine::Key::C);
        Seconds(1.1);
        EXPECT_EQ(engine::Log::Contains("Show Interstitial"), c.interstitial);
        EXPECT_FALSE(gm().rateUsBackground->gameObject().activeSelf()) << "the prompt waits for the press";
        EXPECT_EQ(session_->ads()->state().interstitialShowing, c.interstitial);
        // A showing interstitial keeps presses from the game, so it has to go before Space can
        // dismiss the level-complete screen.
        CloseAdverts();
        Key(engine::Key::Space);
        EXPECT_EQ(gm().rateUsBackground->gameObject().activeSelf(), c.rateUs);
        EXPECT_EQ(gm().currentLevelNum, c.completed + 1);
        Seconds(1);
    }
}

TEST_F(GameTest, NoInterstitialsOnceAdvertsAreOff) {
    for (int n = 1; n <= 17; ++n) WriteLevel(n, "P.o\n");
    Boot();
    gm().RemoveAds();
    gm().LoadLevel(16);
    Seconds(1);
    Key(engine::Key::C);
    Seconds(1.1);
    EXPECT_FALSE(engine::Log::Contains("Show Interstitial"));
}

TEST_F(GameTest, AShowingInterstitialTakesTheGamesInput) {
    for (int n = 16; n <= 17; ++n) WriteLevel(n, "P.o\n");
    WriteLevel(1, "P.o\n");
    Boot();
    gm().LoadLevel(16);
    Seconds(1);
    Key(engine::Key::C);
    Seconds(1.1);
    ASSERT_TRUE(session_->ads()->state().interstitialShowing);
    world().inputQueue.press({10, 10});
    Frames(1);
    world().inputQueue.release();
    Key(engine::Key::Space);
    EXPECT_TRUE(gm().levelCompleteScreen->activeSelf()) << "the game does not see presses behind the advert";
    CloseAdverts();
    Key(engine::Key::Space);
    EXPECT_FALSE(gm().levelCompleteScreen->activeSelf());
}

// Runs frames of dt until the watch has reported its first measurement.
void RunWatch(app::Session& s, double dt) {
    // Clear the captured log before calling, or an older measurement ends the loop before its
    // first frame. The cap of 2000 frames lets a watch that stays silent fail the caller's checks
    // instead of hanging the test.
    for (int i = 0; i < 2000 && !engine::Log::Contains("Avarage FPS : ", true); ++i) s.Frame(dt);
}

TEST_F(GameTest, FrameRateWatchLowersQualityBelowThirtyFiveFrames) {
    WriteLevel(1, "P.o\n");
    Boot();
    const int top = world().qualityLevel;
    ASSERT_GT(top, 0);
    engine::Log::ClearCapture();
    RunWatch(*session_, 0.02865);  // 175 frames in five seconds of game time: 35 per second
    EXPECT_TRUE(engine::Log::Contains("Avarage FPS : 35"));
    EXPECT_EQ(world().qualityLevel, top);
    engine::Log::ClearCapture();
    RunWatch(*session_, 0.0288);  // 174 frames: 34.8 per second
    EXPECT_TRUE(engine::Log::Contains("Avarage FPS : 34.8"));
    EXPECT_EQ(world().qualityLevel, top - 1);
}

TEST_F(GameTest, FrameRateWatchStandsStillWhileGameTimeIsStopped) {
    WriteLevel(1, "P.o\n");
    Boot();
    engine::Log::ClearCapture();
    world().time.timeScale = 0;
    // Twenty seconds would hold several five-second measurements if the watch ran on real time.
    Seconds(20);
    EXPECT_FALSE(engine::Log::Contains("Avarage FPS : ", true));
}

}  // namespace
}  // namespace lamplight::testing
