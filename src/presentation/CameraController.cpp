/*
 * Each frame eases the object toward the centre of the box around the targets plus offset, and the
 * field of view toward a value set by the box's size. SetupCamera supplies the targets from the
 * level's grid. The easing state lives in velocity and in the camera's current field of view, so
 * both carry over when the targets change.
 */
#include "presentation/CameraController.h"

#include "engine/core/World.h"
#include "engine/render/TargetGroup.h"
#include "engine/render/VirtualCamera.h"

namespace lamplight {

namespace {
constexpr float kFollowSmoothTime = 0.5f;

// Needs at least one point, which Update's empty check ensures. The box starts at the first point,
// since starting at the origin would stretch it there.
engine::Bounds BoxOf(const std::vector<engine::Vec3>& points) {
    engine::Bounds box(points.front());
    for (auto& p : points) box.Encapsulate(p);
    return box;
}
}  // namespace

void CameraController::Start() { cam = GetComponent<engine::Camera>(); }

void CameraController::Update() {
    if (targets.empty()) return;
    Move();
    Zoom();
}

void CameraController::Move() {
    engine::Vec3 goal = GetCenterPoint() + offset;
    auto& go = gameObject();
    if (world().reduceMotion) {  // a cut instead of an ease
        go.SetPosition(goal);
        // Cleared so that easing, if it resumes, starts from rest.
        velocity = {};
        return;
    }
    go.SetPosition(engine::SmoothDamp(go.position(), goal, velocity, kFollowSmoothTime, world().time.deltaTime));
}

void CameraController::Zoom() {
    if (!cam) return;
    engine::Vec2 d = GetGreatestDistance();
    // With default settings a spread of (5, 16) gives (0.5 + 1.6) / 50 = 0.042, so the goal is 10
    // + 30 * 0.042 = 11.26 degrees.
    float s = (d.x * (screenWidthModifier / 10) + d.y * (screenHeightModifier / 10)) / zoomLimiter;
    float goal = maxZoom + (minZoom - maxZoom) * engine::Clamp01(s);
    // Closes a deltaTime share of the gap per frame; the clamp stops a frame longer than a second
    // from overshooting.
    cam->fieldOfView +=
        (goal - cam->fieldOfView) * (world().reduceMotion ? 1.0f : engine::Clamp01(world().time.deltaTime));
}

engine::Vec3 CameraController::GetCenterPoint() const {
    if (targets.size() == 1) return targets.front();
    return BoxOf(targets).center();
}

engine::Vec2 CameraController::GetGreatestDistance() const {
    // Depth is left out: only the spread in x and y affects the zoom.
    engine::Vec3 size = BoxOf(targets).size();
    return {size.x, size.y};
}

void CameraController::SetupCamera(const LevelData& levelData) {
    const int w = levelData.levelLayout ? levelData.levelLayout->width() : 0;
    const int h = levelData.levelLayout ? levelData.levelLayout->height() : 0;
    // Chosen by the width alone but used for y and z as well. The integer divisions below truncate
    // toward zero: for w = 6 and h = 8, -7 / 2 is -3, so x runs from -2.5 to 2.5, y from -8.5 to
    // 7.5 and z from -8.5 to 10.5.
    const float a = w % 2 != 0 ? 1.0f : 0.5f;
    const float fh = float(h);
    targets = {
        {a + float((-w - 1) / 2), 0, 0},
        {a + float((w - 1) / 2), 0, 0},
        {0, a - fh - 1, a - fh - 1},
        {0, a + fh - 1, a + fh - 1 + float((h - 1) / 2)},
    };
}

void CameraController::Reflect(engine::TypeBuilder<CameraController>& t) {
    t.field("targets", &CameraController::targets)
        .field("offset", &CameraController::offset)
        .field("smoothTime", &CameraController::smoothTime)
        .field("minZoom", &CameraController::minZoom)
        .field("maxZoom", &CameraController::maxZoom)
        .field("zoomLimiter", &CameraController::zoomLimiter)
        .field("screenWidthModifier", &CameraController::screenWidthModifier)
        .field("screenHeightModifier", &CameraController::screenHeightModifier)
        .field("velocity", &CameraController::velocity);
}

}  // namespace lamplight
