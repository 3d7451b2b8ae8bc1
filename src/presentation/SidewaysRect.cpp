/*
 * Switches a control's rectangle between the sideways placement held in the fields and an upright
 * one saved from the rectangle itself.
 */
#include "presentation/SidewaysRect.h"

#include "engine/core/World.h"
#include "engine/ui/Widgets.h"

namespace lamplight {

void SidewaysRect::Place() {
    auto* rect = gameObject().FindComponent<engine::UIRect>();
    if (!rect) return;
    // Saved before the first write below; taken any later, it could record the sideways values as
    // the upright place.
    if (!haveUpright_) {
        upright_ = {rect->anchorMin, rect->anchorMax, rect->pivot, rect->anchoredPosition, rect->sizeDelta};
        haveUpright_ = true;
    }
    const engine::World& w = world();
    const Placement& p = w.sideways() ? Placement{anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta} : upright_;
    // All five values are written on every call, so a change made to them elsewhere lasts only
    // until the next Update.
    rect->anchorMin = p.anchorMin;
    rect->anchorMax = p.anchorMax;
    rect->pivot = p.pivot;
    rect->anchoredPosition = p.anchoredPosition;
    rect->sizeDelta = p.sizeDelta;
}

void SidewaysRect::Reflect(engine::TypeBuilder<SidewaysRect>& t) {
    t.field("anchorMin", &SidewaysRect::anchorMin)
        .field("anchorMax", &SidewaysRect::anchorMax)
        .field("pivot", &SidewaysRect::pivot)
        .field("anchoredPosition", &SidewaysRect::anchoredPosition)
        .field("sizeDelta", &SidewaysRect::sizeDelta)
        .field("besideBoard", &SidewaysRect::besideBoard);
}

}  // namespace lamplight
