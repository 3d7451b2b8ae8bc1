#pragma once
// Places one decor piece on screen beside the board: every frame it takes the band between
// the board as drawn (ScreenLayout::BoardDrawnOnScreen) and the bars on its `side`, keeps
// clear of the start title, the swipe hint and the layout's keepClear controls, and puts
// the piece at `along` through the band, sized to `size` of the screen's short side
// (smaller when the band is narrow, hidden below `minSize`). The piece sits at the board's depth, so it turns and bobs like scenery; its
// bobbing motion (a `Floater`) keeps running around the new rest position.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/UILayout.h"

namespace lamplight {

class ScreenLayout;

class DecorAnchor : public engine::Component {
public:
    engine::Ref<ScreenLayout> layout;
    std::string side = "left";  // "left", "right", "above" or "below" the board
    std::string otherwise;      // the side it takes when its own has no room ("" to hide)
    float along = 0.5f;         // where in the band, 0 at its left or bottom end
    float size = 0.12f;         // wanted diameter, share of the screen's short side
    float minSize = 0.04f;      // below this share the piece is hidden
    float boardShare = 0.6f;    // largest diameter, share of the board's shorter side as drawn
    float meshRadius = 0.87f;   // the mesh's bounding radius at scale 1 (a unit cube's)
    float alpha = 0.45f;        // opacity of the palette tint
    bool useBallColor = false;  // tint with the palette's ball colour instead of its main colour
    float reach = 0.5f;         // how far past the board's ends the band runs, share of its length

    void LateUpdate() override;
    // Tints the piece with one of the palette's colours at `alpha`.
    void Tint(engine::Color mainColor, engine::Color ballColor);
    // The screen rectangle (pixels) the piece was given last frame, if it shows.
    std::optional<engine::UIBox> slot() const { return slot_; }

    static void Reflect(engine::TypeBuilder<DecorAnchor>& t);

private:
    std::optional<engine::UIBox> slot_;
};

}  // namespace lamplight
