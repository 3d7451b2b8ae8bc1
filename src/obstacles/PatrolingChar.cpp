/*
 * Walks a figure round its route as a chain of routines: StartLeg picks the tile at currentPoint
 * and starts MoveTo, which slides there, advances the index and calls StartLeg again. The chain
 * ends without a message when a tile it needs is gone. myPos must hold the starting cell before
 * the game starts.
 */
#include "obstacles/PatrolingChar.h"

#include <algorithm>

#include "board/Block.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/GameManager.h"

namespace lamplight {

using namespace engine;

void PatrolingChar::GameStart() {
    Log::Info("Patroling Game Start");
    StartLeg();
}

void PatrolingChar::StartLeg() {
    // An empty route, or a route entry that is nothing, leaves the figure standing.
    if (patrolPoints.empty()) return;
    // An index outside the route restarts it at the first point instead of reading past the list.
    if (currentPoint < 0 || currentPoint >= int(patrolPoints.size())) currentPoint = 0;
    const Ref<Block>& target = patrolPoints[size_t(currentPoint)];
    if (!target) return;
    StartRoutine(MoveTo(target->myPos));
}

Routine PatrolingChar::MoveTo(Vec2 pos) {
    float t = 0;
    // The tile it leaves: when a new board replaces it, the patrol ends here.
    const Ref<Block> leaving = GameManager::GetBlock(myPos);
    auto target = GameManager::GetBlock(pos);
    if (!Present(leaving) || !Present(target)) co_return;
    gameObject().LookAt(target->gameObject().position() + Vec3{0, 1, 0});
    while (t <= moveTimePerBlock) {
        t += world().time.deltaTime;
        // Both ends are looked up again each frame, because a transformer's turn can move tiles or
        // bring others onto these cells.
        auto fromB = GameManager::GetBlock(myPos);
        auto toB = GameManager::GetBlock(pos);
        if (!Present(leaving) || !Present(fromB) || !Present(toB)) co_return;
        const Vec3 from = fromB->gameObject().position();
        const Vec3 to = toB->gameObject().position();
        const Vec3 p = from + (to - from) * std::min(t / moveTimePerBlock, 1.0f);
        gameObject().SetPosition({p.x, yOffset, p.z});
        co_await WaitEndOfFrame();
    }
    auto toB = GameManager::GetBlock(pos);
    if (!Present(leaving) || !Present(toB)) co_return;
    PlaceOver(*toB);
    myPos = toB->myPos;
    // With three points the index runs 0, 1, 2 and then 0 again.
    if (currentPoint < int(patrolPoints.size()) - 1) currentPoint += 1;
    else currentPoint = 0;
    StartLeg();
}

void PatrolingChar::Reflect(TypeBuilder<PatrolingChar>& t) {
    t.field("patrolPoints", &PatrolingChar::patrolPoints).field("currentPoint", &PatrolingChar::currentPoint);
}

}  // namespace lamplight
