/*
 * Simulates adverts with timers. Load and show calls change the state or start an optional
 * countdown, Tick runs the countdowns down, and outcomes the game must hear of go into queue_ as
 * closures that Tick calls at its end. No event is therefore raised from inside a load, show or
 * close call. Interstitials and banners load on request, while a rewarded video reloads by itself
 * after use.
 */
#include "services/local/LocalAdSdk.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "services/BuildSettings.h"

namespace lamplight {

namespace {

// Counts a pending load down; true when it finishes in this step.
bool Finishes(std::optional<double>& left, double dt) {
    if (!left) return false;
    *left -= dt;
    if (*left > 0) return false;
    // Clearing the value makes a load finish once. Time beyond the end is dropped: 0.1 left and a
    // step of 0.25 simply count as finished.
    left.reset();
    return true;
}

}  // namespace

bool LocalAdSdk::HasUnit(const std::string& unit) const {
    return std::find(adUnits_.begin(), adUnits_.end(), unit) != adUnits_.end();
}

void LocalAdSdk::Start(const std::string& appKey, const std::vector<std::string>& adUnits) {
    appKey_ = appKey;
    adUnits_ = adUnits;
    state_.started = true;
    if (HasUnit("rewardedvideo")) BeginRewardedLoad();
}

void LocalAdSdk::BeginRewardedLoad() {
    // Repeated calls neither restart a running load nor add a second one. With rewardedFill off
    // the load still runs, but Tick makes no video available at its end.
    if (!rewardedLoad_ && !state_.rewardedAvailable) rewardedLoad_ = settings_.rewardedLoadSeconds;
}

void LocalAdSdk::SetRewardedAvailable(bool available) {
    if (state_.rewardedAvailable == available) return;
    state_.rewardedAvailable = available;
    // The value is captured, so the game hears of this change even if the state flips again before
    // the tick.
    queue_.push_back([this, available] { events.rewardedAvailabilityChanged.Raise(available); });
}

void LocalAdSdk::LoadInterstitial() {
    if (!state_.started || !HasUnit("interstitial")) return;
    if (state_.interstitialReady || interstitialLoad_) return;
    interstitialLoad_ = settings_.interstitialLoadSeconds;
}

void LocalAdSdk::ShowInterstitial() {
    if (!state_.interstitialReady || state_.interstitialShowing) return;
    // Showing uses up the loaded advert. The next one needs a new LoadInterstitial, which is
    // accepted even while this one is on screen.
    state_.interstitialReady = false;
    state_.interstitialShowing = true;
    state_.interstitialCloseIn = settings_.interstitialCloseDelaySeconds;
}

bool LocalAdSdk::CloseInterstitial() {
    if (!state_.interstitialShowing || state_.interstitialCloseIn > 0) return false;
    state_.interstitialShowing = false;
    queue_.push_back([this] { events.interstitialClosed.Raise(); });
    return true;
}

void LocalAdSdk::ShowRewardedVideo() {
    if (!state_.rewardedAvailable || state_.rewardedPlaying) {
        // Unlike ShowInterstitial, which ignores a call it cannot serve, this one answers with a
        // failure event.
        queue_.push_back([this] {
            events.rewardedShowFailed.Raise({"No rewarded video available", kHouseAdNoRewardedVideo});
        });
        return;
    }
    // Availability must be withdrawn here, or BeginRewardedLoad would refuse to load the next
    // video after this one.
    SetRewardedAvailable(false);
    state_.rewardedPlaying = true;
    state_.rewardedRemaining = settings_.rewardedVideoSeconds;
}

void LocalAdSdk::CloseRewardedVideo() {
    if (!state_.rewardedPlaying) return;
    // Tick rewards a video only while this flag is set, so a show ends in the reward or in this
    // failure, not in both.
    state_.rewardedPlaying = false;
    state_.rewardedRemaining = 0;
    queue_.push_back([this] {
        events.rewardedShowFailed.Raise({"Rewarded video closed before the end", kHouseAdClosedEarly});
    });
    BeginRewardedLoad();
}

void LocalAdSdk::LoadBanner(BannerSize, BannerPosition) {
    // The banner unit is not checked here but when the load ends, so a missing unit gives
    // bannerLoadFailed.
    if (!state_.started || state_.bannerLoaded || bannerLoad_) return;
    bannerLoad_ = settings_.bannerLoadSeconds;
}

void LocalAdSdk::DisplayBanner() {
    // The request is remembered apart from the load: a banner asked for too early appears once
    // Tick finishes loading it.
    bannerDisplayRequested_ = true;
    RefreshBanner();
}

void LocalAdSdk::HideBanner() {
    bannerDisplayRequested_ = false;
    RefreshBanner();
}

void LocalAdSdk::ValidateIntegration() {
    engine::Log::Info(std::string("House ads: app key ") +
                      (build::IsAdAppKey(appKey_) ? "valid" : "is not 8 hexadecimal characters"));
    std::string units;
    for (auto& u : adUnits_) units += (units.empty() ? "" : ", ") + u;
    engine::Log::Info("House ads: ad units " + (units.empty() ? std::string("none (not started)") : units));
}

void LocalAdSdk::Configure(const HouseAdSettings& settings) {
    settings_ = settings;
    if (!settings_.rewardedFill) {
        rewardedLoad_.reset();
        SetRewardedAvailable(false);
    } else if (state_.started && HasUnit("rewardedvideo") && !state_.rewardedPlaying) {
        BeginRewardedLoad();
    }
}

void LocalAdSdk::Tick(double dt) {
    if (!state_.paused) {
        if (Finishes(interstitialLoad_, dt)) state_.interstitialReady = settings_.interstitialFill;
        if (state_.interstitialShowing) state_.interstitialCloseIn = std::max(0.0, state_.interstitialCloseIn - dt);
        if (Finishes(rewardedLoad_, dt) && settings_.rewardedFill) SetRewardedAvailable(true);
        if (state_.rewardedPlaying) {
            state_.rewardedRemaining -= dt;
            if (state_.rewardedRemaining <= 0) {
                state_.rewardedPlaying = false;
                state_.rewardedRemaining = 0;
                queue_.push_back([this] { events.rewarded.Raise({"DefaultRewardedVideo", "Skip", 1}); });
                // The load step above has already run, so the new load keeps its full time until
                // the next tick.
                BeginRewardedLoad();
            }
        }
        if (Finishes(bannerLoad_, dt)) {
            if (settings_.bannerFill && HasUnit("banner")) {
                state_.bannerLoaded = true;
                RefreshBanner();
                queue_.push_back([this] { events.bannerLoaded.Raise(); });
            } else {
                queue_.push_back([this] {
                    events.bannerLoadFailed.Raise({"No house banner to show", kHouseAdNoBanner});
                });
            }
        }
    }
    // Events raised by the handlers wait for the next tick.
    auto due = std::move(queue_);
    // A moved-from vector has unspecified contents, so it is emptied before handlers add to it.
    // They append to queue_ while the loop walks due.
    queue_.clear();
    // Delivery lies outside the pause check, so queued events still go out while paused.
    for (auto& deliver : due) deliver();
}

}  // namespace lamplight
