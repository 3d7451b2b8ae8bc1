/*
 * Turns anchors, pivots and canvas scale into pixel rectangles, then lays animation over them.
 * CanvasBox gives the outermost rectangle and LayoutRect derives the next one at each UIRect on
 * the way down; LayoutBoxOf does this for a single object, UIWalker for whole trees. Motions
 * change a visit's k and offset but leave its box alone, so layout does not depend on animation.
 */
#include "engine/ui/UILayout.h"

namespace engine {

// With both anchors at 0.5 in a parent 720 wide, pivot 0.5, sizeDelta.x 100 and s 2, the span is
// 0, w is 200 and the child runs from 260 to 460. Anchors 0 and 1 stretch it over the parent, and
// sizeDelta then adds to that width.
UIBox LayoutRect(const UIBox& p, const UIRect& r, float s) {
    float ax0 = p.x0 + p.width() * r.anchorMin.x, ax1 = p.x0 + p.width() * r.anchorMax.x;
    float ay0 = p.y0 + p.height() * r.anchorMin.y, ay1 = p.y0 + p.height() * r.anchorMax.y;
    float w = (ax1 - ax0) + r.sizeDelta.x * s, h = (ay1 - ay0) + r.sizeDelta.y * s;
    // The pivot sits at the same fraction of the anchor span, moved by anchoredPosition.
    float px = ax0 + (ax1 - ax0) * r.pivot.x + r.anchoredPosition.x * s;
    float py = ay0 + (ay1 - ay0) * r.pivot.y + r.anchoredPosition.y * s;
    UIBox b;
    b.x0 = px - w * r.pivot.x;
    b.x1 = b.x0 + w;
    b.y0 = py - h * r.pivot.y;
    b.y1 = b.y0 + h;
    return b;
}

UIBox CanvasBox(const World& w, const Canvas& c) {
    UIBox b{0, 0, float(w.screenWidth), float(w.screenHeight)};
    if (c.inSafeArea) {
        const auto& s = w.safeArea;
        b = {b.x0 + std::max(0.0f, s.left), b.y0 + std::max(0.0f, s.bottom), b.x1 - std::max(0.0f, s.right),
             b.y1 - std::max(0.0f, s.top)};
        // Insets that leave no area fall back to the whole screen, so the box is not inverted by
        // them.
        if (b.x1 <= b.x0 || b.y1 <= b.y0) b = {0, 0, float(w.screenWidth), float(w.screenHeight)};
    }
    return b;
}

std::optional<UIBox> LayoutBoxOf(const World& w, const GameObject& go) {
    // The chain from the outermost enabled canvas down to the object.
    const GameObject* chain[32];
    int n = 0;
    const Canvas* root = nullptr;
    int rootAt = -1;
    for (const GameObject* g = &go; g && n < 32; g = g->parent()) {
        chain[n] = g;
        // Later hits overwrite earlier ones, so the outermost enabled canvas among the first 32
        // levels wins.
        if (auto* c = g->FindComponent<Canvas>(); c && c->enabled()) root = c, rootAt = n;
        ++n;
    }
    if (!root) return std::nullopt;
    const float scale = root->ScaleFactor(w.screenWidth, w.screenHeight);
    UIBox b = CanvasBox(w, *root);
    // Starts below the root, whose own UIRect is ignored just as in UIWalker::visit.
    for (int i = rootAt - 1; i >= 0; --i)
        if (auto* r = chain[i]->FindComponent<UIRect>()) b = LayoutRect(b, *r, scale);
    return b;
}

// False makes visit skip the object together with its children. For input, motions are neither
// advanced nor applied, so taps meet the resting layout.
bool UIWalker::applyMotion(GameObject& go, UIVisit& v, float dt, bool forInput) {
    auto scaleAbout = [&v](Vec2 c, float f) {
        // New mapping: q = (p*k + o - c') * f + c', with c' the mapped centre.
        Vec2 cm = v.map(c);
        // The mapped centre must be taken before k changes. With k 1, offset 0, centre 100 and f
        // 0.5, the offset becomes 50 and the centre still maps to 100.
        v.k *= f;
        v.offset = {(v.offset.x - cm.x) * f + cm.x, (v.offset.y - cm.y) * f + cm.y};
    };
    for (auto& comp : go.components()) {
        if (auto* a = ComponentCast<Animator>(comp.get()); a && a->enabled()) {
            if (forInput) {
                if (MotionHidesInput(*a)) return false;
                continue;
            }
            MotionUI m = AdvanceMotionUI(*a, dt);
            if (m.hidden) return false;
            v.alpha *= m.alpha;
            if (m.scale != 1) scaleAbout(v.box.center(), m.scale);
            if (m.slide != 0) v.offset.x += m.slide * v.box.width() * v.k;
        } else if (auto* b = ComponentCast<Button>(comp.get()); b && b->enabled()) {
            // Pressed shrinks, hovered grows: at pressScale 0.92 an amount of 1 gives 0.92, while
            // -0.5 gives 1.05.
            float f = b->pressAmount >= 0 ? 1 + (b->pressScale - 1) * b->pressAmount : 1 - 0.1f * b->pressAmount;
            if (!forInput && f != 1) scaleAbout(v.box.center(), f);
        }
    }
    return true;
}

}  // namespace engine
