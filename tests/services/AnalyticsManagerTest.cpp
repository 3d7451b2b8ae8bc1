// What each of the three services receives for every send operation, the result lines,
// the start-up of the SDKs and the app launch on game time.
#include <gtest/gtest.h>

#include <functional>

#include "Fakes.h"
#include "engine/core/World.h"
#include "engine/render/EngineTypes.h"
#include "services/AnalyticsManager.h"
#include "services/BuildSettings.h"

namespace lamplight::test {
namespace {

using engine::Log;

// One row of the table: send makes the call and the other fields are what the fakes must have
// recorded. The optionals keep two cases apart: nullopt means that no value or map was passed, an
// empty map means that a map without entries was passed.
struct SendCase {
    const char* what;
    std::function<void()> send;
    std::string name;  // as all three services receive it
    std::optional<float> socialValue;
    std::optional<AnalyticsObjectMap> socialParameters;
    // Not optional, because the attribution service gets a map for every event. A plain event is
    // expected with an empty one.
    AnalyticsStringMap attributionValues;
    std::optional<AnalyticsObjectMap> engineParameters;
};

class AnalyticsTest : public ServicesTest {};

TEST_F(AnalyticsTest, EachSendFormReachesTheThreeServicesAsDescribed) {
    // The two map forms differ at 0. The text form drops it, so the social SDK gets neither value
    // nor parameters and the engine gets an empty map, while the object form sends 0 like any
    // other number. The attribution service gets the text "0" in both cases.
    const SendCase cases[] = {
        {"text map, level 7",
         [] { AnalyticsManager::SendAnalyticsEvent("Level Loaded", AnalyticsStringMap{}, 7); },
         "LevelLoaded",
         7.0f,
         AnalyticsObjectMap{{"LevelLoaded", 7}},
         {{"LevelLoaded", "7"}},
         AnalyticsObjectMap{{"LevelLoaded", 7}}},
        {"text map, value 0",
         [] { AnalyticsManager::SendAnalyticsEvent("Level Loaded", AnalyticsStringMap{}, 0); },
         "LevelLoaded",
         std::nullopt,
         std::nullopt,
         {{"LevelLoaded", "0"}},
         AnalyticsObjectMap{}},
        {"object map, level 12",
         [] { AnalyticsManager::SendAnalyticsEvent("Level Skipped", AnalyticsObjectMap{}, 12); },
         "LevelSkipped",
         12.0f,
         AnalyticsObjectMap{{"LevelSkipped", 12}},
         {{"LevelSkipped", "12"}},
         AnalyticsObjectMap{{"LevelSkipped", 12}}},
        {"object map keeps a value of 0",
         [] { AnalyticsManager::SendAnalyticsEvent("LevelReset", AnalyticsObjectMap{}, 0); },
         "LevelReset",
         0.0f,
         AnalyticsObjectMap{{"LevelReset", 0}},
         {{"LevelReset", "0"}},
         AnalyticsObjectMap{{"LevelReset", 0}}},
        {"colons and spaces go, msg is not read",
         [] {
             // The name loses its colons, its inner space and the spaces at its ends, which gives
             // "ShowInterstitial". The entry {"ignored", 3} appears in none of the expected maps:
             // the number sent is the last argument, stored under the cleaned name.
             AnalyticsManager::SendAnalyticsEvent(" Show: Inter stitial:", AnalyticsObjectMap{{"ignored", 3}}, 316);
         },
         "ShowInterstitial",
         316.0f,
         AnalyticsObjectMap{{"ShowInterstitial", 316}},
         {{"ShowInterstitial", "316"}},
         AnalyticsObjectMap{{"ShowInterstitial", 316}}},
        {"plain keeps spaces and colons",
         [] { AnalyticsManager::SendAnalyticsEvent("Level Reached 25"); },
         "Level Reached 25",
         std::nullopt,
         std::nullopt,
         {},
         std::nullopt},
        {"plain, colon kept",
         [] { AnalyticsManager::SendAnalyticsEvent("Total: Rewarded Event"); },
         "Total: Rewarded Event",
         std::nullopt,
         std::nullopt,
         {},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With the flag already set, no row has a reason to call Init. initCalls is not cleared
        // between rows, so the check at the end of the loop covers the rows before it as well.
        social->initialized = true;
        social->events.clear();
        attribution->events.clear();
        analytics->events.clear();
        Log::ClearCapture();

        c.send();

        // The size checks are ASSERTs because events[0] is read right after them. A failure ends
        // the whole test, not just this row.
        ASSERT_EQ(social->events.size(), 1u);
        EXPECT_EQ(social->events[0].name, c.name);
        EXPECT_EQ(social->events[0].value, c.socialValue);
        EXPECT_EQ(social->events[0].parameters, c.socialParameters);
        ASSERT_EQ(attribution->events.size(), 1u);
        EXPECT_EQ(attribution->events[0].first, c.name);
        EXPECT_EQ(attribution->events[0].second, c.attributionValues);
        ASSERT_EQ(analytics->events.size(), 1u);
        EXPECT_EQ(analytics->events[0].name, c.name);
        EXPECT_EQ(analytics->events[0].parameters, c.engineParameters);
        // One line announces the event and one gives the engine's result. The count holds only
        // because the capture was cleared just before the send.
        EXPECT_EQ(Log::Captured().size(), 2u);
        EXPECT_TRUE(Log::Contains("Event Send : " + c.name));
        EXPECT_TRUE(Log::Contains("Event Pass : Ok"));
        EXPECT_EQ(social->initCalls, 0) << "an initialised SDK is not initialised again";
    }
}

TEST_F(AnalyticsTest, ValueTextHasNoDecimalPointForWholeNumbers) {
    EXPECT_EQ(AnalyticsValueText(12), "12");
    EXPECT_EQ(AnalyticsValueText(316), "316");
    EXPECT_EQ(AnalyticsValueText(0), "0");
    EXPECT_EQ(AnalyticsValueText(-3), "-3");
    EXPECT_EQ(AnalyticsValueText(2.5f), "2.5");
    EXPECT_EQ(AnalyticsValueText(100000), "100000") << "large values stay in plain decimal";
    // Default stream formatting keeps six significant digits and would write this as 1.23457e+06.
    // The number is below 2^24, so a float holds it exactly.
    EXPECT_EQ(AnalyticsValueText(1234567), "1234567");
}

TEST_F(AnalyticsTest, AFailedEngineEventIsLoggedWithTheResultName) {
    social->initialized = true;
    // The fake still records the event and returns this result for each later one, so both the
    // object map form and the plain form take the failure path. That is why two lines are counted.
    analytics->result = AnalyticsResult::TooManyRequests;
    AnalyticsManager::SendAnalyticsEvent("Level Complete", AnalyticsObjectMap{}, 4);
    AnalyticsManager::SendAnalyticsEvent("VibrateOff");
    EXPECT_EQ(Log::Count("Event Didnt Pass : TooManyRequests"), 2u);
    EXPECT_FALSE(Log::Contains("Event Pass : ", true));
    EXPECT_EQ(social->events.size(), 2u) << "the other services are not affected";
}

TEST_F(AnalyticsTest, SendingInitialisesTheSocialSdkWithoutCallbacksOnlyWhenNeeded) {
    // The first send finds the SDK uninitialised and calls Init, and the fake then reports itself
    // initialised. The second send therefore leaves initCalls at 1.
    social->initialized = false;
    AnalyticsManager::SendAnalyticsEvent("VibrateOn");
    EXPECT_EQ(social->initCalls, 1);
    EXPECT_EQ(social->initsWithCallbacks, 0);
    AnalyticsManager::SendAnalyticsEvent("LevelReset", AnalyticsObjectMap{}, 3);
    EXPECT_EQ(social->initCalls, 1);
    ASSERT_EQ(social->events.size(), 2u);
    // The event that caused the initialisation must not be lost.
    EXPECT_EQ(social->events[0].name, "VibrateOn");
}

// Runs a real AnalyticsManager component in a world, on top of the recording fakes.
class AnalyticsManagerTest : public ServicesTest {
protected:
    void SetUp() override {
        // The base set-up comes first, so that the fakes are installed before a test creates the
        // component.
        ServicesTest::SetUp();
        engine::RegisterEngineTypes();
        engine::Registry::Get().Register<AnalyticsManager>("AnalyticsManager");
    }
    // Start-up is expected to happen inside AddComponent, as tests check its calls without running
    // a frame. Flags on the fakes, such as initialized or initSucceeds, must be set before this
    // call.
    engine::Ref<AnalyticsManager> Make(engine::World& w) {
        return w.CreateObject("Analytics")->AddComponent<AnalyticsManager>();
    }
    void Run(engine::World& w, double seconds) {
        // Adding 0.5 rounds to the nearest frame, so a quotient just under a whole number does not
        // lose one. 0.9 seconds gives 54 frames and 0.2 gives 12.
        for (int i = 0, n = int(seconds / kDt + 0.5); i < n; ++i) w.Frame(kDt);
    }
    size_t AppLaunches() const {
        size_t n = 0;
        // Adds 1 when the name matches and no parameters were passed, so an "AppLaunch" sent with
        // a map would not be counted.
        for (auto& e : analytics->events) n += e.name == "AppLaunch" && !e.parameters;
        return n;
    }
};

TEST_F(AnalyticsManagerTest, StartUpInitialisesTheSocialSdkWithCallbacksAndTheAttributionSdk) {
    engine::World w;
    auto m = Make(w);
    EXPECT_EQ(social->initsWithCallbacks, 1);
    EXPECT_EQ(social->activations, 0) << "activation waits for the init callback";
    const std::string key(build::kAttributionDevKey), app(build::kAppId), obj(build::kAttributionCallbackObject);
    EXPECT_EQ(m->attributionDevKey, key);
    // Comparing the whole list fixes the order as well as the content: key and app id are set
    // before Init, and the launch is tracked last.
    EXPECT_EQ(
        attribution->calls,
        (std::vector<std::string>{"SetDevKey " + key, "SetAppId " + app, "Init " + key + " " + obj, "TrackAppLaunch"}));
    EXPECT_TRUE(Log::Contains("Identifier : " + app));

    ASSERT_TRUE(social->onInitComplete);
    // The fake has reported itself initialised since Init, so the callback takes the success path
    // and activates the app.
    social->onInitComplete();
    EXPECT_EQ(social->activations, 1);
}

TEST_F(AnalyticsManagerTest, AFailedSocialInitialisationIsOnlyLogged) {
    // Must be set before Make, because Init copies it into initialized. The callback then finds
    // the SDK uninitialised and logs instead of activating.
    social->initSucceeds = false;
    engine::World w;
    Make(w);
    ASSERT_TRUE(social->onInitComplete);
    Log::ClearCapture();
    social->onInitComplete();
    EXPECT_EQ(social->activations, 0);
    EXPECT_TRUE(Log::Contains("Social SDK failed to initialise"));
}

TEST_F(AnalyticsManagerTest, AnInitialisedSocialSdkIsActivatedAtOnce) {
    // Start-up then skips Init, so no callback will come and the activation has to happen
    // directly.
    social->initialized = true;
    engine::World w;
    Make(w);
    EXPECT_EQ(social->initCalls, 0);
    EXPECT_EQ(social->activations, 1);
}

TEST_F(AnalyticsManagerTest, AppLaunchIsSentOneSecondOfGameTimeAfterStart) {
    engine::World w;
    Make(w);
    // 54 frames are short of the second. The next 12 bring the total to 66 frames, or 1.1 seconds.
    Run(w, 0.9);
    EXPECT_EQ(AppLaunches(), 0u);
    Run(w, 0.2);
    EXPECT_EQ(AppLaunches(), 1u);
    ASSERT_FALSE(social->events.empty());
    EXPECT_EQ(social->events.back().name, "AppLaunch");
    EXPECT_FALSE(social->events.back().value);
    Run(w, 3);
    EXPECT_EQ(AppLaunches(), 1u) << "sent once";
}

TEST_F(AnalyticsManagerTest, AppLaunchWaitsWhileTheSocialSdkHidesTheGame) {
    engine::World w;
    Make(w);
    ASSERT_TRUE(social->onHideApp);
    // The argument tells whether the game is shown: false stops game time and true starts it
    // again.
    social->onHideApp(false);
    EXPECT_EQ(w.time.timeScale, 0.0f);
    Run(w, 5);
    EXPECT_EQ(AppLaunches(), 0u) << "game time stands still while hidden";
    social->onHideApp(true);
    EXPECT_EQ(w.time.timeScale, 1.0f);
    // The five hidden seconds counted for nothing, so nearly the whole second still has to pass
    // after the game is shown.
    Run(w, 0.9);
    EXPECT_EQ(AppLaunches(), 0u);
    Run(w, 0.2);
    EXPECT_EQ(AppLaunches(), 1u);
}

TEST_F(AnalyticsManagerTest, CallbacksAfterTheComponentIsGoneDoNothing) {
    engine::World w;
    auto m = Make(w);
    engine::Destroy(m->gameObjectRef());
    w.Frame(kDt);
    // The fake still holds the callback it was given at Init, although the component has been
    // destroyed. Had the callback acted, the time scale would now be 0.
    social->onHideApp(false);
    EXPECT_EQ(w.time.timeScale, 1.0f);
}

TEST_F(AnalyticsManagerTest, ASceneControlSendsAPlainEvent) {
    social->initialized = true;
    engine::World w;
    auto m = Make(w);
    // Drops whatever start-up sent, so that the single event expected below is the one from the
    // binding.
    analytics->events.clear();
    // The binding finds the method by its name and passes the text as its argument. The spaces in
    // the name survive, as they do with the plain form.
    engine::Binding b{m->gameObjectRef(), "SendAnalyticsEventLocal", std::string("Level Reached 5")};
    ASSERT_TRUE(b.Invoke());
    ASSERT_EQ(analytics->events.size(), 1u);
    EXPECT_EQ(analytics->events[0].name, "Level Reached 5");
    EXPECT_FALSE(analytics->events[0].parameters);
    EXPECT_EQ(attribution->events.back().second, AnalyticsStringMap{});
}

}  // namespace
}  // namespace lamplight::test
