#pragma once
// The values a scene sets on obstacles, for the code that places them on a board (the
// spawner) and for tests; the fields stay closed to the rest of the game.
#include <vector>

#include "obstacles/Obstacle.h"
#include "obstacles/PatrolingChar.h"

namespace lamplight {

struct ObstacleAccess {
    static engine::Vec2& myPos(Obstacle& o) { return o.myPos; }
    static float& moveTimePerBlock(Obstacle& o) { return o.moveTimePerBlock; }
    static bool& canMoveOnBlocks(Obstacle& o) { return o.canMoveOnBlocks; }
    static float& yOffset(Obstacle& o) { return o.yOffset; }
    static std::vector<engine::Ref<Block>>& patrolPoints(PatrolingChar& p) { return p.patrolPoints; }
    static int& currentPoint(PatrolingChar& p) { return p.currentPoint; }
    static bool subscribed(const Obstacle& o) { return o.gameStartId_ != 0; }
    static void GameStart(Obstacle& o) { o.GameStart(); }
    static void TryMove(Obstacle& o, engine::Vec2 dir) { o.TryMove(dir); }
    static void TryMoveTo(Obstacle& o, engine::Vec2 pos) { o.TryMoveTo(pos); }
    static engine::Vec2 GetDirection(Obstacle& o) { return o.GetDirection(); }
};

}  // namespace lamplight
