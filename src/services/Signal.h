#pragma once
// The events an outside service raises, with their arguments.
#include "engine/core/Event.h"

namespace lamplight {

using engine::Signal;

}  // namespace lamplight
