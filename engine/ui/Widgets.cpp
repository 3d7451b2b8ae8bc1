/*
 * Gives the UI components their behaviour: the scale of a canvas, what a tap on a button or toggle
 * does, and the field names each type registers through Reflect. A tap arrives as Click, which
 * runs the control's bindings in order and then plays one tap sound shared by both kinds of
 * control. Animation state such as pressAmount and knob is not registered and not touched by
 * Click.
 */
#include "engine/ui/Widgets.h"

#include "engine/audio/Mixer.h"
#include "engine/core/World.h"

#include <algorithm>

namespace engine {

void UIRect::Reflect(TypeBuilder<UIRect>& t) {
    t.field("anchorMin", &UIRect::anchorMin)
        .field("anchorMax", &UIRect::anchorMax)
        .field("pivot", &UIRect::pivot)
        .field("anchoredPosition", &UIRect::anchoredPosition)
        .field("sizeDelta", &UIRect::sizeDelta);
}

// A reference side of zero or less gives scale 1, which also avoids dividing by zero.
float Canvas::ScaleFactor(int w, int h) const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    // The smaller ratio makes the whole reference fit: 1440x1280 against 720x1280 gives min(2, 1)
    // = 1. On a sideways 1280x720 screen this is 0.5625, and shortSideUnits 900 raises it to 0.8.
    float fit = std::min(float(w) / referenceResolution.x, float(h) / referenceResolution.y);
    // Only sideways: upright, the reference's long side must fit too (a 4:3 screen shows
    // 1280 units down it, wider than the reference, rather than cutting its windows off).
    if (shortSideUnits > 0 && World::Sideways(w, h)) fit = std::max(fit, float(h) / shortSideUnits);
    return fit;
}

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.field("referenceResolution", &Canvas::referenceResolution)
        .field("shortSideUnits", &Canvas::shortSideUnits)
        .field("inSafeArea", &Canvas::inSafeArea)
        .field("sortingOrder", &Canvas::sortingOrder);
}

void Image::Reflect(TypeBuilder<Image>& t) {
    t.field("color", &Image::color)
        .field("sprite", &Image::sprite)
        .field("fillAmount", &Image::fillAmount)
        .field("fillMethod", &Image::fillMethod)
        .field("cornerRadius", &Image::cornerRadius)
        .field("raycastTarget", &Image::raycastTarget);
}

void Text::Reflect(TypeBuilder<Text>& t) {
    t.field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("color", &Text::color)
        .field("alignment", &Text::alignment)
        .field("fontMaterial", &Text::fontMaterial);
}

namespace {
int gTapSound = -1;
}  // namespace

// Takes effect from the next tap on, because Click reads the handle each time.
void SetTapSound(int sound) { gTapSound = sound; }

// The tap sounds after the bindings ran, so a switch that turns sound on is heard.
void Button::Click() {
    // A disabled button is silent too: neither bindings nor sound run.
    if (!interactable) return;
    // Bindings must not add to or remove from onClick, since the loop is walking that vector.
    for (auto& b : onClick) b.Invoke();
    Mixer::Play(gTapSound);
}

void Button::Reflect(TypeBuilder<Button>& t) {
    t.field("onClick", &Button::onClick)
        .field("interactable", &Button::interactable)
        .field("pressScale", &Button::pressScale);
}

void Toggle::Click() {
    // Flipped before the bindings run, so they read the new state.
    isOn = !isOn;
    for (auto& b : onChange) b.Invoke();
    Mixer::Play(gTapSound);
}

void Toggle::Reflect(TypeBuilder<Toggle>& t) {
    t.field("isOn", &Toggle::isOn)
        .field("onChange", &Toggle::onChange)
        .field("onColor", &Toggle::onColor)
        .field("offColor", &Toggle::offColor);
}

}  // namespace engine
