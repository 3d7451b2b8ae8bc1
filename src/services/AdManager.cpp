/*
 * Runs the game's adverts through whichever SDK Services::Ads() returns. Awake starts the SDK;
 * Start asks for the first interstitial and begins LoadAds, which a second later subscribes the
 * rewarded-video handlers and, while adverts are on, brings up the banner. A rewarded video takes
 * two steps: ShowRewardedAd stores its purpose in rewardNum, and the SDK's rewarded event later
 * leads to HandleReward, which acts on that number. Subscriptions live in the SDK object's own
 * events, so an SDK installed afterwards starts without them.
 */
#include "services/AdManager.h"

#include <memory>
#include <type_traits>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/GameManager.h"
#include "game/PlayManager.h"
#include "services/AnalyticsManager.h"
#include "services/Services.h"

namespace lamplight {

engine::Ref<AdManager> AdManager::Instance;

namespace {

// The game manager's current level, or 0 while there is none.
int CurrentLevelNum() { return engine::Present(GameManager::Instance) ? GameManager::Instance->currentLevelNum : 0; }

}  // namespace

// A subscription can outlive the component, so the callable holds a weak reference: it neither
// keeps the manager alive nor calls through a dangling pointer. destroyed() is asked as well, for
// a component that is destroyed but still referenced elsewhere. Argument types are reduced to
// const references, so handlers taking const AdError& and bool both fit their signals.
template <class... Args>
auto AdManager::Bound(void (AdManager::*handler)(Args...)) {
    std::weak_ptr<AdManager> self = ref<AdManager>();
    return [self, handler](const std::remove_cvref_t<Args>&... args) {
        if (auto m = self.lock(); m && !m->destroyed()) ((*m).*handler)(args...);
    };
}

void AdManager::Awake() {
    if (!engine::Present(Instance)) Instance = ref<AdManager>();
    Services::Ads().Start(appKey, {"rewardedvideo", "interstitial", "banner"});
    engine::Log::Info("Ad SDK started");
}

void AdManager::OnEnable() {
    // Subscriptions are never removed; a re-enable must not subscribe a second time.
    if (closedSubscribed_) return;
    closedSubscribed_ = true;
    Services::Ads().events.interstitialClosed.Subscribe(Bound(&AdManager::InterstitialAdClosedEvent));
}

void AdManager::Start() {
    StartRoutine(LoadAds());
    Services::Ads().LoadInterstitial();
}

engine::Routine AdManager::LoadAds() {
    co_await engine::WaitRealSeconds(1);
    // Fetched after the wait, so the handlers attach to the SDK installed at that moment.
    auto& ads = Services::Ads();
    ads.events.rewardedAvailabilityChanged.Subscribe(Bound(&AdManager::RewardedVideoAvailabilityChangedEvent));
    ads.events.rewarded.Subscribe(Bound(&AdManager::RewardedVideoAdRewardedEvent));
    ads.events.rewardedShowFailed.Subscribe(Bound(&AdManager::RewardedVideoAdShowFailedEvent));
    // showAds is read once, here; changing it later does not run this block again.
    if (engine::Present(GameManager::Instance) && GameManager::Instance->playerData.showAds) {
        ads.LoadBanner(BannerSize::Standard, BannerPosition::Bottom);
        ads.events.bannerLoaded.Subscribe(Bound(&AdManager::BannerAdLoadedEvent));
        ads.events.bannerLoadFailed.Subscribe(Bound(&AdManager::BannerAdLoadFailedEvent));
        ads.DisplayBanner();  // at once, without waiting for the loaded event
    }
}

void AdManager::ShowInterstitial() {
    auto& ads = Services::Ads();
    if (ads.IsInterstitialReady()) {
        ads.ShowInterstitial();
        AnalyticsManager::SendAnalyticsEvent("ShowInterstitial", AnalyticsObjectMap{}, float(CurrentLevelNum()));
    }
    // Also requested when none was ready, so that a later call can find one. After a show, the
    // closed event requests another load.
    ads.LoadInterstitial();
}

void AdManager::ShowRewardedAd(int num) {
    // Stored before showing, because the rewarded handler ignores its placement and HandleReward
    // has only this number to go by.
    rewardNum = num;
    auto& ads = Services::Ads();
    if (ads.IsRewardedVideoAvailable()) ads.ShowRewardedVideo();
}

void AdManager::HideBanner() { Services::Ads().HideBanner(); }

void AdManager::ValidateAdIntegration() {
    engine::Log::Info("Validate Integration");
    Services::Ads().ValidateIntegration();
    engine::Log::Info("Validation Complete");
}

void AdManager::OnApplicationPause(bool isPaused) { Services::Ads().OnApplicationPause(isPaused); }

void AdManager::InterstitialAdClosedEvent() { Services::Ads().LoadInterstitial(); }

void AdManager::RewardedVideoAvailabilityChangedEvent(bool obj) {
    engine::Log::Info(std::string("Ad Available : ") + (obj ? "True" : "False"));
}

void AdManager::RewardedVideoAdRewardedEvent(const AdPlacement&) {
    engine::Log::Info("Rewarded Video : Rewarded");
    HandleReward();
}

void AdManager::RewardedVideoAdShowFailedEvent(const AdError& obj) {
    const std::string code = std::to_string(obj.code);
    engine::Log::Error("Error : " + obj.description + "Error Code : " + code + " Code : " + code);
}

void AdManager::BannerAdLoadedEvent() { engine::Log::Info("Banner Loaded"); }

void AdManager::BannerAdLoadFailedEvent(const AdError& obj) {
    engine::Log::Info("Banner Failed to load Reason : " + obj.description + std::to_string(obj.code));
}

void AdManager::HandleReward() {
    if (rewardNum == 1) {
        engine::Log::Info("Rewarded Skip Level");
        // Sent before LoadNextLevel raises the number, so skipping level 12 reports LevelSkipped
        // with 12, not 13.
        AnalyticsManager::SendAnalyticsEvent("Level Skipped", AnalyticsObjectMap{}, float(CurrentLevelNum()));
        // The same advance as the manager's next-level control: number up, load, save.
        if (engine::Present(GameManager::Instance)) GameManager::Instance->LoadNextLevel();
    } else if (rewardNum == kRewardHint) {
        engine::Log::Info("Rewarded Hint");
        if (engine::Present(PlayManager::Instance)) PlayManager::Instance->GrantHint();
    } else if (rewardNum == 0) {
        engine::Log::Info("Rewarded 0");
    }
    // Sent for every earned reward, whatever rewardNum holds. This plain form keeps the spaces in
    // the name.
    AnalyticsManager::SendAnalyticsEvent("Total Rewarded Event");
}

void AdManager::ResetStatics() { Instance.reset(); }

void AdManager::Reflect(engine::TypeBuilder<AdManager>& t) {
    t.field("appKey", &AdManager::appKey).field("rewardNum", &AdManager::rewardNum);
    t.op("ShowRewardedAd", &AdManager::ShowRewardedAd);
    t.op("HideBanner", &AdManager::HideBanner);
    t.op("ValidateAdIntegration", &AdManager::ValidateAdIntegration);
}

}  // namespace lamplight
