#pragma once
// Marks an object to glow: it is drawn again, in its glow colour, into the glow map.
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace lamplight {

class SelectiveBloom : public engine::Component {
public:
    engine::Color Color{1, 0, 0, 1};
    float Strength = 1;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Re-registers when the colour or the strength (beyond 0.005) changed since last time.
    void Update() override;
    static void Reflect(engine::TypeBuilder<SelectiveBloom>& t);

private:
    engine::Color _lastColor{0, 0, 0, 0};
    float _lastStrength = 0;
};

}  // namespace lamplight
