/*
 * Connects the scene's advert widgets to the LocalAdSdk that Services holds. Update advances the
 * SDK's clock, copies its state to the widgets through Draw, then blocks the game's input while a
 * full-screen advert is up. Clicks go the other way: Start binds the close buttons to operations
 * that call the SDK, and the changed state appears at the next Draw.
 */
#include "services/local/HouseAds.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/World.h"
#include "services/Services.h"
#include "services/local/LocalAdSdk.h"

namespace lamplight {

namespace {

// Null when no ad SDK, or one of another type, is installed. Callers look it up anew, so they
// follow a replaced SDK.
std::shared_ptr<LocalAdSdk> Installed() { return std::dynamic_pointer_cast<LocalAdSdk>(Services::AdsShared()); }

void Show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (engine::Present(go)) go->SetActive(on);
}

// Compares target and operation name, so a binding the scene already has is not doubled and one
// click does not close twice.
void BindOnce(const engine::Ref<engine::Button>& button, engine::GameObject& target, const char* op) {
    if (!engine::Present(button)) return;
    bool bound = std::any_of(button->onClick.begin(), button->onClick.end(),
                             [&](const engine::Binding& b) { return b.target.get() == &target && b.op == op; });
    if (!bound) button->onClick.push_back({target.ref(), op, {}});
}

// Whole seconds left, rounded up, as the countdowns show them.
int SecondsLeft(double s) { return s > 0 ? int(std::ceil(s)) : 0; }

// With 2.4 and then 2.1 seconds left both calls pass 3, and the second leaves the text alone. At 0
// the text becomes empty.
void SetCountdown(const engine::Ref<engine::Text>& text, int seconds, int& shown) {
    if (!engine::Present(text) || seconds == shown) return;
    shown = seconds;
    text->text = seconds > 0 ? std::to_string(seconds) : std::string();
}

}  // namespace

void HouseAds::Start() {
    BindOnce(interstitialCloseButton, gameObject(), "CloseInterstitial");
    BindOnce(rewardedCloseButton, gameObject(), "CloseRewarded");
}

void HouseAds::Update() {
    // Holding the shared pointer keeps the SDK alive through the tick, even if an event handler
    // installs another.
    auto sdk = Installed();
    if (!sdk) return;
    // One tick per frame even if a scene holds two of these.
    if (tickedFrame_ != world().time.frameCount) {
        tickedFrame_ = world().time.frameCount;
        sdk->Tick(world().time.unscaledDeltaTime);
    }
    Draw(*sdk);
    // A full-screen advert takes the game's input, as the real ones do.
    world().inputSuspended = sdk->state().interstitialShowing || sdk->state().rewardedPlaying;
}

void HouseAds::Draw(const LocalAdSdk& sdk) {
    const auto& s = sdk.state();
    Show(bannerStrip, s.bannerVisible);

    Show(interstitialPanel, s.interstitialShowing);
    const int closeIn = SecondsLeft(s.interstitialCloseIn);
    SetCountdown(interstitialCountdownText, s.interstitialShowing ? closeIn : 0, shownInterstitialSeconds_);
    if (engine::Present(interstitialCloseButton)) {
        // Rounding up makes closeIn 0 just when the SDK's countdown has run out: 0.2 seconds left
        // still counts as 1. The button thus appears when CloseInterstitial would accept the
        // click.
        interstitialCloseButton->interactable = s.interstitialShowing && closeIn == 0;
        Show(interstitialCloseButton->gameObjectRef(), interstitialCloseButton->interactable);
    }

    Show(rewardedPanel, s.rewardedPlaying);
    SetCountdown(rewardedCountdownText, s.rewardedPlaying ? SecondsLeft(s.rewardedRemaining) : 0,
                 shownRewardedSeconds_);
}

void HouseAds::CloseInterstitial() {
    if (auto sdk = Installed()) sdk->CloseInterstitial();
}

void HouseAds::CloseRewarded() {
    if (auto sdk = Installed()) sdk->CloseRewardedVideo();
}

void HouseAds::Reflect(engine::TypeBuilder<HouseAds>& t) {
    t.field("bannerStrip", &HouseAds::bannerStrip)
        .field("interstitialPanel", &HouseAds::interstitialPanel)
        .field("interstitialCountdownText", &HouseAds::interstitialCountdownText)
        .field("interstitialCloseButton", &HouseAds::interstitialCloseButton)
        .field("rewardedPanel", &HouseAds::rewardedPanel)
        .field("rewardedCountdownText", &HouseAds::rewardedCountdownText)
        .field("rewardedCloseButton", &HouseAds::rewardedCloseButton);
    // The operation names must match the strings that Start binds.
    t.op("CloseInterstitial", &HouseAds::CloseInterstitial);
    t.op("CloseRewarded", &HouseAds::CloseRewarded);
}

}  // namespace lamplight
