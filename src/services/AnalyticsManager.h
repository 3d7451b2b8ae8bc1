#pragma once
// Starts the social and attribution SDKs, reports the app launch, and sends every named
// event to the social SDK, the attribution SDK and the engine analytics at once.
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "services/AnalyticsTypes.h"
#include "services/BuildSettings.h"

namespace lamplight {

class AnalyticsManager : public engine::Component {
public:
    std::string attributionDevKey{build::kAttributionDevKey};

    void Awake() override;
    void Start() override;

    // The value forms send the name without spaces and colons; msg is not read.
    static void SendAnalyticsEvent(const std::string& eventName, const AnalyticsObjectMap& msg, float someValue);
    // As above, except that a value of 0 sends the social event with the name only and
    // the engine event with an empty parameter map.
    static void SendAnalyticsEvent(const std::string& eventName, const AnalyticsStringMap& msg, float someValue);
    // The plain form: the name unchanged, no value, no parameters.
    static void SendAnalyticsEvent(const std::string& eventName);
    // The plain form, for controls in the scene.
    void SendAnalyticsEventLocal(const std::string& eventName);

    static void Reflect(engine::TypeBuilder<AnalyticsManager>& t);

private:
    engine::Routine PostAppLaunch();
    void InitAttribution();
    void InitCallback();
    void OnHideApp(bool isGameShown);
};

// The text form of an event value: 12 as "12", never "12.0".
std::string AnalyticsValueText(float value);

}  // namespace lamplight
