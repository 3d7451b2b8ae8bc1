#pragma once
// Keeps the board and the interface apart: each frame it works out the screen rectangle
// the top bar, the bottom bar (banner, skip button) and the play buttons leave free inside
// the safe area, has the virtual camera frame the board in it, and sets the start title
// just above the board's top edge on screen (sideways: beside the board, the swipe hint
// under it). While the start screen shows, the free rectangle also leaves room for the
// title; the title fades out with the first press.
#include <array>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/UILayout.h"

namespace lamplight {

class ScreenLayout : public engine::Component {
public:
    engine::Ref<engine::VirtualCamera> virtualCamera;
    std::vector<engine::Ref<engine::UIRect>> topBar;     // the board stays under these
    std::vector<engine::Ref<engine::UIRect>> bottomBar;  // and over these (when shown)
    // Controls inside the bars (the play buttons) that the board and decor keep clear of
    // while they show: the board is framed in the largest part of the free rectangle beside them,
    // taking them in their order. Sideways, bar members a SidewaysRect stands beside the board
    // are kept clear of after these; listed here too, decor keeps clear of them as well.
    std::vector<engine::Ref<engine::UIRect>> keepClear;
    float keepClearGap = 0;  // canvas units kept between the board and those controls
    // World units the tallest figure (bulb, obstacle) stands above the tiles: below the
    // play buttons the framing's raise may reach under them as far as it is taller than this.
    float figureHeight = 0;
    engine::Ref<engine::GameObject> startScreen;
    engine::Ref<engine::UIRect> title;  // anchored to the canvas's bottom edge, pivot at its bottom
    // The swipe hint (anchored to the bottom edge, pivot at its middle) and how far its label
    // hangs below its rectangle: under the board upright, under the title sideways.
    engine::Ref<engine::UIRect> hint;
    float hintLabelDrop = 66;
    float hintWidth = 160;  // canvas units the hint and its label take across
    float gap = 24;         // canvas units kept clear between the board and the bars
    // World units from the framed box in to the board as drawn, at the box's low corner
    // (x, y, z) and at its high one; a negative inset reaches out past the box (the near
    // row of tiles lies half a tile beyond the framing points). The camera's raise is kept.
    engine::Vec3 drawnInsetMin{0, 0, 0};
    engine::Vec3 drawnInsetMax{0, 0, 0};

    void LateUpdate() override;
    // The board's rectangle on screen (pixels, origin bottom left) as the camera now shows it,
    // its figures included (the camera's raise).
    std::optional<engine::UIBox> BoardOnScreen() const;
    // The board as drawn on screen: the framed box less the drawn insets, figures included.
    // Decor keeps clear of this rather than of the framing.
    std::optional<engine::UIBox> BoardDrawnOnScreen() const;
    // The rectangle the bars leave free (pixels), title room included while it shows.
    engine::UIBox freeRect() const { return free_; }
    // The rectangle the top and bottom bars leave inside the safe area (pixels), before
    // the title's room and the gaps.
    engine::UIBox barsRect() const { return bars_; }
    // The screen boxes decor keeps clear of, in the order it cuts them away: the start title,
    // the kept-clear controls, sideways the bar members beside the board, and the swipe hint
    // with its label. Gathered once a frame (after the layout has run) for every piece.
    const std::vector<engine::UIBox>& DecorObstacles() const;
    // The camera the board is shown through.
    engine::Camera* ViewCamera() const;

    static void Reflect(engine::TypeBuilder<ScreenLayout>& t);

private:
    mutable long obstaclesFrame_ = -1;
    mutable std::vector<engine::UIBox> obstacles_;
    mutable std::vector<engine::Ref<engine::UIRect>> hintParts_;  // reused, so nothing allocates
    // The framed box, moved in by insetMin at its low corner and insetMax at its high one
    // and its top raised by `raise`, as the camera now shows it.
    std::optional<engine::UIBox> BoxOnScreen(engine::Vec3 insetMin, engine::Vec3 insetMax, float raise) const;
    // The last boxes projected, by everything their projection reads (the camera's world pose
    // and lens, the screen, the framed box, the insets and the raise): the layout and every
    // decor piece ask for the same few boxes each frame. An entry is used only when all of it
    // matches bit for bit, so a moved camera, camera parent or member is projected afresh.
    static constexpr size_t kProjectedKey = 24;
    struct ProjectedBox {
        bool used = false;
        std::array<float, kProjectedKey> key{};
        engine::UIBox box;
    };
    mutable std::array<ProjectedBox, 4> projected_{};
    mutable size_t nextProjected_ = 0;

    engine::UIBox free_;
    // Whether the board has reached the play buttons, kept while the screen, the title and
    // the board stay as they were when it was set (layoutKey_).
    bool inTheWay_ = false;
    std::array<float, 9> layoutKey_{};
    engine::UIBox bars_;
    std::optional<engine::Vec2> hintHome_;  // the hint's place from the scene (upright)
};

}  // namespace lamplight
