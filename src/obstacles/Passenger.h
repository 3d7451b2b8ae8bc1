#pragma once
// A figure that does not move: before its first frame it picks a random free tile of the
// board as its destination.
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace lamplight {

class Passenger : public engine::Component {
public:
    engine::Vec2 destination{0, 0};
    void Start() override { GetDestination(); }
    static void Reflect(engine::TypeBuilder<Passenger>& t);

private:
    void GetDestination();
};

}  // namespace lamplight
