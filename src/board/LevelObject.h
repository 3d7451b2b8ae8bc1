#pragma once
// The base of every piece that occupies one grid cell.
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace lamplight {

class LevelObject : public engine::Component {
public:
    engine::Vec2 myPos{0, 0};  // the grid cell the piece occupies
    // Sets myPos and the local position (pos.x, 0, pos.y) inside the parent.
    void Init(engine::Vec2 pos);
    static void Reflect(engine::TypeBuilder<LevelObject>& t);
};

}  // namespace lamplight
