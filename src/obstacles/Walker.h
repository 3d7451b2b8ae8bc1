#pragma once
// An obstacle that wanders at random, one step at a time, once the game starts.
#include "obstacles/Obstacle.h"

namespace lamplight {

class Walker : public Obstacle {
public:
    void Awake() override { SubscribeToGameStart(); }
    static void Reflect(engine::TypeBuilder<Walker>&) {}
};

}  // namespace lamplight
