#pragma once
// The ad-mediation service as the game sees it: banner, interstitial and rewarded-video
// adverts. The implementation must raise every event on the main thread.
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace lamplight {

// The placement a rewarded video was shown for (the game does not read it).
struct AdPlacement {
    std::string placementName;
    std::string rewardName;
    int rewardAmount = 0;
};

struct AdError {
    std::string description;
    int code = 0;
};

enum class BannerSize { Standard };
enum class BannerPosition { Top, Bottom };

struct AdSdkEvents {
    engine::Signal<> interstitialClosed;
    engine::Signal<bool> rewardedAvailabilityChanged;
    engine::Signal<AdPlacement> rewarded;
    engine::Signal<AdError> rewardedShowFailed;
    engine::Signal<> bannerLoaded;
    engine::Signal<AdError> bannerLoadFailed;
};

class AdSdk {
public:
    virtual ~AdSdk() = default;
    // Starts the SDK; it then loads rewarded videos by itself and reports their availability.
    virtual void Start(const std::string& appKey, const std::vector<std::string>& adUnits) = 0;
    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() = 0;
    // interstitialClosed follows when the player closes it.
    virtual void ShowInterstitial() = 0;
    virtual bool IsRewardedVideoAvailable() = 0;
    // rewarded follows when the reward is earned, rewardedShowFailed when showing fails.
    virtual void ShowRewardedVideo() = 0;
    // bannerLoaded or bannerLoadFailed follows.
    virtual void LoadBanner(BannerSize size, BannerPosition position) = 0;
    virtual void DisplayBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void OnApplicationPause(bool isPaused) = 0;
    // A full-screen advert (interstitial or rewarded video) is on screen; the game keeps
    // quiet meanwhile.
    virtual bool IsShowingAdvert() { return false; }
    virtual void ValidateIntegration() = 0;

    AdSdkEvents events;
};

}  // namespace lamplight
