#pragma once
// The social SDK, used for its app events.
#include <functional>
#include <optional>
#include <string>

#include "services/AnalyticsTypes.h"

namespace lamplight {

class SocialSdk {
public:
    using InitCompleteCallback = std::function<void()>;
    using HideCallback = std::function<void(bool isGameShown)>;

    virtual ~SocialSdk() = default;
    virtual bool IsInitialized() = 0;
    // Either callback may be empty: initialising without callbacks passes both empty.
    virtual void Init(InitCompleteCallback onInitComplete, HideCallback onHideApp) = 0;
    virtual void ActivateApp() = 0;
    virtual void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                             const std::optional<AnalyticsObjectMap>& parameters) = 0;
};

}  // namespace lamplight
