// The local stand-ins: the event log written by the analytics services, and the house
// adverts' loads, countdowns and queued events, drawn by HouseAds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "Fakes.h"
#include "engine/core/World.h"
#include "engine/platform/Resources.h"
#include "engine/render/EngineTypes.h"
#include "engine/ui/Widgets.h"
#include "services/AnalyticsManager.h"
#include "services/local/HouseAds.h"
#include "services/local/LocalServices.h"

namespace lamplight::test {
namespace {

using engine::Log;
using nlohmann::json;

// Gives each test its own folder and log path, and leaves installing the services to the test,
// since some prepare the path first.
class LocalServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetSink(nullptr);
        Log::ClearCapture();
        // The test's name is part of the path, so two tests of this fixture do not write to the
        // same log.
        dir = std::filesystem::path(testing::TempDir()) /
            ("lamplight-services-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted run may have left, because the log is appended to and old
        // lines would spoil the counts. The folder is not created again here: writing the log has
        // to do that.
        std::filesystem::remove_all(dir);
        logPath = (dir / "events.jsonl").string();
    }
    void TearDown() override {
        // The services go first, as they hold the log open and some platforms refuse to delete an
        // open file.
        Services::Reset();
        std::filesystem::remove_all(dir);
    }
    // A missing file gives an empty list. A line that is not valid JSON makes parse throw, which
    // fails the test.
    std::vector<json> ReadLines() const {
        std::vector<json> out;
        std::ifstream in(logPath);
        for (std::string line; std::getline(in, line);) out.push_back(json::parse(line));
        return out;
    }
    std::filesystem::path dir;
    std::string logPath;
};

TEST_F(LocalServicesTest, EveryServiceWritesWhatItReceivesAsOneJsonLine) {
    InstallLocalServices({.eventLogPath = logPath, .ads = {}});
    AnalyticsManager::SendAnalyticsEvent("Level Loaded", AnalyticsStringMap{}, 7);
    AnalyticsManager::SendAnalyticsEvent("Level Loaded", AnalyticsStringMap{}, 0);
    AnalyticsManager::SendAnalyticsEvent("Level Reached 25");

    // Each send writes three lines, in the order social, attribution, engine. Missing parameters
    // and an empty object mean different things: for the value 0 the social line has no
    // "parameters" at all, while the engine line has an empty object.
    const std::vector<json> expected = {
        {{"service", "social"}, {"event", "LevelLoaded"}, {"value", 7}, {"parameters", {{"LevelLoaded", 7}}}},
        {{"service", "attribution"}, {"event", "LevelLoaded"}, {"parameters", {{"LevelLoaded", "7"}}}},
        {{"service", "engine"}, {"event", "LevelLoaded"}, {"parameters", {{"LevelLoaded", 7}}}},
        {{"service", "social"}, {"event", "LevelLoaded"}},
        {{"service", "attribution"}, {"event", "LevelLoaded"}, {"parameters", {{"LevelLoaded", "0"}}}},
        {{"service", "engine"}, {"event", "LevelLoaded"}, {"parameters", json::object()}},
        {{"service", "social"}, {"event", "Level Reached 25"}},
        {{"service", "attribution"}, {"event", "Level Reached 25"}, {"parameters", json::object()}},
        {{"service", "engine"}, {"event", "Level Reached 25"}},
    };
    EXPECT_EQ(ReadLines(), expected);
    EXPECT_EQ(Log::Count("Event Pass : Ok"), 3u);
    // The comparison above cannot show this, because the JSON library treats 7 and 7.0 as equal.
    EXPECT_TRUE(ReadLines()[0]["value"].is_number_integer()) << "whole values are written without a decimal point";
}

TEST_F(LocalServicesTest, TheLogIsAppendedAcrossRunsAndFlushedPerLine) {
    InstallLocalServices({.eventLogPath = logPath, .ads = {}});
    AnalyticsManager::SendAnalyticsEvent("VibrateOn");
    // One line for each of the three services.
    EXPECT_EQ(ReadLines().size(), 3u) << "readable while the log is still open";
    // Installing again replaces the services and opens the same path. The three earlier lines have
    // to survive, which makes six.
    InstallLocalServices({.eventLogPath = logPath, .ads = {}});  // a new run
    AnalyticsManager::SendAnalyticsEvent("VibrateOff");
    auto lines = ReadLines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0]["event"], "VibrateOn");
    EXPECT_EQ(lines[5]["event"], "VibrateOff");
}

TEST_F(LocalServicesTest, AnUnwritableLogMakesTheEngineAnalyticsFailWithANamedResult) {
    // A folder at this path cannot be opened as a file, whatever the user's permissions are.
    std::filesystem::create_directories(logPath);  // a folder where the file should be
    InstallLocalServices({.eventLogPath = logPath, .ads = {}});
    AnalyticsManager::SendAnalyticsEvent("LevelReset", AnalyticsObjectMap{}, 3);
    AnalyticsManager::SendAnalyticsEvent("VibrateOn");
    EXPECT_EQ(Log::Count("Event Didnt Pass : NotInitialized"), 2u);
    // Two sends to three services meet the same broken log, yet just one error line may result.
    size_t errors = 0;
    for (auto& l : Log::Captured())
        if (l.level == engine::LogLevel::Error) {
            ++errors;
            EXPECT_NE(l.text.find(logPath), std::string::npos) << l.text;
        }
    EXPECT_EQ(errors, 1u) << "the failure is reported once, with the path";
}

TEST_F(LocalServicesTest, TheDefaultLogLivesInTheDataFolder) {
    // The data folder is a process-wide setting, so it is put back before the checks for the sake
    // of later tests.
    const std::string saved = engine::Paths::DataFolder();
    engine::Paths::SetDataFolder(dir.string());
    InstallLocalServices();
    AnalyticsManager::SendAnalyticsEvent("AppLaunch");
    engine::Paths::SetDataFolder(saved);
    // ReadLines opens events.jsonl in the test folder, so this also fixes the default file name.
    EXPECT_EQ(ReadLines().size(), 3u);
}

// Records the game-side events the stand-in delivers.
struct AdEventLog {
    std::vector<std::string> seen;
    // The handlers capture this, so the log must stay where it is and outlive any Tick that
    // delivers events. The texts in seen keep the order of delivery.
    void Attach(LocalAdSdk& sdk) {
        sdk.events.interstitialClosed.Subscribe([this] { seen.push_back("closed"); });
        sdk.events.rewardedAvailabilityChanged.Subscribe(
            [this](bool a) { seen.push_back(a ? "available" : "unavailable"); });
        sdk.events.rewarded.Subscribe([this](const AdPlacement&) { seen.push_back("rewarded"); });
        sdk.events.rewardedShowFailed.Subscribe(
            [this](const AdError& e) { seen.push_back("showFailed " + std::to_string(e.code)); });
        sdk.events.bannerLoaded.Subscribe([this] { seen.push_back("bannerLoaded"); });
        sdk.events.bannerLoadFailed.Subscribe(
            [this](const AdError& e) { seen.push_back("bannerFailed " + e.description); });
    }
};

const std::vector<std::string> kUnits = {"rewardedvideo", "interstitial", "banner"};
// The times are multiples of 0.25, the default step of Tick below, and binary fractions hold them
// exactly, so a countdown ends on a step and not just beside it.
constexpr HouseAdSettings kQuick{.interstitialLoadSeconds = 0.5,
                                 .interstitialCloseDelaySeconds = 2,
                                 .rewardedLoadSeconds = 1,
                                 .rewardedVideoSeconds = 3,
                                 .bannerLoadSeconds = 0.25};

// Advances the SDK in small steps, as frames would. The tolerance prevents an extra step from
// rounding: 0.5 seconds is two steps of 0.25.
void Tick(LocalAdSdk& sdk, double seconds, double step = 0.25) {
    for (double t = 0; t < seconds - 1e-9; t += step) sdk.Tick(step);
}

TEST(LocalAdSdk, InterstitialLoadsShowsAndClosesOnlyAfterItsCountdown) {
    LocalAdSdk sdk(kQuick);
    AdEventLog log;
    log.Attach(sdk);
    sdk.Start("0000abcd", kUnits);
    sdk.LoadInterstitial();
    EXPECT_FALSE(sdk.IsInterstitialReady());
    Tick(sdk, 0.5);
    ASSERT_TRUE(sdk.IsInterstitialReady());
    sdk.ShowInterstitial();
    EXPECT_TRUE(sdk.state().interstitialShowing);
    EXPECT_FALSE(sdk.IsInterstitialReady());
    // Leaves 0.25 of the 2 seconds, so the close is refused. The next step ends the countdown and
    // the same call succeeds.
    Tick(sdk, 1.75);
    EXPECT_FALSE(sdk.CloseInterstitial()) << "not before the countdown ends";
    Tick(sdk, 0.25);
    EXPECT_TRUE(sdk.CloseInterstitial());
    // 2.5 seconds have passed since Start and the rewarded video needs 1. It loads without a
    // request, unlike the interstitial.
    EXPECT_EQ(log.seen, std::vector<std::string>{"available"}) << "the rewarded video loaded meanwhile";
    log.seen.clear();
    EXPECT_EQ(sdk.queuedEvents(), 1u) << "queued, not raised inside the call";
    // A step of zero delivers queued events without moving a countdown.
    sdk.Tick(0);
    EXPECT_EQ(log.seen, std::vector<std::string>{"closed"});
}

TEST(LocalAdSdk, RewardedVideoGrantsAtTheEndOrFailsWhenClosedEarly) {
    LocalAdSdk sdk(kQuick);
    AdEventLog log;
    log.Attach(sdk);
    sdk.Start("0000abcd", kUnits);
    // A quarter second short of the load time.
    Tick(sdk, 0.75);
    EXPECT_FALSE(sdk.IsRewardedVideoAvailable());
    Tick(sdk, 0.5);  // loaded, and the event delivered in the same tick
    ASSERT_TRUE(sdk.IsRewardedVideoAvailable());
    EXPECT_EQ(log.seen, std::vector<std::string>{"available"});

    sdk.ShowRewardedVideo();
    Tick(sdk, 2.75);
    EXPECT_TRUE(sdk.state().rewardedPlaying);
    // 2.75 of the 3 seconds have been played.
    EXPECT_NEAR(sdk.state().rewardedRemaining, 0.25, 1e-9);
    Tick(sdk, 0.25);
    EXPECT_FALSE(sdk.state().rewardedPlaying);
    // The video becomes unavailable when it is shown, and the reward follows only once it has
    // played to its end.
    EXPECT_EQ(log.seen, (std::vector<std::string>{"available", "unavailable", "rewarded"}));

    Tick(sdk, 1);  // the next video loads
    ASSERT_TRUE(sdk.IsRewardedVideoAvailable());
    // Drops the "available" of the second load, so the list below covers just the second showing.
    log.seen.clear();
    sdk.ShowRewardedVideo();
    Tick(sdk, 1);
    // Closed after 1 of 3 seconds. The failure takes the place of the reward, and the next tick
    // delivers it.
    sdk.CloseRewardedVideo();
    sdk.Tick(0);
    EXPECT_EQ(log.seen, (std::vector<std::string>{"unavailable", "showFailed " + std::to_string(kHouseAdClosedEarly)}));
    EXPECT_FALSE(sdk.state().rewardedPlaying);
}

TEST(LocalAdSdk, SettingsMakeAdvertsUnavailable) {
    HouseAdSettings none = kQuick;
    none.interstitialFill = false;
    none.rewardedFill = false;
    none.bannerFill = false;
    LocalAdSdk sdk(none);
    AdEventLog log;
    log.Attach(sdk);
    sdk.Start("0000abcd", kUnits);
    sdk.LoadInterstitial();
    sdk.LoadBanner(BannerSize::Standard, BannerPosition::Bottom);
    sdk.DisplayBanner();
    // Longer than any load time in kQuick, so the adverts are missing because of the fill settings
    // and not for lack of time.
    Tick(sdk, 5);
    EXPECT_FALSE(sdk.IsInterstitialReady());
    EXPECT_FALSE(sdk.IsRewardedVideoAvailable());
    EXPECT_FALSE(sdk.state().bannerVisible);
    // Of the three kinds only the banner reports a failure here. The rewarded video was never
    // available, so there is no change to announce.
    EXPECT_EQ(log.seen, std::vector<std::string>{"bannerFailed No house banner to show"});

    sdk.Configure(kQuick);  // adverts come back
    // The interstitial has to be requested again, while the rewarded video loads by itself after
    // Configure.
    sdk.LoadInterstitial();
    Tick(sdk, 1);
    EXPECT_TRUE(sdk.IsInterstitialReady());
    EXPECT_TRUE(sdk.IsRewardedVideoAvailable());
    sdk.Configure(none);
    EXPECT_FALSE(sdk.IsRewardedVideoAvailable()) << "withdrawn at once";
}

TEST(LocalAdSdk, BannerShowsOnceLoadedAndDisplayedAndCountdownsStopWhilePaused) {
    LocalAdSdk sdk(kQuick);
    sdk.Start("0000abcd", kUnits);
    sdk.LoadBanner(BannerSize::Standard, BannerPosition::Bottom);
    sdk.DisplayBanner();
    // A banner is visible only when it is both loaded and displayed. The request to display is
    // remembered, so it appears after loading without a second call.
    EXPECT_FALSE(sdk.state().bannerVisible) << "displayed before it loaded";
    sdk.OnApplicationPause(true);
    // Eight times the banner's load time, none of which counts during the pause.
    Tick(sdk, 2);
    EXPECT_FALSE(sdk.state().bannerLoaded);
    sdk.OnApplicationPause(false);
    Tick(sdk, 0.25);
    EXPECT_TRUE(sdk.state().bannerVisible);
    sdk.HideBanner();
    EXPECT_FALSE(sdk.state().bannerVisible);
    // Hiding does not unload the banner, so it can be displayed again without a new load.
    EXPECT_TRUE(sdk.state().bannerLoaded);
}

// HouseAds on a small "Ads" canvas, as the main scene holds it.
class HouseAdsTest : public LocalServicesTest {
protected:
    void SetUp() override {
        // The base set-up provides logPath, which the install below needs.
        LocalServicesTest::SetUp();
        engine::RegisterEngineTypes();
        engine::Registry::Get().Register<HouseAds>("HouseAds");
        // The returned pointer is the installed ad SDK, so a test can drive the same object that
        // HouseAds draws.
        sdk = InstallLocalServices({.eventLogPath = logPath, .ads = kQuick});
        auto canvas = w.CreateObject("Ads");
        ads = canvas->AddComponent<HouseAds>();
        ads->bannerStrip = w.CreateObject("Banner", canvas.get());
        ads->interstitialPanel = w.CreateObject("Interstitial", canvas.get());
        ads->interstitialCountdownText =
            w.CreateObject("Countdown", ads->interstitialPanel.get())->AddComponent<engine::Text>();
        ads->interstitialCloseButton =
            w.CreateObject("Close", ads->interstitialPanel.get())->AddComponent<engine::Button>();
        ads->rewardedPanel = w.CreateObject("Rewarded", canvas.get());
        ads->rewardedCountdownText =
            w.CreateObject("Countdown", ads->rewardedPanel.get())->AddComponent<engine::Text>();
        ads->rewardedCloseButton = w.CreateObject("Close", ads->rewardedPanel.get())->AddComponent<engine::Button>();
        // Subscribed before Start, so that no event of the SDK is missed.
        sdk->events.rewarded.Subscribe([this](const AdPlacement&) { ++rewards; });
        sdk->events.rewardedShowFailed.Subscribe([this](const AdError&) { ++failures; });
        sdk->events.interstitialClosed.Subscribe([this] { ++closes; });
        sdk->Start("0000abcd", kUnits);
    }
    // Tests with this fixture do not tick the SDK themselves: its countdowns advance with the
    // world's frames.
    void Run(double seconds) {
        for (int i = 0, n = int(seconds / kDt + 0.5); i < n; ++i) w.Frame(kDt);
    }
    static constexpr double kDt = 1.0 / 60.0;
    engine::World w;
    std::shared_ptr<LocalAdSdk> sdk;
    engine::Ref<HouseAds> ads;
    int rewards = 0, failures = 0, closes = 0;
};

TEST_F(HouseAdsTest, DrawsTheInterstitialWithItsCountdownAndClosesItFromTheButton) {
    sdk->LoadInterstitial();
    Run(0.6);
    // The advert is loaded by now, but the panel stays hidden until it is shown.
    EXPECT_FALSE(ads->interstitialPanel->activeSelf());
    EXPECT_FALSE(ads->bannerStrip->activeSelf());
    sdk->ShowInterstitial();
    Run(0.1);
    EXPECT_TRUE(ads->interstitialPanel->activeSelf());
    // 1.9 seconds are left, so part of a second counts as a whole one in the text.
    EXPECT_EQ(ads->interstitialCountdownText->text, "2");
    EXPECT_FALSE(ads->interstitialCloseButton->gameObject().activeSelf());
    ads->interstitialCloseButton->Click();  // hidden: the stand-in refuses anyway
    Run(0.1);
    EXPECT_EQ(closes, 0);
    // 2.2 seconds after the show the countdown is over: the text is empty and the button appears.
    Run(2);
    EXPECT_EQ(ads->interstitialCountdownText->text, "");
    ASSERT_TRUE(ads->interstitialCloseButton->gameObject().activeSelf());
    ads->interstitialCloseButton->Click();
    Run(kDt);
    EXPECT_EQ(closes, 1) << "the close button was bound by HouseAds and the event delivered in a frame";
    EXPECT_FALSE(ads->interstitialPanel->activeSelf());
}

TEST_F(HouseAdsTest, RewardedVideoCountsDownInRealTimeAndClosingEarlyFails) {
    // Stops game time completely, so any progress below must come from real time.
    w.time.timeScale = 0;  // adverts run on real time
    Run(1.1);
    ASSERT_TRUE(sdk->IsRewardedVideoAvailable());
    sdk->ShowRewardedVideo();
    Run(0.5);
    EXPECT_TRUE(ads->rewardedPanel->activeSelf());
    EXPECT_EQ(ads->rewardedCountdownText->text, "3");
    // 3.1 seconds in all, just past the 3 seconds of the video.
    Run(2.6);
    EXPECT_EQ(rewards, 1);
    EXPECT_FALSE(ads->rewardedPanel->activeSelf());

    // Time for the next video to load, counted from the end of the last one.
    Run(1.1);
    ASSERT_TRUE(sdk->IsRewardedVideoAvailable());
    sdk->ShowRewardedVideo();
    Run(0.5);
    ads->rewardedCloseButton->Click();
    Run(kDt);
    EXPECT_EQ(failures, 1);
    // Still the reward of the first video: closing the second early adds none.
    EXPECT_EQ(rewards, 1);
    EXPECT_FALSE(ads->rewardedPanel->activeSelf());
}

TEST_F(HouseAdsTest, ShowsTheBannerWhileDisplayedAndIgnoresOtherAdSdks) {
    sdk->LoadBanner(BannerSize::Standard, BannerPosition::Bottom);
    sdk->DisplayBanner();
    Run(0.3);
    EXPECT_TRUE(ads->bannerStrip->activeSelf());
    sdk->HideBanner();
    Run(kDt);
    EXPECT_FALSE(ads->bannerStrip->activeSelf());

    // The old SDK now has a visible banner again, so only the change of SDK can hide the strip.
    sdk->DisplayBanner();
    Services::InstallAds(std::make_shared<FakeAds>());
    Run(kDt);
    EXPECT_FALSE(ads->bannerStrip->activeSelf()) << "nothing drawn for another SDK";
}

}  // namespace
}  // namespace lamplight::test
