#pragma once
// The process-wide implementations of the outside services. Until something is
// installed, silent stand-ins answer: no adverts, events dropped, engine analytics
// answering AnalyticsDisabled. The app installs the local stand-ins; tests install fakes.
#include <memory>

#include "services/AdSdk.h"
#include "services/AttributionSdk.h"
#include "services/EngineAnalytics.h"
#include "services/SocialSdk.h"

namespace lamplight {

class Services {
public:
    static AdSdk& Ads();
    static SocialSdk& Social();
    static AttributionSdk& Attribution();
    static EngineAnalytics& Analytics();
    static std::shared_ptr<AdSdk> AdsShared();

    // Installing nothing (nullptr) brings back the silent stand-in.
    static void InstallAds(std::shared_ptr<AdSdk> sdk);
    static void InstallSocial(std::shared_ptr<SocialSdk> sdk);
    static void InstallAttribution(std::shared_ptr<AttributionSdk> sdk);
    static void InstallEngineAnalytics(std::shared_ptr<EngineAnalytics> analytics);
    // All four back to the silent stand-ins.
    static void Reset();
};

}  // namespace lamplight
