#pragma once
// A figure that walks over the board's tiles on its own once the game starts. It only
// reads the board: the player piece ignores it and it switches nothing.
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"

namespace lamplight {

class Block;
struct ObstacleAccess;

class Obstacle : public engine::Component {
public:
    void OnDestroy() override;
    static void Reflect(engine::TypeBuilder<Obstacle>& t);

protected:
    engine::Vec2 myPos{0, 0};
    float moveTimePerBlock = 0.3f;
    bool canMoveOnBlocks = false;
    float yOffset = 0.5f;

    virtual void GameStart();
    // One random step toward an enterable cell.
    virtual void TryMove(engine::Vec2 dir);
    virtual void TryMoveTo(engine::Vec2 pos);
    // One move by the step dir.
    virtual engine::Routine MoveTo(engine::Vec2 dir);
    // A random step: each coordinate a draw from -1 to 1 rounded half to even.
    engine::Vec2 GetDirection();

    // Walkers and patrols subscribe their GameStart at creation.
    void SubscribeToGameStart();
    // A present tile there that is not a blocker (unless canMoveOnBlocks).
    bool CanEnter(engine::Vec2 cell) const;
    // Places the figure at the tile's x and z, at height yOffset.
    void PlaceOver(const Block& tile);

    // Random steps drawn per attempt before waiting a frame (every neighbour may be shut).
    static constexpr int kMaxDraws = 64;

private:
    friend struct ObstacleAccess;
    engine::Routine RetryNextFrame();
    int gameStartId_ = 0;
};

}  // namespace lamplight
