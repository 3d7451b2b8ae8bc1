#pragma once
// The engine's own analytics: named custom events with an optional parameter map.
#include <optional>
#include <string>
#include <string_view>

#include "services/AnalyticsTypes.h"

namespace lamplight {

enum class AnalyticsResult {
    Ok,
    NotInitialized,
    AnalyticsDisabled,
    TooManyItems,
    SizeLimitReached,
    TooManyRequests,
    InvalidData,
    UnsupportedPlatform,
};

// The result's name as it appears in the log ("Ok", "NotInitialized", ...).
std::string_view AnalyticsResultName(AnalyticsResult result);

class EngineAnalytics {
public:
    virtual ~EngineAnalytics() = default;
    // No parameters (nullopt) and an empty parameter map are different requests.
    virtual AnalyticsResult CustomEvent(const std::string& name,
                                        const std::optional<AnalyticsObjectMap>& parameters) = 0;
};

}  // namespace lamplight
