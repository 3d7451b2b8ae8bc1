/*
 * Keeps the glow registration in step with this component: enabling adds it, disabling or
 * destroying removes it, and a change of look takes it out and adds it again.
 */
#include "presentation/SelectiveBloom.h"

#include <cmath>

#include "presentation/BloomEngine.h"

namespace lamplight {

void SelectiveBloom::OnEnable() { BloomEngine::Add(this); }

void SelectiveBloom::OnDisable() { BloomEngine::Remove(this); }

void SelectiveBloom::OnDestroy() { BloomEngine::Remove(this); }

void SelectiveBloom::Update() {
    // Strength is compared with the last registered value, so a slow fade still registers once its
    // drift passes 0.005.
    if (std::fabs(Strength - _lastStrength) > 0.005f || !(Color == _lastColor)) {
        BloomEngine::Remove(this);
        BloomEngine::Add(this);
        _lastColor = Color;
        _lastStrength = Strength;
    }
}

void SelectiveBloom::Reflect(engine::TypeBuilder<SelectiveBloom>& t) {
    t.field("Color", &SelectiveBloom::Color).field("Strength", &SelectiveBloom::Strength);
}

}  // namespace lamplight
