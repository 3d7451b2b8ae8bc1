#pragma once
// A lamp standing on a tile: lit or dark, switched by the player's area switch.
#include "board/LevelObject.h"
#include "engine/core/Routine.h"

namespace lamplight {

class Block;

class Pushable : public LevelObject {
public:
    bool isLit = false;
    engine::Ref<engine::GameObject> graphics;  // holds the lamp's visible mesh
    engine::Ref<Block> parentBlock;
    engine::Color isOn;   // colour when lit (set from the palette on the template)
    engine::Color isOff;  // colour when dark
    float rotateSpeed = 20;
    bool ChangingColor = false;
    engine::RoutineHandle RotateBack;
    engine::Quat startRotation;
    engine::Color emissionColorMod;

    void Start() override;
    void LateUpdate() override;
    // Registers the lamp with the tile it stands on.
    void Setup();
    void ToggleLight();
    // Takes a state at once, without the switching animation (an undone move).
    void SetLitAtOnce(bool lit);
    static void Reflect(engine::TypeBuilder<Pushable>& t);

private:
    engine::Routine LightRoutine();
    engine::Routine SetZeroRot();
};

}  // namespace lamplight
