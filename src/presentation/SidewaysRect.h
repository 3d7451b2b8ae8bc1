#pragma once
// Where a control goes on a screen wide enough for the sideways layouts (World::Sideways):
// its rectangle's anchors, pivot, position and size. Otherwise it keeps the place the scene
// gave it, taken when the component first runs, so turning the screen back restores it
// exactly. It places its rectangle when enabled and in each Update, before the layout reads
// the controls in LateUpdate.
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace lamplight {

class SidewaysRect : public engine::Component {
public:
    engine::Vec2 anchorMin{0, 1}, anchorMax{0, 1};
    engine::Vec2 pivot{0.5f, 0.5f};
    engine::Vec2 anchoredPosition{0, 0};  // canvas units, from the anchor point
    engine::Vec2 sizeDelta{148, 92};
    // Sideways a member of the layout's top or bottom bar stands beside the board instead:
    // the board keeps clear of it like a play button rather than staying above or below it.
    bool besideBoard = false;

    void OnEnable() override { Place(); }
    void Update() override { Place(); }
    // Puts the rectangle in its sideways or its upright place for the current screen.
    void Place();

    static void Reflect(engine::TypeBuilder<SidewaysRect>& t);

private:
    struct Placement {
        engine::Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    };
    bool haveUpright_ = false;
    Placement upright_{};
};

}  // namespace lamplight
