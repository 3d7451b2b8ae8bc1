/*
 * Runs a lamp: its link to the tile below, its spin while lit and its fades between lit and unlit.
 * ToggleLight is the animated switch, starting LightRoutine for the colours and SetZeroRot to turn
 * an unlit lamp back; SetLitAtOnce jumps straight to the end state. isLit changes at the start of
 * a switch, and ChangingColor blocks another one until the fade is over.
 */
#include "board/Pushable.h"

#include "board/Block.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"

namespace lamplight {

using namespace engine;

namespace {
// Null when there is no graphics object or it has no renderer; callers must check.
Material* GraphicsMaterial(const Ref<GameObject>& graphics) {
    auto mr = graphics ? graphics->GetComponent<MeshRenderer>() : nullptr;
    return mr ? &mr->material() : nullptr;
}
}  // namespace

void Pushable::Start() {
    // Taken before any spin, as the pose that SetZeroRot and SetLitAtOnce return to.
    startRotation = gameObject().rotation();
    Setup();
    if (auto own = GetComponent<MeshRenderer>()) own->material().SetColor(Color{0, 0, 1, 1});
    Material* mat = GraphicsMaterial(graphics);
    if (!mat) return;
    if (isLit) {
        mat->SetColor(isOn);
        mat->EnableKeyword("_EMISSION");
        mat->SetColor("_EmissionColor", isOn - emissionColorMod);
    } else {
        mat->SetColor(isOff);
    }
}

void Pushable::Setup() {
    // Finds the tile through the parent chain, so the lamp must already sit under it. Without a
    // tile, myPos keeps its old value.
    parentBlock = gameObject().GetComponentInParent<Block>();
    if (!parentBlock) {
        Log::Warning("A lamp stands on no tile: " + gameObject().name);
        return;
    }
    myPos = parentBlock->myPos;
    parentBlock->pushable = ref<Pushable>();
}

void Pushable::LateUpdate() {
    // Scaled by frame time, so the speed does not depend on the frame rate: 90 at 0.02 seconds
    // turns by 1.8.
    if (isLit) gameObject().RotateLocal({0, 1, 0}, rotateSpeed * world().time.deltaTime);
}

void Pushable::ToggleLight() {
    // A switch during a fade is dropped, not queued, so a lamp visited twice by one area switch
    // changes once.
    if (ChangingColor) return;
    bool wasLit = isLit;
    // LightRoutine reads isLit as the state being left, so the flip at the end must stay after
    // this start.
    StartRoutine(LightRoutine());
    if (wasLit) {
        if (RotateBack) RotateBack.Stop();
        RotateBack = StartRoutine(SetZeroRot());
    } else if (RotateBack) {
        // Lit again while still turning back: the return must stop, or it would fight the spin in
        // LateUpdate.
        RotateBack.Stop();
    }
    isLit = !isLit;
}

void Pushable::SetLitAtOnce(bool lit) {
    // Stops a running fade first, or it would overwrite the colours set below. A stopped
    // LightRoutine does not reach its last line, so ChangingColor is cleared by hand; left true,
    // it would make ToggleLight ignore every later switch.
    StopAllRoutines();
    RotateBack.Reset();
    ChangingColor = false;
    isLit = lit;
    if (!lit) gameObject().SetRotation(startRotation);
    Material* mat = GraphicsMaterial(graphics);
    if (!mat) return;
    if (lit) {
        mat->SetColor(isOn);
        mat->EnableKeyword("_EMISSION");
        mat->SetColor("_EmissionColor", isOn - emissionColorMod);
    } else {
        mat->SetColor(isOff);
        mat->DisableKeyword("_EMISSION");
        mat->SetColor("_EmissionColor", Color::Black());
    }
}

// Fades over 0.25 seconds from the material's current colour. Emission starts from black in both
// directions, and when switching off its keyword goes at once.
Routine Pushable::LightRoutine() {
    float t = 0;
    const float T = 0.25f;
    Material* mat = GraphicsMaterial(graphics);
    Material fallback;
    if (!mat) mat = &fallback;  // a lamp without graphics still keeps its switching timing
    Color emissionStart = Color::Black();
    Color colorStart = mat->color();
    Color colorEnd = isOff;
    Color emissionEnd;
    if (isLit) {
        mat->DisableKeyword("_EMISSION");
        emissionEnd = Color::Black();
    } else {
        mat->EnableKeyword("_EMISSION");
        emissionEnd = isOn - emissionColorMod;
        colorEnd = isOn;
    }
    ChangingColor = true;
    while (t <= T) {
        mat->SetColor(Lerp(colorStart, colorEnd, t / T));
        mat->SetColor("_EmissionColor", Lerp(emissionStart, emissionEnd, t / T));
        t += world().time.deltaTime;
        co_await WaitEndOfFrame();
    }
    co_await WaitEndOfFrame();
    // The loop usually stops short of the end: with frames of 0.1 seconds its last step is at 0.2
    // / 0.25 = 0.8. Setting the end values here finishes the fade exactly.
    mat->SetColor(colorEnd);
    mat->SetColor("_EmissionColor", emissionEnd);
    ChangingColor = false;
}

// Turns back from wherever the spin stopped, over 0.4 seconds.
Routine Pushable::SetZeroRot() {
    Quat start = gameObject().rotation();
    float t = 0;
    const float T = 0.4f;
    while (t < T) {
        gameObject().SetRotation(Lerp(start, startRotation, t / T));
        t += world().time.deltaTime;
        co_await WaitEndOfFrame();
    }
    // Lands exactly on the start pose, which the loop only approaches.
    gameObject().SetRotation(startRotation);
}

void Pushable::Reflect(TypeBuilder<Pushable>& t) {
    t.field("isLit", &Pushable::isLit)
        .field("graphics", &Pushable::graphics)
        .field("parentBlock", &Pushable::parentBlock)
        .field("isOn", &Pushable::isOn)
        .field("isOff", &Pushable::isOff)
        .field("rotateSpeed", &Pushable::rotateSpeed)
        .field("emissionColorMod", &Pushable::emissionColorMod);
    t.op("ToggleLight", &Pushable::ToggleLight).op("Setup", &Pushable::Setup);
}

}  // namespace lamplight
