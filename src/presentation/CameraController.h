#pragma once
// A follow-and-zoom camera: moves its object toward the centre of `targets` and widens the
// camera's field of view with their spread. Idle while `targets` is empty.
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/render/Camera.h"
#include "rules/LevelData.h"

namespace lamplight {

class CameraController : public engine::Component {
public:
    std::vector<engine::Vec3> targets;
    engine::Vec3 offset{};
    float smoothTime = 0.5f;  // not read: the follow always smooths over 0.5 s
    float minZoom = 40;       // widest field of view, reached at a spread of zoomLimiter
    float maxZoom = 10;       // narrowest field of view, for a zero spread
    float zoomLimiter = 50;
    float screenWidthModifier = 1;
    float screenHeightModifier = 1;
    engine::Vec3 velocity{};

    void Start() override;
    void Update() override;
    // Replaces `targets` by four points derived from the level's grid.
    void SetupCamera(const LevelData& levelData);

    static void Reflect(engine::TypeBuilder<CameraController>& t);

private:
    void Move();
    void Zoom();
    engine::Vec3 GetCenterPoint() const;
    engine::Vec2 GetGreatestDistance() const;

    engine::Ref<engine::Camera> cam;
};

}  // namespace lamplight
