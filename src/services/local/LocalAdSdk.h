#pragma once
// The ad stand-in: house adverts that the game draws itself (see HouseAds). It keeps
// the adverts' state, runs their loads and countdowns on real time when ticked, and
// queues every event until the next tick, so events reach the game from the frame.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/AdSdk.h"

namespace lamplight {

struct HouseAdSettings {
    bool interstitialFill = true;  // false: interstitial loads never finish ready
    double interstitialLoadSeconds = 1.0;
    double interstitialCloseDelaySeconds = 3.0;  // the interstitial can be closed after this
    bool rewardedFill = true;                    // false: no rewarded video becomes available
    double rewardedLoadSeconds = 2.0;
    double rewardedVideoSeconds = 5.0;  // the video's countdown; the reward comes at its end
    bool bannerFill = true;             // false: banner loads fail
    double bannerLoadSeconds = 0.5;
};

// What the house adverts show right now.
struct HouseAdState {
    bool started = false;
    bool paused = false;
    bool bannerLoaded = false;
    bool bannerVisible = false;  // loaded and asked to be displayed
    bool interstitialReady = false;
    bool interstitialShowing = false;
    double interstitialCloseIn = 0;  // seconds until the interstitial can be closed
    bool rewardedAvailable = false;
    bool rewardedPlaying = false;
    double rewardedRemaining = 0;  // seconds of the video left
};

// Error codes of the house adverts.
enum HouseAdError : int {
    kHouseAdNoRewardedVideo = 1,
    kHouseAdClosedEarly = 2,
    kHouseAdNoBanner = 3,
};

class LocalAdSdk final : public AdSdk {
public:
    explicit LocalAdSdk(HouseAdSettings settings = {}) : settings_(settings) {}

    void Start(const std::string& appKey, const std::vector<std::string>& adUnits) override;
    void LoadInterstitial() override;
    bool IsInterstitialReady() override { return state_.interstitialReady; }
    void ShowInterstitial() override;
    bool IsRewardedVideoAvailable() override { return state_.rewardedAvailable; }
    void ShowRewardedVideo() override;
    void LoadBanner(BannerSize size, BannerPosition position) override;
    void DisplayBanner() override;
    void HideBanner() override;
    void OnApplicationPause(bool isPaused) override { state_.paused = isPaused; }
    bool IsShowingAdvert() override { return state_.interstitialShowing || state_.rewardedPlaying; }
    void ValidateIntegration() override;

    // Advances loads and countdowns by realSeconds (not while paused), then delivers the
    // queued events. Call once per frame on the main thread.
    void Tick(double realSeconds);
    // The close button of the interstitial: false while its countdown runs.
    bool CloseInterstitial();
    // Closing the rewarded video before its end fails the show; no reward.
    void CloseRewardedVideo();

    const HouseAdState& state() const { return state_; }
    const HouseAdSettings& settings() const { return settings_; }
    // Takes effect at the next load; turning rewarded videos off withdraws one available now.
    void Configure(const HouseAdSettings& settings);
    size_t queuedEvents() const { return queue_.size(); }

private:
    bool HasUnit(const std::string& unit) const;
    void BeginRewardedLoad();
    void SetRewardedAvailable(bool available);
    void RefreshBanner() { state_.bannerVisible = state_.bannerLoaded && bannerDisplayRequested_; }

    HouseAdSettings settings_;
    HouseAdState state_;
    std::string appKey_;
    std::vector<std::string> adUnits_;
    std::optional<double> interstitialLoad_, rewardedLoad_, bannerLoad_;  // seconds left
    bool bannerDisplayRequested_ = false;
    std::vector<std::function<void()>> queue_;
};

}  // namespace lamplight
