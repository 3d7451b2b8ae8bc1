#pragma once
// Draws the house adverts of the local ad stand-in and drives it: each frame it ticks
// the stand-in on real time (which delivers the advert events to the game) and shows
// the banner strip, the interstitial panel and the rewarded panel as the state says.
// Does nothing while another ad SDK is installed.
#include <memory>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/Widgets.h"

namespace lamplight {

class LocalAdSdk;

class HouseAds : public engine::Component {
public:
    engine::Ref<engine::GameObject> bannerStrip;
    engine::Ref<engine::GameObject> interstitialPanel;
    engine::Ref<engine::Text> interstitialCountdownText;
    engine::Ref<engine::Button> interstitialCloseButton;
    engine::Ref<engine::GameObject> rewardedPanel;
    engine::Ref<engine::Text> rewardedCountdownText;
    engine::Ref<engine::Button> rewardedCloseButton;

    // Binds the close buttons to CloseInterstitial and CloseRewarded unless the scene did.
    void Start() override;
    void Update() override;
    void CloseInterstitial();
    void CloseRewarded();

    static void Reflect(engine::TypeBuilder<HouseAds>& t);

private:
    void Draw(const LocalAdSdk& sdk);
    long tickedFrame_ = -1;
    int shownInterstitialSeconds_ = -1;
    int shownRewardedSeconds_ = -1;
};

}  // namespace lamplight
