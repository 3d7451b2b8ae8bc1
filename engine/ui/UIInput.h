#pragma once
// Taps on user-interface controls. The front ends (window, browser, headless runner) call
// Process once after every frame with the world whose input that frame sampled: a press
// and a release on the same Button call Button::Click(), on a Toggle Toggle::Click().
// It also animates the controls' press (Button::pressAmount, negative while hovered)
// and the toggles' knobs, so the same taps work with or without a screen.
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/UILayout.h"

namespace engine {

class UIInput {
public:
    void Process(World& w);
    // The control under a pixel, if any (the topmost hit graphic or its enclosing control).
    Component* ControlAt(World& w, Vec2 pixels);

private:
    UIWalker walker_;
    std::weak_ptr<Component> pressed_;
    // The control under the pointer, found again only when the pointer moves or presses.
    std::weak_ptr<Component> under_;
    Vec2 lastPointer_{-1e9f, -1e9f};
    // The world's buttons and toggles, searched again when its components change, and of
    // those the ones on active objects, sorted out again when the hierarchy changes: most
    // controls sit on closed screens.
    void refreshControls(World& w);
    const World* controlsWorld_ = nullptr;
    long controlsVersion_ = -1;
    uint64_t activeVersion_ = 0;
    std::vector<Button*> buttons_;
    std::vector<Toggle*> toggles_;
    std::vector<Button*> activeButtons_;
    std::vector<Toggle*> activeToggles_;
};

}  // namespace engine
