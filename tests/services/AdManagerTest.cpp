// The ad manager against a recording ad SDK and a bare game manager (no board graphics):
// start-up order, interstitials, rewards and the level skip, banner events, log lines.
#include <gtest/gtest.h>

#include <filesystem>

#include "Fakes.h"
#include "board/Block.h"
#include "board/Pushable.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/platform/Resources.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/SaveStore.h"
#include "game/GameManager.h"
#include "game/GameTypes.h"
#include "level/PlayerData.h"
#include "services/AdManager.h"
#include "services/AnalyticsManager.h"
#include "services/BuildSettings.h"

namespace lamplight::test {
namespace {

using engine::Log;

// Gives each test its own data folder and fresh static state. Paths, default stores and the
// managers' statics outlive a test, so whatever SetUp changes here TearDown has to reset or put
// back.
class AdManagerTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        RegisterGameTypes();
        // Both paths must be read before they are replaced below, or TearDown could not restore
        // them.
        savedDataFolder = engine::Paths::DataFolder();
        savedResourceRoot = engine::Resources::Root();
        // The test's name in the path keeps tests that run at the same time in separate processes
        // apart. The folder is emptied first in case an earlier run ended before its TearDown.
        dir = std::filesystem::path(testing::TempDir()) /
            ("lamplight-ads-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Paths::SetDataFolder(dir.string());
        engine::Resources::SetRoot(LAMPLIGHT_RESOURCE_DIR);  // the shipped levels
        engine::SaveStore::ResetDefault();
        engine::Preferences::ResetDefault();
        // Registered on the default store after its reset and before Boot saves PlayerData through
        // it.
        RegisterSaveTypes(engine::SaveStore::Default());
        social->initialized = true;
    }
    void TearDown() override {
        // The world goes first, while the templates, statics and folders it was built on are still
        // in place.
        w.reset();
        engine::ReleaseScene(templates);  // templates hold their components and back
        GameManager::ResetStatics();
        AdManager::ResetStatics();
        engine::SaveStore::ResetDefault();
        engine::Preferences::ResetDefault();
        // The old paths come back before the folder is deleted, so nothing set here still points
        // at it afterwards.
        engine::Paths::SetDataFolder(savedDataFolder);
        engine::Resources::SetRoot(savedResourceRoot);
        std::filesystem::remove_all(dir);
        ServicesTest::TearDown();
    }

    // A game manager resuming at `level` with bare tile and lamp templates, then the ad
    // manager, as the main scene orders them; runs the first frame.
    void Boot(int level, bool showAds = true) {
        // The save must be written before the game manager exists, since that is where it finds
        // the level to resume at. A failed ASSERT leaves Boot alone, not the calling test.
        ASSERT_TRUE(engine::SaveStore::Default().Save("PlayerData", PlayerData{showAds, level}));
        w = std::make_unique<engine::World>();
        auto gmGo = w->CreateObject("GameManager");
        gm = gmGo->AddComponent<GameManager>();
        gm->levelContainer = w->CreateObject("LevelContainer");
        // Each template is kept in the scene as well as in the game manager, which lets TearDown
        // release it through the scene.
        gm->blockTemplate = templates.templates["Tile"] = Bare<Block>("Tile");
        gm->pushableTemplate = templates.templates["Lamp"] = Bare<Pushable>("Lamp");
        am = w->CreateObject("AdManager")->AddComponent<AdManager>();
        // Calls made during this frame are already recorded when Boot returns, so tests that want
        // a clean list clear it afterwards.
        w->Frame(kDt);
    }
    template <class T>
    static engine::Template Bare(const std::string& name) {
        // The root is made outside the world and carries a single component, so no graphics are
        // needed.
        auto root = std::make_shared<engine::GameObject>(name);
        root->AddComponent<T>();
        return {root, name};
    }
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame. A quotient of 53.9999 gives 54 frames
        // where plain truncation would give 53.
        for (int i = 0, n = int(seconds / kDt + 0.5); i < n; ++i) w->Frame(kDt);
    }
    // Turns each event into one string, its name followed by " key=value" for every parameter, as
    // in "LevelSkipped LevelSkipped=12". An event without parameters is its bare name.
    std::vector<std::string> EngineEvents() const {
        std::vector<std::string> out;
        for (auto& e : analytics->events) {
            std::string s = e.name;
            if (e.parameters)
                for (auto& [k, v] : *e.parameters) s += " " + k + "=" + AnalyticsValueText(v);
            out.push_back(s);
        }
        return out;
    }
    // Index of the first captured log line equal to text, or -1.
    static long LineIndex(const std::string& text) {
        // The whole line must match. Because a missing line gives -1, which is less than any real
        // index, callers comparing positions must also check that the first one was found.
        auto& lines = Log::Captured();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text == text) return long(i);
        return -1;
    }

    std::string savedDataFolder, savedResourceRoot;
    std::filesystem::path dir;
    // Has to be released by hand in TearDown: a template and its components hold each other, so
    // shared ownership alone would never free them.
    engine::Scene templates;
    std::unique_ptr<engine::World> w;
    engine::Ref<GameManager> gm;
    engine::Ref<AdManager> am;
};

TEST_F(AdManagerTest, StartUpOrderAndTheBannerOneSecondLater) {
    Boot(3);
    const std::string start = "Start " + std::string(build::kAdAppKey) + " rewardedvideo interstitial banner";
    EXPECT_EQ(ads->calls, (std::vector<std::string>{start, "LoadInterstitial"}));
    // The interstitial handler is in place from the start, unlike the rewarded one, so a closed
    // advert is answered even during the wait.
    EXPECT_EQ(ads->events.interstitialClosed.count(), 1u);
    EXPECT_EQ(ads->events.rewarded.count(), 0u) << "rewarded events are subscribed after the wait";
    EXPECT_EQ(AdManager::Instance, am);
    w->time.timeScale = 0;  // the ad loader waits in real time
    // Still short of one second, so just the two start-up calls are there. The next 0.2 seconds
    // bring the total to 1.1 and cross the mark.
    Run(0.9);
    EXPECT_EQ(ads->calls.size(), 2u);
    Run(0.2);
    EXPECT_EQ(ads->calls, (std::vector<std::string>{start, "LoadInterstitial", "LoadBanner bottom", "DisplayBanner"}));
    // A count of exactly one also catches a handler subscribed twice, which would handle each
    // event two times.
    EXPECT_EQ(ads->events.rewardedAvailabilityChanged.count(), 1u);
    EXPECT_EQ(ads->events.rewarded.count(), 1u);
    EXPECT_EQ(ads->events.rewardedShowFailed.count(), 1u);
    EXPECT_EQ(ads->events.bannerLoaded.count(), 1u);
    EXPECT_EQ(ads->events.bannerLoadFailed.count(), 1u);
}

TEST_F(AdManagerTest, WithAdvertsOffAtStartUpNoBannerIsLoadedDisplayedOrSubscribed) {
    Boot(3, /*showAds=*/false);
    // Three seconds is well past the one-second wait, so the missing banner calls are not just
    // late.
    Run(3);
    EXPECT_EQ(ads->Count("LoadBanner bottom"), 0u);
    EXPECT_EQ(ads->Count("DisplayBanner"), 0u);
    EXPECT_EQ(ads->events.bannerLoaded.count(), 0u);
    EXPECT_EQ(ads->events.bannerLoadFailed.count(), 0u);
    EXPECT_EQ(ads->events.rewarded.count(), 1u) << "rewarded videos stay available";
}

TEST_F(AdManagerTest, ALaterAdManagerStartsTheSdkButLeavesTheInstance) {
    Boot(3);
    // No frame runs after this, so the second start call comes from adding the component itself.
    auto second = w->CreateObject("Second")->AddComponent<AdManager>();
    EXPECT_EQ(AdManager::Instance, am);
    EXPECT_EQ(ads->Count("Start " + std::string(build::kAdAppKey) + " rewardedvideo interstitial banner"), 2u);
}

TEST_F(AdManagerTest, ShowInterstitialShowsOnlyWhenReadyAndAlwaysRequestsTheNextLoad) {
    Boot(3);
    // Only the number is changed and no level is loaded; it is the value the event below has to
    // report.
    gm->currentLevelNum = 17;
    ads->calls.clear();
    analytics->events.clear();

    am->ShowInterstitial();  // none ready
    // With nothing ready the call still asks for a load, but shows nothing and sends no event.
    EXPECT_EQ(ads->calls, std::vector<std::string>{"LoadInterstitial"});
    EXPECT_TRUE(analytics->events.empty());

    ads->interstitialReady = true;
    am->ShowInterstitial();
    // The first entry is left from the call above. The second call shows the advert before it
    // requests the next one.
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"LoadInterstitial", "ShowInterstitial", "LoadInterstitial"}));
    EXPECT_EQ(EngineEvents(), std::vector<std::string>{"ShowInterstitial ShowInterstitial=17"});

    ads->events.interstitialClosed.Raise();
    EXPECT_EQ(ads->Count("LoadInterstitial"), 3u) << "closing requests another";
}

TEST_F(AdManagerTest, ARewardAfterShowRewardedAd0GrantsNothingButIsCounted) {
    Boot(3);
    // The rewarded handler is subscribed only after the one-second wait; a reward raised earlier
    // would reach nobody.
    Run(1.1);
    ads->rewardedAvailable = true;
    analytics->events.clear();
    Log::ClearCapture();
    am->ShowRewardedAd(0);
    EXPECT_EQ(ads->Count("ShowRewardedVideo"), 1u);
    ads->events.rewarded.Raise(AdPlacement{});
    EXPECT_TRUE(Log::Contains("Rewarded Video : Rewarded"));
    EXPECT_TRUE(Log::Contains("Rewarded 0"));
    // The total is sent for reward 0 as well, and the missing LevelSkipped event shows that no
    // level was skipped.
    EXPECT_EQ(EngineEvents(), std::vector<std::string>{"Total Rewarded Event"});
    EXPECT_EQ(am->rewardNum, 0);
}

TEST_F(AdManagerTest, ARewardAfterShowRewardedAd1SkipsLevel12) {
    Boot(12);
    Run(1.1);
    ASSERT_EQ(gm->currentLevelNum, 12);
    // Boot has already saved the player data. Deleting it here means that finding it at the end
    // proves the skip wrote it anew.
    ASSERT_TRUE(engine::SaveStore::Default().DeleteAll());
    ads->rewardedAvailable = true;
    analytics->events.clear();
    Log::ClearCapture();

    am->ShowRewardedAd(1);
    ads->events.rewarded.Raise(AdPlacement{});

    // Loading level 13 after the first second reports it as loaded, between the two.
    EXPECT_EQ(EngineEvents(),
              (std::vector<std::string>{"LevelSkipped LevelSkipped=12", "LevelLoaded LevelLoaded=13",
                                        "Total Rewarded Event"}));
    EXPECT_EQ(gm->currentLevelNum, 13);
    const long skip = LineIndex("Rewarded Skip Level"), load = LineIndex("Loading Level : 13"),
               total = LineIndex("Event Send : Total Rewarded Event");
    // Needed before the comparisons: a missing skip line would give -1 and still count as coming
    // before the load.
    EXPECT_GE(skip, 0);
    EXPECT_LT(skip, load);
    EXPECT_LT(load, total) << "the total comes after the skip's effect";
    EXPECT_FALSE(GameManager::currentLevelBlocks.empty()) << "level 13 was built";
    EXPECT_TRUE(engine::SaveStore::Default().Exists("PlayerData")) << "the player data was saved";
    EXPECT_EQ(am->rewardNum, 1) << "kept after the reward";
}

TEST_F(AdManagerTest, RewardedRequestsWithoutAVideoAndOtherRewardNumbers) {
    Boot(12);
    Run(1.1);
    analytics->events.clear();
    am->ShowRewardedAd(1);  // none available: dropped, but the number is kept
    EXPECT_EQ(ads->Count("ShowRewardedVideo"), 0u);
    // The number is stored before availability is checked, so a dropped request still changes it.
    EXPECT_EQ(am->rewardNum, 1);
    am->ShowRewardedAd(5);  // overwrites the earlier request
    // Raised with no video shown. Number 5 matches neither the empty reward nor the skip, so only
    // the total is sent and the level stays at 12.
    ads->events.rewarded.Raise(AdPlacement{});
    EXPECT_EQ(gm->currentLevelNum, 12);
    EXPECT_FALSE(Log::Contains("Rewarded 0"));
    EXPECT_EQ(EngineEvents(), std::vector<std::string>{"Total Rewarded Event"});
}

TEST_F(AdManagerTest, SdkAnswersAreWrittenToTheLogAsFixedTexts) {
    Boot(3);
    Run(1.1);
    Log::ClearCapture();
    ads->events.rewardedAvailabilityChanged.Raise(true);
    ads->events.rewardedAvailabilityChanged.Raise(false);
    ads->events.rewardedShowFailed.Raise(AdError{"Timeout", 520});
    ads->events.bannerLoaded.Raise();
    ads->events.bannerLoadFailed.Raise(AdError{"No fill", 606});
    std::vector<std::string> texts;
    for (auto& l : Log::Captured()) texts.push_back(l.text);
    // Lines are compared whole and in order, so the code given twice and the 606 set right after
    // the reason are part of the expected text.
    EXPECT_EQ(texts,
              (std::vector<std::string>{"Ad Available : True", "Ad Available : False",
                                        "Error : TimeoutError Code : 520 Code : 520", "Banner Loaded",
                                        "Banner Failed to load Reason : No fill606"}));
    // Index 2 is the third answer raised, the failed show.
    EXPECT_EQ(Log::Captured()[2].level, engine::LogLevel::Error);
    // The one load dates from the start-up wait; the failed banner adds no other.
    EXPECT_EQ(ads->Count("LoadBanner bottom"), 1u) << "no retry";
}

TEST_F(AdManagerTest, ControlsAndThePauseHookReachTheSdk) {
    Boot(3);
    ads->calls.clear();
    Log::ClearCapture();
    const auto& go = am->gameObjectRef();
    // Bindings find the method by its name as text, so renaming one on the ad manager breaks them
    // without a compile error. The extra parentheses are needed because the commas inside the
    // braces would otherwise split the macro's argument.
    EXPECT_TRUE((engine::Binding{go, "HideBanner", {}}.Invoke()));
    EXPECT_TRUE((engine::Binding{go, "ValidateAdIntegration", {}}.Invoke()));
    // Set first, since a request without an available video is dropped. Showing one does not need
    // the one-second wait, so this test runs no further frames.
    ads->rewardedAvailable = true;
    EXPECT_TRUE((engine::Binding{go, "ShowRewardedAd", 1}.Invoke()));
    am->OnApplicationPause(true);
    EXPECT_EQ(ads->calls,
              (std::vector<std::string>{"HideBanner", "ValidateIntegration", "ShowRewardedVideo", "Pause true"}));
    EXPECT_EQ(am->rewardNum, 1);
    std::vector<std::string> texts;
    for (auto& l : Log::Captured()) texts.push_back(l.text);
    // The SDK's own line stands between the other two, so the first text is logged before the
    // check and the last one after it returns.
    EXPECT_EQ(texts,
              (std::vector<std::string>{"Validate Integration", "fake integration check", "Validation Complete"}));
}

}  // namespace
}  // namespace lamplight::test
