/*
 * Runs a floor tile's looks and its part in board effects. Awake takes the grid cell from the
 * world position, Start picks a random tint, and InitBlock moves the tile's lamp into the
 * container for riders. The shockwave spreads from tile to tile through GameManager::GetBlock,
 * while LightUp flashes this tile alone.
 */
#include "board/Block.h"

#include "board/Pushable.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/GameManager.h"

namespace lamplight {

using namespace engine;

void Block::Awake() {
    Vec3 p = gameObject().position();
    // The grid's y is the world's z. Rounding absorbs small position errors, so 2.999 still
    // becomes cell 3.
    myPos = {RoundToEven(p.x), RoundToEven(p.z)};
    anim = GetComponent<Animator>();
}

void Block::Start() { DecideOnColor(); }

void Block::DecideOnColor() {
    propBlock = PropertyBlock{};
    renderer = masterBlockGraphics ? masterBlockGraphics->GetComponent<MeshRenderer>() : nullptr;
    if (!renderer) return;
    // Read first, so that writing the block back keeps the renderer's other properties.
    renderer->GetPropertyBlock(propBlock);
    float u = Random::Range(0.0f, 1.0f);
    propBlock.SetColor("_Color", col1 + (col2 - col1) * u);
    renderer->SetPropertyBlock(propBlock);
}

void Block::InitBlock() {
    // Needs Pushable::Setup to have registered the lamp; before that this does nothing.
    if (!Present(pushable) || !foreignContainer) return;
    pushable->gameObject().SetParent(foreignContainer.get(), true);
}

void Block::SendShockwave() {
    // One wave per tile. Without the flag, neighbours would set each other off endlessly; nothing
    // in this class clears it again.
    if (didShockwave) return;
    StartRoutine(AnimateShockwave());
    didShockwave = true;
}

Routine Block::AnimateShockwave() {
    if (anim) anim->SetTrigger("Trigger");
    co_await WaitSeconds(0.2);
    // Covers the diagonals and the tile itself, which its flag turns away. Each ring starts about
    // 0.2 seconds after the previous one, so a tile two cells away starts after about 0.4.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            auto b = GameManager::GetBlock(myPos + Vec2{float(dx), float(dy)});
            if (Present(b)) b->SendShockwave();
        }
}

void Block::LightUp() { StartRoutine(LightUpRoutine()); }

// Fades up for 0.4 seconds and down for another 0.4; halfway up, at t = 0.2, each channel is 1/6.
Routine Block::LightUpRoutine() {
    auto mr = masterBlockGraphics ? masterBlockGraphics->GetComponent<MeshRenderer>() : nullptr;
    if (!mr) co_return;
    Material& mat = mr->material();  // the tile's own copy from its first flash on
    mat.EnableKeyword("_EMISSION");
    const Color start{0, 0, 0, 0};
    const Color peak{1.0f / 3, 1.0f / 3, 1.0f / 3, 1.0f / 3};
    const float T = 0.4f;
    float t = 0;
    while (t <= T) {
        mat.SetColor("_EmissionColor", Lerp(start, peak, t / T));
        t += world().time.deltaTime;
        co_await WaitEndOfFrame();
    }
    t = 0;
    while (t <= T) {
        mat.SetColor("_EmissionColor", Lerp(peak, Color::Black(), t / T));
        t += world().time.deltaTime;
        co_await WaitEndOfFrame();
    }
    co_await WaitEndOfFrame();
    mat.DisableKeyword("_EMISSION");
}

void Block::Reflect(TypeBuilder<Block>& t) {
    t.field("isBlocker", &Block::isBlocker)
        .field("pushable", &Block::pushable)
        .field("didShockwave", &Block::didShockwave)
        .field("foreignContainer", &Block::foreignContainer)
        .field("masterBlockGraphics", &Block::masterBlockGraphics)
        .field("col1", &Block::col1)
        .field("col2", &Block::col2);
    t.op("InitBlock", &Block::InitBlock).op("SendShockwave", &Block::SendShockwave).op("LightUp", &Block::LightUp);
}

}  // namespace lamplight
