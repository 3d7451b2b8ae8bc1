#pragma once
// Frames each new board: four empty framing points around it become the members of the
// target group on this object, which the scene's virtual camera keeps in view.
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/render/TargetGroup.h"
#include "rules/LevelData.h"

namespace lamplight {

class GroupCameraController : public engine::Component {
public:
    void Awake() override;
    // Replaces the previous board's framing points (destroyed at the end of this frame).
    void Setup(const LevelData& levelData);

    // The current framing points, in creation order (for the runner and tests).
    const std::vector<engine::Ref<engine::GameObject>>& framingPoints() const { return lookAtObjects; }
    static void Reflect(engine::TypeBuilder<GroupCameraController>& t);

private:
    engine::Ref<engine::TargetGroup> groupmachine;
    std::vector<engine::Ref<engine::GameObject>> lookAtObjects;
};

}  // namespace lamplight
