#pragma once
// An obstacle that visits a fixed list of tiles in order, again and again, going straight
// from one to the next in one move time whatever the distance.
#include <vector>

#include "obstacles/Obstacle.h"

namespace lamplight {

class PatrolingChar : public Obstacle {
public:
    void Awake() override { SubscribeToGameStart(); }
    static void Reflect(engine::TypeBuilder<PatrolingChar>& t);

protected:
    void GameStart() override;
    // One leg of the patrol: pos is the target cell.
    engine::Routine MoveTo(engine::Vec2 pos) override;

private:
    friend struct ObstacleAccess;
    // The tile to head for next; starts the leg, or ends the patrol when there is none.
    void StartLeg();
    std::vector<engine::Ref<Block>> patrolPoints;
    int currentPoint = 0;
};

}  // namespace lamplight
