/*
 * Turns analytics calls into JSON lines for an event log. Each call starts a line that names its
 * service, adds the values it carried and hands the line to EventLog::Append. The three classes
 * share ownership of the log, and none of them waits for an Init call before logging.
 */
#include "services/local/LocalAnalytics.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace lamplight {

namespace {

// Whole numbers as integers (7, not 7.0), so the lines read as the game sent them.
nlohmann::json Number(float v) {
    // The bound keeps the cast within int64_t. Fractions, huge values, infinities and NaN stay
    // floating point: 7.0f gives 7, 0.1f gives 0.10000000149011612.
    if (std::isfinite(v) && std::nearbyint(v) == v && std::fabs(v) < 9.0e15f) return int64_t(v);
    return double(v);
}

nlohmann::json Line(const char* service, const std::string& name) {
    return nlohmann::json{{"service", service}, {"event", name}};
}

nlohmann::json Parameters(const AnalyticsObjectMap& map) {
    // Starting from an object makes an empty map give {} instead of null.
    auto j = nlohmann::json::object();
    for (auto& [k, v] : map) j[k] = Number(v);
    return j;
}

}  // namespace

void LocalSocialSdk::Init(InitCompleteCallback onInitComplete, HideCallback onHideApp) {
    // Set before the callback runs, so code in it already sees IsInitialized() return true.
    initialized_ = true;
    if (onHideApp) onHideApp_ = std::move(onHideApp);
    if (onInitComplete) onInitComplete();
}

void LocalSocialSdk::SetGameShown(bool isGameShown) {
    if (onHideApp_) onHideApp_(isGameShown);
}

void LocalSocialSdk::LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                                 const std::optional<AnalyticsObjectMap>& parameters) {
    auto line = Line("social", name);
    if (valueToSum) line["value"] = Number(*valueToSum);
    if (parameters) line["parameters"] = Parameters(*parameters);
    log_->Append(line);
}

void LocalAttributionSdk::Init(const std::string& devKey, const std::string& callbackObjectName) {
    devKey_ = devKey;
    callbackObject_ = callbackObjectName;
}

void LocalAttributionSdk::TrackRichEvent(const std::string& name, const AnalyticsStringMap& values) {
    auto line = Line("attribution", name);
    line["parameters"] = nlohmann::json::object();
    // Values stay strings here: "7" is not turned into a number.
    for (auto& [k, v] : values) line["parameters"][k] = v;
    log_->Append(line);
}

AnalyticsResult LocalEngineAnalytics::CustomEvent(const std::string& name,
                                                  const std::optional<AnalyticsObjectMap>& parameters) {
    auto line = Line("engine", name);
    if (parameters) line["parameters"] = Parameters(*parameters);
    return log_->Append(line) ? AnalyticsResult::Ok : AnalyticsResult::NotInitialized;
}

}  // namespace lamplight
