#pragma once
// The game's one contact with the ad-mediation SDK: starts it, keeps an interstitial
// loaded, shows the bottom banner while adverts are on, plays rewarded videos (whose
// reward skips the current level) and reports the advert events to analytics.
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "services/AdSdk.h"
#include "services/BuildSettings.h"

namespace lamplight {

class AdManager : public engine::Component {
public:
    // The first ad manager created (a later one still starts the SDK but leaves this).
    static engine::Ref<AdManager> Instance;

    std::string appKey{build::kAdAppKey};
    // What the requested rewarded video is for: 1 skips the level, 2 shows a hint,
    // anything else grants nothing.
    static constexpr int kRewardSkip = 1;
    static constexpr int kRewardHint = 2;
    int rewardNum = 0;

    void Awake() override;
    void OnEnable() override;
    void Start() override;

    // Shows an interstitial if one is ready; either way requests the next load.
    void ShowInterstitial();
    void ShowRewardedAd(int num);
    void HideBanner();
    void ValidateAdIntegration();
    // The front ends call this when the app is paused or resumed.
    void OnApplicationPause(bool isPaused);

    static void ResetStatics();
    static void Reflect(engine::TypeBuilder<AdManager>& t);

private:
    engine::Routine LoadAds();
    void InterstitialAdClosedEvent();
    void RewardedVideoAvailabilityChangedEvent(bool obj);
    void RewardedVideoAdRewardedEvent(const AdPlacement& obj);
    void RewardedVideoAdShowFailedEvent(const AdError& obj);
    void BannerAdLoadedEvent();
    void BannerAdLoadFailedEvent(const AdError& obj);
    void HandleReward();

    // Wraps a handler so that it does nothing once this manager is gone.
    template <class... Args>
    auto Bound(void (AdManager::*handler)(Args...));
    bool closedSubscribed_ = false;
};

}  // namespace lamplight
