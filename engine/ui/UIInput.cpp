/*
 * Turns pointer input into clicks and animates buttons and toggles. Process finds the control
 * under the pointer, remembers the one a press began on, and clicks it if the release lands on the
 * same one. It then eases the active controls, taken from lists that refreshControls rebuilds only
 * when the world's components or the object hierarchy change. Controls remembered between calls
 * are held weakly and checked for destruction before use.
 */
#include "engine/ui/UIInput.h"

#include <algorithm>

namespace engine {

namespace {

// Climbs from the hit object, so a hit on a child image reaches the button around it. Disabled
// controls are passed over, and the search ends at the nearest canvas, whose own controls are
// still considered.
Component* ControlOf(GameObject* go) {
    for (GameObject* g = go; g; g = g->parent()) {
        if (auto b = g->GetComponent<Button>(); b && b->enabled()) return b.get();
        if (auto t = g->GetComponent<Toggle>(); t && t->enabled()) return t.get();
        if (g->GetComponent<Canvas>()) break;
    }
    return nullptr;
}

// An image that takes raycasts counts even without a control, so a panel blocks the buttons behind
// it. A disabled button or toggle blocks them too.
bool IsHitTarget(const GameObject& go) {
    if (auto img = go.GetComponent<Image>(); img && img->enabled() && img->raycastTarget) return true;
    return go.GetComponent<Button>() || go.GetComponent<Toggle>();
}

// Clamped at the target: from 0.9 toward 1 with step 0.2 gives 1, not 1.1. The step must not be
// negative.
float Toward(float v, float target, float step) {
    return target > v ? std::min(target, v + step) : std::max(target, v - step);
}

}  // namespace

Component* UIInput::ControlAt(World& w, Vec2 p) {
    GameObject* top = nullptr;
    walker_.Walk(w, 0, true, [&](const UIVisit& v) {
        // Later hits overwrite earlier ones, so the last match in the walk's order counts as the
        // topmost.
        if (IsHitTarget(*v.go) && v.box.contains(p)) top = v.go;
    });
    return top ? ControlOf(top) : nullptr;
}

void UIInput::refreshControls(World& w) {
    // The world keeps every listed component alive until its list changes, which changes
    // the version, so the raw pointers stay valid between searches.
    const bool sameControls = controlsWorld_ == &w && controlsVersion_ == w.componentsVersion();
    // Two levels of caching: a new component version or another world rebuilds all the lists, a
    // hierarchy change only the active ones.
    if (sameControls && activeVersion_ == GameObject::HierarchyVersion()) return;
    if (!sameControls) {
        controlsWorld_ = &w;
        controlsVersion_ = w.componentsVersion();
        buttons_.clear();
        toggles_.clear();
        w.ForEachComponentOfType<Button>([this](Button& b) { buttons_.push_back(&b); });
        w.ForEachComponentOfType<Toggle>([this](Toggle& t) { toggles_.push_back(&t); });
    }
    activeVersion_ = GameObject::HierarchyVersion();
    activeButtons_.clear();
    activeToggles_.clear();
    for (Button* b : buttons_)
        if (!b->destroyed() && b->gameObject().activeInHierarchy()) activeButtons_.push_back(b);
    for (Toggle* t : toggles_)
        if (!t->destroyed() && t->gameObject().activeInHierarchy()) activeToggles_.push_back(t);
}

void UIInput::Process(World& w) {
    const InputState& in = w.rawInput;  // the UI works even while the game's input is suspended
    Component* under = nullptr;
    if (in.pointerDown || in.pointerUp || in.pointerHeld || in.pointer.x != lastPointer_.x ||
        in.pointer.y != lastPointer_.y) {
        under = ControlAt(w, in.pointer);
        under_ = under ? under->weak_from_this() : std::weak_ptr<Component>();
        lastPointer_ = in.pointer;
    } else if (auto u = under_.lock(); u && !u->destroyed()) {
        under = u.get();
    }
    // Comes before the release check, so a press and release reported in the same call still
    // click. A press on nothing clears the earlier one.
    if (in.pointerDown) pressed_ = under ? under->shared_from_this() : nullptr;
    auto pressed = pressed_.lock();
    if (in.pointerUp) {
        if (pressed && pressed.get() == under && !pressed->destroyed()) {
            if (auto* b = dynamic_cast<Button*>(pressed.get())) b->Click();
            else if (auto* t = dynamic_cast<Toggle*>(pressed.get())) t->Click();
        }
        pressed_.reset();
        // The local pointer is cleared as well, or the loop below could still take the button as
        // held.
        pressed.reset();
    }
    const float dt = w.time.unscaledDeltaTime;
    // Every active control eases toward its state; a control out of reach eases back to rest.
    refreshControls(w);
    for (Button* b : activeButtons_) {
        if (b->destroyed()) continue;
        bool held = pressed.get() == b && in.pointerHeld && under == b;
        // Held eases to 1, hovered to -0.35, otherwise to 0. A full unit takes 0.08 s: with dt
        // 0.016 the step is 0.2, five calls from 0 to 1.
        float target = held ? 1.0f : (under == b && !in.pointerHeld ? -0.35f : 0.0f);
        b->pressAmount = Toward(b->pressAmount, target, dt / 0.08f);
    }
    for (Toggle* t : activeToggles_)
        if (!t->destroyed()) t->knob = Toward(t->knob, t->isOn ? 1.0f : 0.0f, dt / 0.15f);
}

}  // namespace engine
