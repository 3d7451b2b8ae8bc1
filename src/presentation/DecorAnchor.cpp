#include "presentation/DecorAnchor.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TargetGroup.h"
#include "presentation/Floater.h"
#include "presentation/ScreenLayout.h"

namespace lamplight {

using engine::UIBox;

namespace {
bool Overlaps(const UIBox& a, const UIBox& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// The part of band left beside the obstacle (left of, right of, under or over it) that
// holds the largest square.
UIBox Without(const UIBox& band, const UIBox& obstacle) {
    if (!Overlaps(band, obstacle)) return band;
    const UIBox parts[] = {{band.x0, band.y0, std::min(band.x1, obstacle.x0), band.y1},
                           {std::max(band.x0, obstacle.x1), band.y0, band.x1, band.y1},
                           {band.x0, band.y0, band.x1, std::min(band.y1, obstacle.y0)},
                           {band.x0, std::max(band.y0, obstacle.y1), band.x1, band.y1}};
    UIBox best{band.x0, band.y0, band.x0, band.y0};
    for (const UIBox& p : parts)
        if (std::min(p.width(), p.height()) > std::min(best.width(), best.height())) best = p;
    return best;
}

// The free band on one side of the board b: inside the bars and the screen, near the board,
// clear of the start title, the swipe hint and the controls the layout keeps clear while
// they show.
UIBox Band(engine::World& w, const ScreenLayout& layout, const std::string& side, float reach, const UIBox& b,
           float gap) {
    UIBox band = layout.barsRect();
    if (side == "left") band.x1 = b.x0 - gap;
    else if (side == "right") band.x0 = b.x1 + gap;
    else if (side == "above") band.y0 = b.y1 + gap;
    else band.y1 = b.y0 - gap;
    // A side band spans the board's height and a little more, a band above or below it the
    // board's width and a little more.
    if (side == "left" || side == "right") {
        const float ext = b.height() * reach;
        band.y0 = std::max(band.y0, b.y0 - ext), band.y1 = std::min(band.y1, b.y1 + ext);
    } else {
        const float ext = b.width() * reach;
        band.x0 = std::max(band.x0, b.x0 - ext), band.x1 = std::min(band.x1, b.x1 + ext);
    }
    band = {std::max(band.x0, 0.0f) + gap, std::max(band.y0, 0.0f) + gap, std::min(band.x1, float(w.screenWidth)) - gap,
            std::min(band.y1, float(w.screenHeight)) - gap};
    for (const UIBox& box : layout.DecorObstacles())
        band = Without(band, {box.x0 - gap, box.y0 - gap, box.x1 + gap, box.y1 + gap});
    return band;
}
}  // namespace

void DecorAnchor::LateUpdate() {
    slot_.reset();
    engine::World& w = world();
    auto* mr = gameObject().FindComponent<engine::MeshRenderer>();
    const float W = float(w.screenWidth), H = float(w.screenHeight);
    engine::Camera* cam = Present(layout) ? layout->ViewCamera() : nullptr;
    auto board = Present(layout) ? layout->BoardDrawnOnScreen() : std::nullopt;
    if (!cam || !board || W <= 0 || H <= 0) {
        if (mr) mr->SetEnabled(false);
        return;
    }
    const UIBox b = *board;
    const float shortSide = std::min(W, H), gap = shortSide * 0.02f;
    UIBox band = Band(w, *layout, side, reach, b, gap);
    // The board's depth and how many pixels a world unit spans there.
    engine::Vec3 origin, forward, dir;
    cam->ScreenPointToRay({W * 0.5f, H * 0.5f}, origin, forward);
    auto box = layout->virtualCamera->follow->BoundingBox();
    const float depth = box ? cam->WorldToScreenPoint(box->center()).z : 0.0f;
    const float pxPerUnit = H / (2 * depth * std::tan(cam->fieldOfView * 0.5f * 3.14159265f / 180.0f));
    auto* floater = gameObject().FindComponent<Floater>();
    const float bobPx = floater ? floater->positionLimit().length() * pxPerUnit : 0;
    // Room for the piece's sphere, its bobbing, and a little for perspective; never so big that
    // the scenery outweighs a small board.
    const float largest = std::min(size * shortSide, boardShare * std::min(b.width(), b.height()));
    auto room = [&](const UIBox& r) { return std::min({largest, r.width() / 1.1f, (r.height() - 2 * bobPx) / 1.1f}); };
    float d = room(band);
    if (d < 0.5f * largest && !otherwise.empty()) {
        // Cramped on its own side: the piece goes to the other side it is given when that
        // side holds it bigger.
        const UIBox alt = Band(w, *layout, otherwise, reach, b, gap);
        if (room(alt) > d) band = alt, d = room(alt);
    }
    if (d < minSize * shortSide || depth <= 0) {
        if (mr) mr->SetEnabled(false);
        return;
    }
    const float half = d * 0.55f;
    const bool wide = band.width() >= band.height();
    const float t = std::clamp(along, 0.0f, 1.0f);
    engine::Vec2 at = band.center();
    if (wide) at.x = band.x0 + half + (band.width() - 2 * half) * t;
    else at.y = band.y0 + half + bobPx + (band.height() - 2 * (half + bobPx)) * t;
    cam->ScreenPointToRay(at, origin, dir);
    const float along_axis = engine::Dot(dir, forward);
    const engine::Vec3 rest = origin + dir * (depth / std::max(along_axis, 1e-3f));
    const float scale = d / pxPerUnit * 0.5f / meshRadius;
    gameObject().SetLocalScale({scale, scale, scale});
    if (floater) {
        const engine::Vec3 bob = gameObject().position() - floater->startingPos;
        floater->startingPos = rest;
        gameObject().SetPosition(rest + bob);
    } else {
        gameObject().SetPosition(rest);
    }
    if (mr) mr->SetEnabled(true);
    slot_ = UIBox{at.x - half, at.y - half - bobPx, at.x + half, at.y + half + bobPx};
}

void DecorAnchor::Tint(engine::Color mainColor, engine::Color ballColor) {
    if (auto mr = gameObject().GetComponent<engine::MeshRenderer>()) {
        engine::Color c = useBallColor ? ballColor : mainColor;
        c.a = alpha;
        mr->material().SetColor(c);
    }
}

void DecorAnchor::Reflect(engine::TypeBuilder<DecorAnchor>& t) {
    t.field("layout", &DecorAnchor::layout)
        .field("side", &DecorAnchor::side)
        .field("along", &DecorAnchor::along)
        .field("size", &DecorAnchor::size)
        .field("minSize", &DecorAnchor::minSize)
        .field("boardShare", &DecorAnchor::boardShare)
        .field("meshRadius", &DecorAnchor::meshRadius)
        .field("alpha", &DecorAnchor::alpha)
        .field("useBallColor", &DecorAnchor::useBallColor)
        .field("reach", &DecorAnchor::reach)
        .field("otherwise", &DecorAnchor::otherwise);
}

}  // namespace lamplight
