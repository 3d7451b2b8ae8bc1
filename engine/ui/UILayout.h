#pragma once
// Where user-interface objects are on screen: canvases fill the screen and scale with it;
// each UIRect places its object inside the parent's rectangle. Shared by the UI drawing
// and the UI input so that what is drawn is what can be tapped.
#include <algorithm>
#include <optional>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Animator.h"
#include "engine/render/Motions.h"
#include "engine/ui/Widgets.h"

namespace engine {

// A rectangle in pixels, origin bottom left.
struct UIBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    Vec2 center() const { return {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f}; }
    bool contains(Vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

// The child's rectangle inside its parent's; `scale` is the canvas scale factor.
UIBox LayoutRect(const UIBox& parent, const UIRect& r, float scale);
// The rectangle a root canvas lays its children out in: the screen, or its safe area.
UIBox CanvasBox(const World& w, const Canvas& c);
// The layout rectangle of a UI object (before animated motions), from its root canvas down;
// nothing when it is not under a canvas.
std::optional<UIBox> LayoutBoxOf(const World& w, const GameObject& go);

// One visited UI object: its layout box, and the screen mapping p * k + offset and the
// opacity inherited from animated ancestors (windows, pressed buttons).
struct UIVisit {
    GameObject* go = nullptr;
    UIBox box;  // layout rectangle, before the mapping
    float k = 1;
    Vec2 offset{};
    float alpha = 1;
    float scale = 1;  // canvas scale factor
    Vec2 map(Vec2 p) const { return {p.x * k + offset.x, p.y * k + offset.y}; }
    UIBox screenBox() const {
        Vec2 a = map({box.x0, box.y0}), b = map({box.x1, box.y1});
        return {a.x, a.y, b.x, b.y};
    }
};

class UIWalker {
public:
    // Calls fn(const UIVisit&) for each active object of every canvas, canvases in sorting
    // order (then creation order), parents before children. With forInput, objects whose
    // controller hides them from input are skipped; otherwise motions advance by dt.
    template <class F>
    void Walk(World& w, float dt, bool forInput, F&& fn) {
        collectCanvases(w);
        // Insertion sort: stable and allocation-free for the handful of canvases.
        for (size_t i = 1; i < canvases_.size(); ++i)
            for (size_t j = i; j > 0 && canvases_[j - 1]->sortingOrder > canvases_[j]->sortingOrder; --j)
                std::swap(canvases_[j - 1], canvases_[j]);
        for (const Canvas* c : canvases_) {
            UIVisit v;
            v.go = &c->gameObject();
            v.scale = c->ScaleFactor(w.screenWidth, w.screenHeight);
            v.box = CanvasBox(w, *c);
            visit(*v.go, v, dt, forInput, fn, true);
        }
    }

private:
    // The enabled canvases on active objects, outermost only: a canvas inside another is
    // laid out as part of the outer one. Found from the world's component list, so the
    // board's objects are not visited.
    void collectCanvases(World& w) {
        canvases_.clear();
        w.ForEachObjectOfType<Canvas>([this](Canvas& c) {
            if (!c.enabled()) return;
            for (GameObject* g = c.gameObject().parent(); g; g = g->parent())
                if (auto* outer = g->FindComponent<Canvas>(); outer && outer->enabled()) return;
            canvases_.push_back(&c);
        });
    }

    // Applies the object's animated motion to the visit; false when it is hidden.
    static bool applyMotion(GameObject& go, UIVisit& v, float dt, bool forInput);

    template <class F>
    void visit(GameObject& go, UIVisit v, float dt, bool forInput, F& fn, bool isRoot) {
        if (!go.activeSelf()) return;
        if (!isRoot)
            if (auto* r = go.FindComponent<UIRect>()) v.box = LayoutRect(v.box, *r, v.scale);
        v.go = &go;
        if (!applyMotion(go, v, dt, forInput)) return;
        fn(static_cast<const UIVisit&>(v));
        for (auto& ch : go.children()) visit(*ch, v, dt, forInput, fn, false);
    }

    std::vector<const Canvas*> canvases_;
};

}  // namespace engine
