#pragma once
// Spins the object about the world's vertical axis at a fixed rate. It keeps its own
// angles, so turns applied by anything else are overwritten the next frame.
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace lamplight {

class RotateR : public engine::Component {
public:
    static constexpr float kDegreesPerSecond = 100.0f;
    void Start() override;
    void Update() override;
    static void Reflect(engine::TypeBuilder<RotateR>&) {}

private:
    engine::Vec3 angle{};  // world rotation angles applied every frame
};

}  // namespace lamplight
