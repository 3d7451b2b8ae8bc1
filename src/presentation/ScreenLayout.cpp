#include "presentation/ScreenLayout.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/World.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Motions.h"
#include "engine/render/TargetGroup.h"
#include "presentation/SidewaysRect.h"

namespace lamplight {

using engine::UIBox;

namespace {
// A control its animator keeps out of sight (the skip button before it slides in).
bool HiddenByMotion(const engine::GameObject& go) {
    auto* anim = go.FindComponent<engine::Animator>();
    return anim && anim->enabled() && engine::MotionHidesInput(*anim);
}

// A bar member that sideways stands beside the board rather than bounding its bar.
bool BesideBoard(const engine::GameObject& go, bool sideways) {
    auto* placed = go.FindComponent<SidewaysRect>();
    return sideways && placed && placed->enabled() && placed->besideBoard;
}

// Of the four parts of `free` left beside `control` (kept `gapPx` away from it), the one
// that shows a board of the given width-to-height ratio largest; of two alike, the first
// (sideways the start title takes the left, so the board keeps to the right as it goes).
// Below a control the part may reach `reachPx` up under it: the framing's top holds room
// for figures taller than any the board shows.
UIBox LargestPartBeside(const UIBox& free, const UIBox& control, float gapPx, float reachPx, float aspect) {
    const UIBox parts[] = {
        {free.x0, control.y1 + gapPx, free.x1, free.y1},                               // above
        {free.x0, free.y0, free.x1, std::min(free.y1, control.y0 - gapPx + reachPx)},  // below
        {control.x1 + gapPx, free.y0, free.x1, free.y1},                               // right
        {free.x0, free.y0, control.x0 - gapPx, free.y1},                               // left
    };
    UIBox best = free;
    float bestHeight = -1;
    for (const UIBox& p : parts) {
        if (p.width() <= 0 || p.height() <= 0) continue;
        const float h = std::min(p.height(), p.width() / aspect);  // the board's height there
        if (h > bestHeight + 1) best = p, bestHeight = h;
    }
    return best;
}
}  // namespace

engine::Camera* ScreenLayout::ViewCamera() const {
    engine::World& w = const_cast<engine::World&>(world());
    return virtualCamera && Present(virtualCamera->camera) ? virtualCamera->camera.get() : w.mainCamera();
}

std::optional<UIBox> ScreenLayout::BoardOnScreen() const {
    return BoxOnScreen({}, {}, virtualCamera ? virtualCamera->raise : 0);
}

std::optional<UIBox> ScreenLayout::BoardDrawnOnScreen() const {
    return BoxOnScreen(drawnInsetMin, drawnInsetMax, virtualCamera ? virtualCamera->raise : 0);
}

std::optional<UIBox> ScreenLayout::BoxOnScreen(engine::Vec3 insetMin, engine::Vec3 insetMax, float raise) const {
    engine::Camera* cam = ViewCamera();
    if (!Present(cam) || !virtualCamera || !Present(virtualCamera->follow)) return std::nullopt;
    auto box = virtualCamera->follow->BoundingBox();
    if (!box) return std::nullopt;
    const engine::ScreenProjection view = cam->Projection();
    const std::array<float, kProjectedKey> key{
        view.eye.x,  view.eye.y, view.eye.z,  view.toView.x, view.toView.y, view.toView.z, view.toView.w, view.tanHalf,
        view.aspect, view.width, view.height, box->min.x,    box->min.y,    box->min.z,    box->max.x,    box->max.y,
        box->max.z,  insetMin.x, insetMin.y,  insetMin.z,    insetMax.x,    insetMax.y,    insetMax.z,    raise};
    for (const ProjectedBox& e : projected_)
        if (e.used && engine::SameBits(e.key, key)) return e.box;
    const engine::Vec3 lo = box->min + insetMin, hi = box->max - insetMax;
    UIBox r{1e30f, 1e30f, -1e30f, -1e30f};
    for (int i = 0; i < 8; ++i) {
        engine::Vec3 p{(i & 1) ? std::max(hi.x, lo.x) : lo.x, (i & 2) ? std::max(hi.y, lo.y) + raise : lo.y,
                       (i & 4) ? std::max(hi.z, lo.z) : lo.z};
        engine::Vec3 s = view.Project(p);
        r = {std::min(r.x0, s.x), std::min(r.y0, s.y), std::max(r.x1, s.x), std::max(r.y1, s.y)};
    }
    projected_[nextProjected_] = {true, key, r};
    nextProjected_ = (nextProjected_ + 1) % projected_.size();
    return r;
}

const std::vector<UIBox>& ScreenLayout::DecorObstacles() const {
    engine::World& w = world();
    if (obstaclesFrame_ == w.time.frameCount) return obstacles_;
    obstaclesFrame_ = w.time.frameCount;
    obstacles_.clear();
    auto shown = [&](const engine::Ref<engine::UIRect>& r) -> std::optional<UIBox> {
        if (!r || !r->gameObject().activeInHierarchy()) return std::nullopt;
        return engine::LayoutBoxOf(w, r->gameObject());
    };
    if (auto box = shown(title)) obstacles_.push_back(*box);
    for (const auto& r : keepClear)
        if (auto box = shown(r)) obstacles_.push_back(*box);
    // Sideways, bar members may stand in columns beside the board, inside the bars' rectangle.
    if (w.sideways())
        for (const auto* bar : {&topBar, &bottomBar})
            for (const auto& r : *bar) {
                auto* placed = r ? r->gameObject().FindComponent<SidewaysRect>() : nullptr;
                if (!placed || !placed->enabled() || !placed->besideBoard) continue;
                if (auto box = shown(r)) obstacles_.push_back(*box);
            }
    if (auto box = shown(hint)) {
        // The hint's label hangs below its rectangle, and may be wider than it.
        const float drop = hint->sizeDelta.y > 0 ? hintLabelDrop * box->height() / hint->sizeDelta.y : 0;
        UIBox all{box->x0, box->y0 - drop, box->x1, box->y1};
        hintParts_.clear();
        hint->gameObject().GetComponentsInChildren(hintParts_);
        for (const auto& part : hintParts_)
            if (auto p = shown(part))
                all = {std::min(all.x0, p->x0), std::min(all.y0, p->y0), std::max(all.x1, p->x1),
                       std::max(all.y1, p->y1)};
        obstacles_.push_back(all);
    }
    return obstacles_;
}

void ScreenLayout::LateUpdate() {
    engine::World& w = world();
    obstaclesFrame_ = -1;  // the boxes may move now; decor placed after this gathers them again
    const float W = float(w.screenWidth), H = float(w.screenHeight);
    if (W <= 0 || H <= 0) return;
    const auto& safe = w.safeArea;
    UIBox free{std::max(0.0f, safe.left), std::max(0.0f, safe.bottom), W - std::max(0.0f, safe.right),
               H - std::max(0.0f, safe.top)};
    float scale = 1;
    const bool sideways = w.sideways();
    // Sideways, bar members placed in a column beside the board bound no bar: the board
    // keeps clear of them as of the play buttons, after those.
    for (auto* bar : {&topBar, &bottomBar})
        for (auto& r : *bar) {
            if (!r || !r->gameObject().activeInHierarchy() || BesideBoard(r->gameObject(), sideways)) continue;
            if (bar == &bottomBar && HiddenByMotion(r->gameObject())) continue;
            if (auto b = engine::LayoutBoxOf(w, r->gameObject())) {
                if (bar == &topBar) free.y1 = std::min(free.y1, b->y0);
                else free.y0 = std::max(free.y0, b->y1);
            }
        }
    if (title) {
        // The scale of the title's outermost canvas. Not read back from the title's box: the
        // title is placed by the board below, and a box's height taken at a new place differs
        // in its last bits, which would move the board and the title again every frame.
        const engine::Canvas* root = nullptr;
        for (const engine::GameObject* g = &title->gameObject(); g; g = g->parent())
            if (auto* c = g->FindComponent<engine::Canvas>(); c && c->enabled()) root = c;
        if (root) scale = root->ScaleFactor(w.screenWidth, w.screenHeight);
    }
    const float gapPx = gap * scale;
    const bool hintShows = hint && hint->gameObject().activeInHierarchy();
    const float hintH = hint ? (hint->sizeDelta.y + hintLabelDrop) * scale : 0;
    auto canvasBox =
        title && title->gameObject().parent() ? engine::LayoutBoxOf(w, *title->gameObject().parent()) : std::nullopt;
    if (hint && !hintHome_) hintHome_ = hint->anchoredPosition;
    if (hint && !sideways) hint->anchoredPosition = *hintHome_;
    if (hintShows && !sideways && canvasBox) {
        // Upright the hint keeps its place at the bottom; the board stays above it.
        if (auto b = engine::LayoutBoxOf(w, hint->gameObject())) free.y0 = std::max(free.y0, b->y1);
    }
    const UIBox bars = free;
    bars_ = bars;
    const bool titleShows = startScreen && startScreen->activeInHierarchy();
    // Upright, the title takes a band above the board; sideways, a column to its left.
    const float titleW = title ? title->sizeDelta.x * scale : 0, titleH = title ? title->sizeDelta.y * scale : 0;
    if (title) {
        if (auto* anim = title->gameObject().FindComponent<engine::Animator>()) anim->SetBool("State", titleShows);
        if (titleShows) (sideways ? free.x0 : free.y1) += sideways ? titleW + gapPx : -(titleH + gapPx);
    }
    // Sideways, the hint goes under the title when the column is tall enough, else beside it.
    const float stack = titleH + hintH + gapPx;
    const bool hintBeside = sideways && hintShows && stack > bars.height();
    const float hintW = hint ? hintWidth * scale : 0;
    if (hintBeside) free.x0 += hintW + gapPx;
    // Sideways, once the title has gone, the play buttons stand in a column at the left where
    // the hint was: the hint moves right of that column, level with its middle, and the board
    // keeps to the right of it, as it kept to the right of the title.
    if (sideways && hintShows && !titleShows && canvasBox && scale > 0) {
        std::optional<UIBox> column;
        for (auto& r : keepClear) {
            if (!r || !r->gameObject().activeInHierarchy() || HiddenByMotion(r->gameObject())) continue;
            auto b = engine::LayoutBoxOf(w, r->gameObject());
            if (!b || b->center().x >= W * 0.5f) continue;
            column = column ? UIBox{std::min(column->x0, b->x0), std::min(column->y0, b->y0),
                                    std::max(column->x1, b->x1), std::max(column->y1, b->y1)}
                            : *b;
        }
        if (column) {
            const UIBox canvas = *canvasBox;
            // The rectangle and the label that hangs below it, centred on the column.
            const float hx = column->x1 + gapPx + hintW * 0.5f, hy = column->center().y + hintLabelDrop * scale * 0.5f;
            hint->anchorMin = hint->anchorMax = {0.5f, 0};
            hint->anchoredPosition = {(hx - canvas.center().x) / scale, (hy - canvas.y0) / scale};
            free.x0 = std::max(free.x0, hx + hintW * 0.5f);
        }
    }
    // The play buttons sit inside the bars: once the board as drawn reaches one of them, it
    // keeps to the largest part of the free rectangle beside them (under the row upright,
    // beside it sideways) for as long as the same board shows on the same screen. Boards
    // that never reach the row keep the whole free rectangle.
    const float clearPx = keepClearGap * scale;
    std::array<float, 9> key{W, H, titleShows ? 1.0f : 0.0f};
    if (virtualCamera && Present(virtualCamera->follow))
        if (auto box = virtualCamera->follow->BoundingBox())
            key = {W,          H,         titleShows ? 1.0f : 0.0f, box->min.x, box->min.y, box->min.z, box->max.x,
                   box->max.y, box->max.z};
    if (key != layoutKey_) layoutKey_ = key, inTheWay_ = false;
    std::vector<UIBox> controls;
    auto keepClearOf = [&](const engine::Ref<engine::UIRect>& r) {
        if (!r || !r->gameObject().activeInHierarchy() || HiddenByMotion(r->gameObject())) return;
        auto b = engine::LayoutBoxOf(w, r->gameObject());
        if (!b || b->x1 <= free.x0 || b->x0 >= free.x1 || b->y1 <= free.y0 || b->y0 >= free.y1) return;
        controls.push_back(*b);
    };
    for (auto& r : keepClear) keepClearOf(r);
    for (auto* bar : {&topBar, &bottomBar})
        for (auto& r : *bar)
            if (r && BesideBoard(r->gameObject(), sideways)) keepClearOf(r);
    const std::optional<UIBox> shown = BoardOnScreen();
    // How far the framing's top lies above the tallest figure as drawn now.
    const std::optional<UIBox> figures = BoxOnScreen(drawnInsetMin, drawnInsetMax, figureHeight);
    const float reachPx = shown && figures ? std::max(0.0f, shown->y1 - figures->y1) : 0.0f;
    const float aspect = shown && shown->height() > 1 && shown->width() > 1 ? shown->width() / shown->height() : 1.0f;
    for (const UIBox& b : controls)
        if (figures && figures->x0 < b.x1 + clearPx && b.x0 - clearPx < figures->x1 && figures->y0 < b.y1 + clearPx &&
            b.y0 - clearPx < figures->y1)
            inTheWay_ = true;
    if (inTheWay_)
        for (const UIBox& b : controls)
            if (b.x1 > free.x0 && b.x0 < free.x1 && b.y1 > free.y0 && b.y0 < free.y1)
                free = LargestPartBeside(free, b, clearPx, reachPx, aspect);
    free = {free.x0 + gapPx, free.y0 + gapPx, free.x1 - gapPx, free.y1 - gapPx};
    if (free.x1 - free.x0 < W * 0.2f || free.y1 - free.y0 < H * 0.2f) free = {0, 0, W, H};  // no room: the screen
    // The room beside the play buttons is measured on the board as the camera shows it; while
    // the camera settles that moves by fractions of a pixel, which would keep a resting board moving.
    if (std::fabs(free.x0 - free_.x0) < 1 && std::fabs(free.y0 - free_.y0) < 1 && std::fabs(free.x1 - free_.x1) < 1 &&
        std::fabs(free.y1 - free_.y1) < 1)
        free = free_;
    free_ = free;
    if (virtualCamera) {
        virtualCamera->viewMin = {free.x0 / W, free.y0 / H};
        virtualCamera->viewMax = {free.x1 / W, free.y1 / H};
    }
    // The title next to the board as it is on screen, inside the bars.
    if (title && title->gameObject().activeInHierarchy()) {
        auto board = BoardOnScreen();
        if (canvasBox && board && scale > 0) {
            const UIBox canvas = *canvasBox;  // a plain copy: GCC 12 misreads the optional as unset
            float x = canvas.center().x, bottom;
            if (sideways) {
                x = std::max(
                    bars.x0 + gapPx + titleW * 0.5f,
                    std::min(board->x0 - gapPx - (hintBeside ? hintW + gapPx : 0) - titleW * 0.5f, canvas.center().x));
                // The title and, under it, the swipe hint share the column, centred in it.
                const float column = hintShows && !hintBeside ? stack : titleH;
                bottom = std::min(std::max(bars.y0, (bars.y0 + bars.y1) * 0.5f - column * 0.5f) + column - titleH,
                                  bars.y1 - titleH);
                if (hintShows && titleShows) {
                    float hx = hintBeside ? x + titleW * 0.5f + gapPx + hintW * 0.5f : x;
                    float hy = hintBeside ? bottom + titleH * 0.5f : bottom - gapPx - hint->sizeDelta.y * scale * 0.5f;
                    hint->anchorMin = hint->anchorMax = {0.5f, 0};
                    hint->anchoredPosition = {(hx - canvas.center().x) / scale, (hy - canvas.y0) / scale};
                }
            } else {
                bottom = std::min(board->y1 + gapPx, bars.y1 - gapPx - titleH);
            }
            title->anchorMin = title->anchorMax = {0.5f, 0};
            title->pivot = {0.5f, 0};
            title->anchoredPosition = {(x - canvas.center().x) / scale, (bottom - canvas.y0) / scale};
        }
    }
}

void ScreenLayout::Reflect(engine::TypeBuilder<ScreenLayout>& t) {
    t.field("virtualCamera", &ScreenLayout::virtualCamera)
        .field("topBar", &ScreenLayout::topBar)
        .field("bottomBar", &ScreenLayout::bottomBar)
        .field("keepClear", &ScreenLayout::keepClear)
        .field("startScreen", &ScreenLayout::startScreen)
        .field("title", &ScreenLayout::title)
        .field("hint", &ScreenLayout::hint)
        .field("hintLabelDrop", &ScreenLayout::hintLabelDrop)
        .field("hintWidth", &ScreenLayout::hintWidth)
        .field("gap", &ScreenLayout::gap)
        .field("keepClearGap", &ScreenLayout::keepClearGap)
        .field("figureHeight", &ScreenLayout::figureHeight)
        .field("drawnInsetMin", &ScreenLayout::drawnInsetMin)
        .field("drawnInsetMax", &ScreenLayout::drawnInsetMax);
}

}  // namespace lamplight
