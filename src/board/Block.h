#pragma once
// A floor tile of the board; it may carry one lamp.
#include "board/LevelObject.h"
#include "engine/render/Animator.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace lamplight {

class Pushable;

class Block : public LevelObject {
public:
    bool isBlocker = false;
    engine::Ref<Pushable> pushable;  // the lamp on this tile, set when the lamp starts
    bool didShockwave = false;
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::GameObject> foreignContainer;     // riders (lamp, player piece) go under it
    engine::Ref<engine::GameObject> masterBlockGraphics;  // holds the visible mesh
    engine::Color col1, col2;
    engine::PropertyBlock propBlock;
    engine::Ref<engine::MeshRenderer> renderer;

    void Awake() override;
    void Start() override;
    // Puts the tile's lamp (if present) under foreignContainer, keeping its world pose.
    void InitBlock();
    void SendShockwave();
    void LightUp();
    static void Reflect(engine::TypeBuilder<Block>& t);

private:
    void DecideOnColor();
    engine::Routine AnimateShockwave();
    engine::Routine LightUpRoutine();
};

}  // namespace lamplight
