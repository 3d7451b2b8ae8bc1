#include "services/Services.h"

namespace lamplight {

std::string_view AnalyticsResultName(AnalyticsResult result) {
    switch (result) {
        case AnalyticsResult::Ok:
            return "Ok";
        case AnalyticsResult::NotInitialized:
            return "NotInitialized";
        case AnalyticsResult::AnalyticsDisabled:
            return "AnalyticsDisabled";
        case AnalyticsResult::TooManyItems:
            return "TooManyItems";
        case AnalyticsResult::SizeLimitReached:
            return "SizeLimitReached";
        case AnalyticsResult::TooManyRequests:
            return "TooManyRequests";
        case AnalyticsResult::InvalidData:
            return "InvalidData";
        case AnalyticsResult::UnsupportedPlatform:
            return "UnsupportedPlatform";
    }
    // Reached only by a value outside the enumerators. Leaving out a default case lets compilers
    // warn when a new enumerator has no name here.
    return "Unknown";
}

namespace {

// Reports nothing as ready and raises no events, so AdManager's show calls pass over it and its
// handlers stay idle.
class SilentAds final : public AdSdk {
public:
    void Start(const std::string&, const std::vector<std::string>&) override {}
    void LoadInterstitial() override {}
    bool IsInterstitialReady() override { return false; }
    void ShowInterstitial() override {}
    bool IsRewardedVideoAvailable() override { return false; }
    void ShowRewardedVideo() override {}
    void LoadBanner(BannerSize, BannerPosition) override {}
    void DisplayBanner() override {}
    void HideBanner() override {}
    void OnApplicationPause(bool) override {}
    void ValidateIntegration() override {}
};

class SilentSocial final : public SocialSdk {
public:
    bool IsInitialized() override { return initialized_; }
    void Init(InitCompleteCallback onInitComplete, HideCallback) override {
        // Set before the callback, because AnalyticsManager::InitCallback asks IsInitialized and
        // would otherwise log a failure. It also keeps later events from initialising again.
        initialized_ = true;
        if (onInitComplete) onInitComplete();
    }
    void ActivateApp() override {}
    void LogAppEvent(const std::string&, std::optional<float>, const std::optional<AnalyticsObjectMap>&) override {}

private:
    bool initialized_ = false;
};

class SilentAttribution final : public AttributionSdk {
public:
    void SetDevKey(const std::string&) override {}
    void SetAppId(const std::string&) override {}
    void Init(const std::string&, const std::string&) override {}
    void TrackAppLaunch() override {}
    void TrackRichEvent(const std::string&, const AnalyticsStringMap&) override {}
};

class SilentEngineAnalytics final : public EngineAnalytics {
public:
    AnalyticsResult CustomEvent(const std::string&, const std::optional<AnalyticsObjectMap>&) override {
        // Not Ok, so AnalyticsManager logs these events as not passed.
        return AnalyticsResult::AnalyticsDisabled;
    }
};

struct Installed {
    std::shared_ptr<AdSdk> ads;
    std::shared_ptr<SocialSdk> social;
    std::shared_ptr<AttributionSdk> attribution;
    std::shared_ptr<EngineAnalytics> analytics;
};

// Built on first use, so it does not depend on the order in which static objects of different
// source files are initialised.
Installed& Current() {
    static Installed installed{std::make_shared<SilentAds>(), std::make_shared<SilentSocial>(),
                               std::make_shared<SilentAttribution>(), std::make_shared<SilentEngineAnalytics>()};
    return installed;
}

}  // namespace

// The reference lasts only as long as the object has an owner. Code that keeps it across an
// InstallAds call could be left with a dangling reference; the same goes for the three accessors
// below.
AdSdk& Services::Ads() { return *Current().ads; }
SocialSdk& Services::Social() { return *Current().social; }
AttributionSdk& Services::Attribution() { return *Current().attribution; }
EngineAnalytics& Services::Analytics() { return *Current().analytics; }
// Shares ownership, so the caller's SDK stays alive after another one is installed.
std::shared_ptr<AdSdk> Services::AdsShared() { return Current().ads; }

void Services::InstallAds(std::shared_ptr<AdSdk> sdk) {
    Current().ads = sdk ? std::move(sdk) : std::make_shared<SilentAds>();
}
void Services::InstallSocial(std::shared_ptr<SocialSdk> sdk) {
    Current().social = sdk ? std::move(sdk) : std::make_shared<SilentSocial>();
}
void Services::InstallAttribution(std::shared_ptr<AttributionSdk> sdk) {
    Current().attribution = sdk ? std::move(sdk) : std::make_shared<SilentAttribution>();
}
void Services::InstallEngineAnalytics(std::shared_ptr<EngineAnalytics> analytics) {
    Current().analytics = analytics ? std::move(analytics) : std::make_shared<SilentEngineAnalytics>();
}

void Services::Reset() {
    InstallAds(nullptr);
    InstallSocial(nullptr);
    InstallAttribution(nullptr);
    InstallEngineAnalytics(nullptr);
}

}  // namespace lamplight
