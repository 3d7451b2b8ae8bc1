#pragma once
// The install-attribution SDK.
#include <string>

#include "services/AnalyticsTypes.h"

namespace lamplight {

class AttributionSdk {
public:
    virtual ~AttributionSdk() = default;
    virtual void SetDevKey(const std::string& devKey) = 0;
    virtual void SetAppId(const std::string& appId) = 0;
    // callbackObjectName: the scene object that receives the SDK's callbacks.
    virtual void Init(const std::string& devKey, const std::string& callbackObjectName) = 0;
    virtual void TrackAppLaunch() = 0;
    virtual void TrackRichEvent(const std::string& name, const AnalyticsStringMap& values) = 0;
};

}  // namespace lamplight
