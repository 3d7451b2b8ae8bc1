/*
 * Passes each event to three services in turn: social, attribution and engine analytics, whose
 * answer alone is logged. The senders are static, so they work without a component and initialise
 * the social SDK themselves if needed. The component covers the app's start: Awake sets up the
 * social and attribution SDKs, and Start sends AppLaunch a second later. It also stops the world's
 * time while the social SDK hides the game.
 */
#include "services/AnalyticsManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "services/Services.h"

namespace lamplight {

namespace {

// A static sender can run before Awake, so each one calls this first. The callbacks are empty
// here; an Awake that finds the SDK initialised only activates the app.
void EnsureSocialInitialized() {
    auto& social = Services::Social();
    if (!social.IsInitialized()) social.Init({}, {});
}

// Drops just these two characters: "Level Skipped" becomes "LevelSkipped", while tabs and other
// punctuation stay.
std::string WithoutSpacesAndColons(std::string name) {
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    name.erase(std::remove(name.begin(), name.end(), ':'), name.end());
    return name;
}

// A refused event is only logged, at the same level as an accepted one; nothing here queues or
// resends it.
void LogResult(AnalyticsResult result) {
    std::string name(AnalyticsResultName(result));
    if (result == AnalyticsResult::Ok) engine::Log::Info("Event Pass : " + name);
    else engine::Log::Info("Event Didnt Pass : " + name);
}

}  // namespace

std::string AnalyticsValueText(float value) {
    // Whole numbers in plain decimal, whatever their size (100000 -> "100000", not "1e+05");
    // others in their shortest form (2.5 -> "2.5"; a float that large is always whole).
    if (std::isfinite(value) && value == std::nearbyint(value) && std::fabs(value) < 1e18f)
        return std::to_string(static_cast<long long>(value));
    // Reached by fractions, by NaN and infinity, and by magnitudes from 1e18 up, which are kept
    // from the cast because long long ends near 9.2e18; 1e18 comes out as "1e+18". 32 bytes hold
    // the shortest form of any float.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

void AnalyticsManager::Awake() {
    auto& social = Services::Social();
    if (social.IsInitialized()) {
        social.ActivateApp();
    } else {
        // The SDK may call back after this component is gone; the callbacks check first.
        std::weak_ptr<AnalyticsManager> self = ref<AnalyticsManager>();
        // The first callback may run before Init returns, as it does with the silent social SDK.
        // Attribution is set up below without waiting for it.
        social.Init(
            [self] {
                if (auto m = self.lock(); m && !m->destroyed()) m->InitCallback();
            },
            [self](bool isGameShown) {
                if (auto m = self.lock(); m && !m->destroyed()) m->OnHideApp(isGameShown);
            });
    }
    InitAttribution();
}

void AnalyticsManager::Start() { StartRoutine(PostAppLaunch()); }

engine::Routine AnalyticsManager::PostAppLaunch() {
    co_await engine::WaitSeconds(1);
    SendAnalyticsEvent("AppLaunch");
}

// The key and the app id are set before Init, and the launch is tracked only after it.
void AnalyticsManager::InitAttribution() {
    auto& attribution = Services::Attribution();
    const std::string appId(build::kAppId);
    attribution.SetDevKey(attributionDevKey);
    engine::Log::Info("Identifier : " + appId);
    attribution.SetAppId(appId);
    attribution.Init(attributionDevKey, std::string(build::kAttributionCallbackObject));
    attribution.TrackAppLaunch();
}

void AnalyticsManager::InitCallback() {
    auto& social = Services::Social();
    if (social.IsInitialized()) social.ActivateApp();
    else engine::Log::Info("Social SDK failed to initialise");
}

void AnalyticsManager::OnHideApp(bool isGameShown) { world().time.timeScale = isGameShown ? 1.0f : 0.0f; }

// The cleaned name is both the event name and the key of its one parameter: "Level Skipped" with
// 12 sends LevelSkipped with {LevelSkipped: 12}, and attribution gets the text "12". A value of 0
// is sent like any other.
void AnalyticsManager::SendAnalyticsEvent(const std::string& eventName, const AnalyticsObjectMap&, float someValue) {
    EnsureSocialInitialized();
    const std::string name = WithoutSpacesAndColons(eventName);
    engine::Log::Info("Event Send : " + name);
    const AnalyticsObjectMap parameters{{name, someValue}};
    Services::Social().LogAppEvent(name, someValue, parameters);
    Services::Attribution().TrackRichEvent(name, {{name, AnalyticsValueText(someValue)}});
    LogResult(Services::Analytics().CustomEvent(name, parameters));
}

void AnalyticsManager::SendAnalyticsEvent(const std::string& eventName, const AnalyticsStringMap&, float someValue) {
    EnsureSocialInitialized();
    const std::string name = WithoutSpacesAndColons(eventName);
    engine::Log::Info("Event Send : " + name);
    AnalyticsObjectMap parameters;
    if (someValue != 0) parameters[name] = someValue;
    if (someValue != 0) Services::Social().LogAppEvent(name, someValue, parameters);
    else Services::Social().LogAppEvent(name, std::nullopt, std::nullopt);
    // Not conditional: for a value of 0 attribution still receives the name paired with the text
    // "0".
    Services::Attribution().TrackRichEvent(name, {{name, AnalyticsValueText(someValue)}});
    LogResult(Services::Analytics().CustomEvent(name, parameters));
}

void AnalyticsManager::SendAnalyticsEvent(const std::string& eventName) {
    EnsureSocialInitialized();
    engine::Log::Info("Event Send : " + eventName);
    Services::Social().LogAppEvent(eventName, std::nullopt, std::nullopt);
    Services::Attribution().TrackRichEvent(eventName, {});
    LogResult(Services::Analytics().CustomEvent(eventName, std::nullopt));
}

void AnalyticsManager::SendAnalyticsEventLocal(const std::string& eventName) { SendAnalyticsEvent(eventName); }

void AnalyticsManager::Reflect(engine::TypeBuilder<AnalyticsManager>& t) {
    t.field("attributionDevKey", &AnalyticsManager::attributionDevKey);
    t.op("SendAnalyticsEventLocal", &AnalyticsManager::SendAnalyticsEventLocal);
}

}  // namespace lamplight
