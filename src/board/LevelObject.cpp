/*
 * Keeps a piece's cell and local position in step, with grid y as local z.
 */
#include "board/LevelObject.h"

namespace lamplight {

void LevelObject::Init(engine::Vec2 pos) {
    myPos = pos;
    gameObject().SetLocalPosition({pos.x, 0, pos.y});
}

void LevelObject::Reflect(engine::TypeBuilder<LevelObject>& t) { t.field("myPos", &LevelObject::myPos); }

}  // namespace lamplight
