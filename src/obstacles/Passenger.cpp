#include "obstacles/Passenger.h"

#include <vector>

#include "board/Block.h"
#include "engine/core/Random.h"
#include "game/GameManager.h"

namespace lamplight {

using namespace engine;

void Passenger::GetDestination() {
    // The board's entries as they stand (no presence test); a board with none keeps the old value.
    std::vector<const Block*> free;
    for (const auto& b : GameManager::currentLevelBlocks)
        if (b && !b->isBlocker) free.push_back(b.get());
    if (free.empty()) return;
    destination = free[size_t(Random::Range(0, int(free.size())))]->myPos;
}

void Passenger::Reflect(TypeBuilder<Passenger>& t) { t.field("destination", &Passenger::destination); }

}  // namespace lamplight
