#pragma once
// The player piece: reads swipes and arrow keys, slides cell by cell, switches the plus
// of lamps where it stops.
#include <optional>
#include <utility>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/platform/Haptics.h"
#include "engine/render/Animator.h"
#include "engine/render/Effects.h"

namespace lamplight {

class PlayerController : public engine::Component {
public:
    static bool playerSelected;  // accepts pointer swipes; cleared by a press on a transformer
    float moveTimePerBlock = 0.3f;
    engine::Vec2 threshold;  // drag per axis, in viewport units
    engine::Vec2 myPos{-3, -2};
    engine::Ref<engine::GameObject> graphicsGo;
    engine::Ref<engine::ParticleSystem> stopParticles;
    engine::Vec3 swipeStart;
    bool isWalking = false;
    bool midMove = false;
    float yOffset = 0.5f;
    engine::Ref<engine::Animator> anim;
    engine::RoutineHandle moveRoutine;

    void Start() override;
    void Update() override;
    // Places the piece on the tile at myPos.
    void Init();
    // Ends a slide at once (a new board is being built).
    void StopMoving();
    static void Reflect(engine::TypeBuilder<PlayerController>& t);

private:
    void SwipeDetection();
    void TryMove(engine::Vec2 dir);
    engine::Routine MoveTo(engine::Vec2 dir);
    void ToggleArea();
    // The rotations of the piece and its graphics before a swipe turned them to face it.
    std::optional<std::pair<engine::Quat, engine::Quat>> facingBeforeSwipe_;
};

}  // namespace lamplight
