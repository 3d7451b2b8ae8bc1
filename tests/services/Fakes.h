/*
 * Stands in for the four outside services with objects that record what they are told. Calls go
 * into public lists and counters, and the answers come from public fields that a test sets
 * beforehand. The fixture creates one fake of each kind, installs them in Services before the test
 * body and resets Services afterwards. Code under test thus reaches the fakes through Services,
 * while the test reads the same objects through its own pointers. Nothing here calls back by
 * itself: a test has to invoke the stored callbacks.
 */
#pragma once
// Recording fakes of the outside services and a fixture that installs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "services/Services.h"

namespace lamplight::test {

struct SocialCall {
    std::string name;
    // Stays empty when the caller passed no value, which differs from a value of 0.
    std::optional<float> value;
    std::optional<AnalyticsObjectMap> parameters;
};

class FakeSocial : public SocialSdk {
public:
    bool initialized = false;
    bool initSucceeds = true;  // what IsInitialized reports after Init
    int initCalls = 0, initsWithCallbacks = 0, activations = 0;
    InitCompleteCallback onInitComplete;  // from the last Init that passed callbacks
    HideCallback onHideApp;
    std::vector<SocialCall> events;

    bool IsInitialized() override { return initialized; }
    // Like a real SDK, calls back later: the test calls onInitComplete.
    void Init(InitCompleteCallback done, HideCallback hide) override {
        ++initCalls;
        // An Init without callbacks is counted in initCalls only and leaves callbacks stored
        // earlier in place. This lets tests tell start-up from an initialisation made by a send.
        if (done || hide) {
            ++initsWithCallbacks;
            onInitComplete = std::move(done);
            onHideApp = std::move(hide);
        }
        // Changes at once, although the completion callback has not run yet, so IsInitialized can
        // be true before onInitComplete is called.
        initialized = initSucceeds;
    }
    void ActivateApp() override { ++activations; }
    void LogAppEvent(const std::string& name, std::optional<float> value,
                     const std::optional<AnalyticsObjectMap>& parameters) override {
        events.push_back({name, value, parameters});
    }
};

// Keeps set-up calls as text in one list, so that a test can compare their order in one go, and
// tracked events in another.
class FakeAttribution : public AttributionSdk {
public:
    std::vector<std::string> calls;  // set-up calls in order
    std::vector<std::pair<std::string, AnalyticsStringMap>> events;
    void SetDevKey(const std::string& k) override { calls.push_back("SetDevKey " + k); }
    void SetAppId(const std::string& id) override { calls.push_back("SetAppId " + id); }
    void Init(const std::string& k, const std::string& obj) override { calls.push_back("Init " + k + " " + obj); }
    void TrackAppLaunch() override { calls.push_back("TrackAppLaunch"); }
    void TrackRichEvent(const std::string& name, const AnalyticsStringMap& values) override {
        events.push_back({name, values});
    }
};

struct EngineCall {
    std::string name;
    std::optional<AnalyticsObjectMap> parameters;
};

class FakeEngineAnalytics : public EngineAnalytics {
public:
    // Returned for each event until a test changes it. The event is recorded even when this is a
    // failure.
    AnalyticsResult result = AnalyticsResult::Ok;
    std::vector<EngineCall> events;
    AnalyticsResult CustomEvent(const std::string& name, const std::optional<AnalyticsObjectMap>& parameters) override {
        events.push_back({name, parameters});
        return result;
    }
};

// Records calls as text. The two readiness flags belong to the test: loading or showing an advert
// does not change them.
class FakeAds : public AdSdk {
public:
    bool interstitialReady = false;
    bool rewardedAvailable = false;
    std::vector<std::string> calls;
    void Start(const std::string& key, const std::vector<std::string>& units) override {
        // Joins key and units with spaces, so a start with key "k" and units "a" and "b" is
        // recorded as "Start k a b".
        std::string s = "Start " + key;
        for (auto& u : units) s += " " + u;
        calls.push_back(s);
    }
    void LoadInterstitial() override { calls.push_back("LoadInterstitial"); }
    bool IsInterstitialReady() override { return interstitialReady; }
    void ShowInterstitial() override { calls.push_back("ShowInterstitial"); }
    bool IsRewardedVideoAvailable() override { return rewardedAvailable; }
    void ShowRewardedVideo() override { calls.push_back("ShowRewardedVideo"); }
    // The size is not recorded, so a test can tell banners apart by position only.
    void LoadBanner(BannerSize, BannerPosition position) override {
        calls.push_back(position == BannerPosition::Bottom ? "LoadBanner bottom" : "LoadBanner top");
    }
    void DisplayBanner() override { calls.push_back("DisplayBanner"); }
    void HideBanner() override { calls.push_back("HideBanner"); }
    void OnApplicationPause(bool p) override { calls.push_back(p ? "Pause true" : "Pause false"); }
    void ValidateIntegration() override {
        calls.push_back("ValidateIntegration");
        // Leaves a line in the log, so that a test can also look for the output of the check.
        engine::Log::Info("fake integration check");
    }
    // Compares the whole recorded text: "Pause" matches nothing, "Pause true" does.
    size_t Count(const std::string& call) const { return size_t(std::count(calls.begin(), calls.end(), call)); }
};

class ServicesTest : public ::testing::Test {
protected:
    // A derived fixture that overrides this has to call it first, or its test runs without the
    // fakes.
    void SetUp() override {
        engine::Log::SetSink(nullptr);
        // Lines captured during an earlier test would otherwise be counted in this one.
        engine::Log::ClearCapture();
        Services::InstallAds(ads);
        Services::InstallSocial(social);
        Services::InstallAttribution(attribution);
        Services::InstallEngineAnalytics(analytics);
    }
    // Services outlives the fixture, so the fakes are taken out before the next test.
    void TearDown() override { Services::Reset(); }

    // GoogleTest builds a new fixture object for each test, so the fakes start with empty records
    // and default flags.
    std::shared_ptr<FakeAds> ads = std::make_shared<FakeAds>();
    std::shared_ptr<FakeSocial> social = std::make_shared<FakeSocial>();
    std::shared_ptr<FakeAttribution> attribution = std::make_shared<FakeAttribution>();
    std::shared_ptr<FakeEngineAnalytics> analytics = std::make_shared<FakeEngineAnalytics>();
    static constexpr double kDt = 1.0 / 60.0;
};

}  // namespace lamplight::test
