#include "obstacles/Obstacle.h"

#include <algorithm>

#include "board/Block.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/GameManager.h"

namespace lamplight {

using namespace engine;

void Obstacle::SubscribeToGameStart() {
    if (gameStartId_ != 0) return;
    // The handler holds a weak link: a figure that has gone is skipped until it leaves.
    std::weak_ptr<Component> self = weak_from_this();
    gameStartId_ = GameManager::OnGameStart.Subscribe([self] {
        if (auto c = self.lock(); c && !c->destroyed()) static_cast<Obstacle&>(*c).GameStart();
    });
}

void Obstacle::OnDestroy() {
    if (gameStartId_ != 0) GameManager::OnGameStart.Unsubscribe(gameStartId_);
    gameStartId_ = 0;
}

Vec2 Obstacle::GetDirection() {
    const float x = RoundToEven(Random::Range(-1.0f, 1.0f));
    const float y = RoundToEven(Random::Range(-1.0f, 1.0f));
    return {x, y};
}

bool Obstacle::CanEnter(Vec2 cell) const {
    auto b = GameManager::GetBlock(cell);
    return Present(b) && (!b->isBlocker || canMoveOnBlocks);
}

void Obstacle::PlaceOver(const Block& tile) {
    const Vec3 p = tile.gameObject().position();
    gameObject().SetPosition({p.x, yOffset, p.z});
}

void Obstacle::GameStart() {
    const Vec3 p = gameObject().position();
    myPos = {RoundToEven(p.x), RoundToEven(p.z)};
    TryMove(GetDirection());
}

void Obstacle::TryMove(Vec2 dir) {
    for (int draw = 0; draw < kMaxDraws; ++draw) {
        if (CanEnter(myPos + dir)) {
            StartRoutine(MoveTo(dir));
            return;
        }
        dir = GetDirection();
    }
    StartRoutine(RetryNextFrame());
}

Routine Obstacle::RetryNextFrame() {
    co_await WaitNextFrame();
    TryMove(GetDirection());
}

void Obstacle::TryMoveTo(Vec2 pos) {
    if (CanEnter(pos)) StartRoutine(MoveTo(pos));
    else TryMove(GetDirection());
}

Routine Obstacle::MoveTo(Vec2 dir) {
    float t = 0;
    // The tile it leaves: when a new board replaces it, the chain ends here.
    const Ref<Block> leaving = GameManager::GetBlock(myPos);
    auto target = GameManager::GetBlock(myPos + dir);
    if (!Present(leaving) || !Present(target)) co_return;
    // Stand over the tile it leaves before facing the target: a figure just placed on the
    // board stands on its cell's grid point, half a cell off its tile, for its first move.
    PlaceOver(*leaving);
    gameObject().LookAt(target->gameObject().position() + Vec3{0, 1, 0});
    Vec3 to;
    while (t <= moveTimePerBlock) {
        t += world().time.deltaTime;
        auto fromB = GameManager::GetBlock(myPos);
        auto toB = GameManager::GetBlock(myPos + dir);
        if (!Present(leaving) || !Present(fromB) || !Present(toB)) co_return;
        const Vec3 from = fromB->gameObject().position();
        to = toB->gameObject().position();
        const Vec3 p = from + (to - from) * std::min(t / moveTimePerBlock, 1.0f);
        gameObject().SetPosition({p.x, yOffset, p.z});
        co_await WaitEndOfFrame();
    }
    auto toB = GameManager::GetBlock(myPos + dir);
    if (!Present(leaving) || !Present(toB)) co_return;
    PlaceOver(*toB);
    myPos = toB->myPos;
    TryMove(GetDirection());
}

void Obstacle::Reflect(TypeBuilder<Obstacle>& t) {
    t.field("myPos", &Obstacle::myPos)
        .field("moveTimePerBlock", &Obstacle::moveTimePerBlock)
        .field("canMoveOnBlocks", &Obstacle::canMoveOnBlocks)
        .field("yOffset", &Obstacle::yOffset);
}

}  // namespace lamplight
