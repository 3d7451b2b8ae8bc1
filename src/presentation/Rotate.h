#pragma once
// Turns the object about its own forward (local z) axis by a fixed angle every frame.
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace lamplight {

class Rotate : public engine::Component {
public:
    static constexpr float kDegreesPerFrame = 1.5f;  // per frame, not per second
    void Update() override;
    static void Reflect(engine::TypeBuilder<Rotate>&) {}
};

}  // namespace lamplight
