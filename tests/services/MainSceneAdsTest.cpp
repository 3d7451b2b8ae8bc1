// The house adverts and the event log in the real main scene, with the local stand-ins:
// the banner comes up, a rewarded video skips the level, an interstitial closes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "AppSetup.h"
#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "game/GameManager.h"
#include "services/AdManager.h"
#include "services/Services.h"
#include "services/local/HouseAds.h"
#include "services/local/LocalServices.h"

namespace lamplight::test {
namespace {

// Boots the whole application without a window, with a data folder of its own for each test.
class MainSceneAdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetSink(nullptr);
        engine::Log::ClearCapture();
        savedDataFolder = engine::Paths::DataFolder();
        dir = std::filesystem::path(testing::TempDir()) /
            ("lamplight-scene-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Has to come before InstallLocalServices, whose default log path lies in the data folder.
        // The services in turn are installed before Boot, so that what the scene sends or loads at
        // start-up reaches them.
        engine::Paths::SetDataFolder(dir.string());
        InstallLocalServices();  // default settings, log in the data folder

        app::AppOptions o;
        o.headless = true;
        o.scene = "main";
        o.seed = 3;
        o.dataDir = dir.string();
        o.resourceDir = LAMPLIGHT_RESOURCE_DIR;
        session = std::make_unique<app::Session>(o);
        std::string err;
        // A failed ASSERT here skips the test body, but TearDown still runs and restores the
        // global state.
        ASSERT_TRUE(session->Boot(&err)) << err;
        engine::Log::SetSink(nullptr);
        // The cast gives a null pointer if booting put another ad SDK in place, and the next line
        // then stops the test.
        sdk = std::dynamic_pointer_cast<LocalAdSdk>(Services::AdsShared());
        ASSERT_TRUE(sdk);
        Run(kDt);
        ads = session->world().FindObjectOfType<HouseAds>();
        ASSERT_TRUE(ads);
        ASSERT_TRUE(engine::Present(AdManager::Instance));
        ASSERT_TRUE(engine::Present(GameManager::Instance));
    }
    void TearDown() override {
        // The session goes first, while the services its objects use still exist. The folder is
        // removed last, after the reset has let go of the log in it.
        session.reset();
        AdManager::ResetStatics();
        Services::Reset();
        engine::Paths::SetDataFolder(savedDataFolder);
        std::filesystem::remove_all(dir);
    }
    void Run(double seconds) {
        // Runs at least one frame, even for a time that rounds to none.
        for (int i = 0, n = std::max(1, int(seconds / kDt + 0.5)); i < n; ++i) session->Frame(kDt);
    }
    std::vector<nlohmann::json> EngineEvents() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir / "events.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line);
            // A send writes one line for each service, so keeping only the engine's lines gives
            // each event once, in the order sent.
            if (j["service"] == "engine") out.push_back(j);
        }
        return out;
    }
    static constexpr double kDt = 1.0 / 60.0;
    std::string savedDataFolder;
    std::filesystem::path dir;
    std::unique_ptr<app::Session> session;
    std::shared_ptr<LocalAdSdk> sdk;
    engine::Ref<HouseAds> ads;
};

TEST_F(MainSceneAdsTest, BannerThenARewardedVideoThatSkipsTheLevel) {
    EXPECT_FALSE(ads->bannerStrip->activeInHierarchy());
    Run(2);
    EXPECT_TRUE(ads->bannerStrip->activeInHierarchy()) << "loaded a second after start, displayed at once";
    ASSERT_TRUE(sdk->IsRewardedVideoAvailable());

    // Read before the advert, because the reward raises it.
    const int level = GameManager::Instance->currentLevelNum;
    AdManager::Instance->ShowRewardedAd(1);
    Run(0.5);
    EXPECT_TRUE(ads->rewardedPanel->activeInHierarchy());
    EXPECT_FALSE(ads->rewardedCountdownText->text.empty());
    // 5.1 seconds since the show, enough for the default video to end and grant its reward.
    Run(4.6);
    EXPECT_FALSE(ads->rewardedPanel->activeInHierarchy());
    EXPECT_EQ(GameManager::Instance->currentLevelNum, level + 1);

    auto events = EngineEvents();
    // Gives the index of the first event with this name, or -1. Both returns must have type long,
    // as the lambda's return type is deduced from them.
    auto find = [&](const std::string& name) {
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i]["event"] == name) return long(i);
        return -1L;
    };
    // Must stop the test when the event is missing: -1 converted to size_t would index far outside
    // the list below.
    ASSERT_GE(find("LevelSkipped"), 0);
    // The event carries the number of the level that was skipped, not of the one that follows.
    EXPECT_EQ(events[size_t(find("LevelSkipped"))]["parameters"]["LevelSkipped"], level);
    EXPECT_GT(find("Total Rewarded Event"), find("LevelSkipped"));
    EXPECT_GE(find("AppLaunch"), 0);
}

TEST_F(MainSceneAdsTest, AnInterstitialCoversTheScreenUntilClosed) {
    Run(1.5);  // the first load, requested before the first frame, is ready
    ASSERT_TRUE(sdk->IsInterstitialReady());
    AdManager::Instance->ShowInterstitial();
    Run(kDt);
    EXPECT_TRUE(ads->interstitialPanel->activeInHierarchy());
    EXPECT_FALSE(ads->interstitialCloseButton->gameObject().activeSelf());
    // 3.1 seconds outlast the default close delay, so the button has appeared.
    Run(3.1);
    ASSERT_TRUE(ads->interstitialCloseButton->gameObject().activeInHierarchy());
    ads->interstitialCloseButton->Click();
    Run(kDt);
    EXPECT_FALSE(ads->interstitialPanel->activeInHierarchy());
    // No new load is requested here: closing the advert has to lead to the next one by itself.
    Run(1.1);
    EXPECT_TRUE(sdk->IsInterstitialReady()) << "the next one loaded";
    bool shown = false;
    // Looks through the whole log, since other events may come before or after this one.
    for (auto& e : EngineEvents()) shown |= e["event"] == "ShowInterstitial";
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace lamplight::test
