/*
 * Rebuilds the camera's framing for a level: Setup drops the old points, empties the target group
 * found in Awake, then creates and adds new ones.
 */
#include "presentation/GroupCameraController.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "rules/BoardRules.h"

namespace lamplight {

void GroupCameraController::Awake() { groupmachine = GetComponent<engine::TargetGroup>(); }

void GroupCameraController::Setup(const LevelData& levelData) {
    for (auto& point : lookAtObjects) engine::Destroy(point);

    // Without a layout both sizes are 0, and four points are still made around cx.
    const int w = levelData.levelLayout ? levelData.levelLayout->width() : 0;
    const int h = levelData.levelLayout ? levelData.levelLayout->height() : 0;
    const float cx = BoardOffsetX(w);
    const float fw = float(w), fh = float(h);

    if (groupmachine) groupmachine->ClearMembers();
    else
        engine::Log::Warning("GroupCameraController: no TargetGroup on " + gameObject().name +
                             ", the camera will not follow the board");
    lookAtObjects.clear();

    // The point at low x and z 0 lies one unit further out: a 5 by 7 board gives x from cx - 1 to
    // cx + 5, z from 0 to 7.
    const engine::Vec3 corners[] = {{cx + fw, 0, 0}, {cx + fw, 0, fh}, {cx - 1, 0, 0}, {cx, 0, fh}};
    for (const auto& p : corners) {
        auto point = world().CreateObject("FramingPoint");
        point->SetPosition(p);
        if (groupmachine) groupmachine->AddMember(point, 1, 0);
        lookAtObjects.push_back(point);
    }
}

void GroupCameraController::Reflect(engine::TypeBuilder<GroupCameraController>&) {}

}  // namespace lamplight
