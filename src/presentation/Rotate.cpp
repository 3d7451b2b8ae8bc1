#include "presentation/Rotate.h"

namespace lamplight {

void Rotate::Update() { gameObject().RotateLocal({0, 0, 1}, kDegreesPerFrame); }

}  // namespace lamplight
