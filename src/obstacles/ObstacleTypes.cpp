/*
 * Enters the components in the engine's registry under fixed names; Walker and PatrolingChar also
 * name Obstacle as their base type, and Obstacle is entered before either of them.
 */
#include "obstacles/ObstacleTypes.h"

#include "engine/core/Registry.h"
#include "obstacles/ObstacleSpawner.h"
#include "obstacles/Passenger.h"
#include "obstacles/PatrolingChar.h"
#include "obstacles/TransformerBlock.h"
#include "obstacles/Walker.h"

namespace lamplight {

void RegisterObstacleTypes() {
    auto& r = engine::Registry::Get();
    r.Register<Obstacle>("Obstacle");
    r.Register<Walker, Obstacle>("Walker");
    r.Register<PatrolingChar, Obstacle>("PatrolingChar");
    r.Register<Passenger>("Passenger");
    r.Register<TransformerBlock>("TransformerBlock");
    r.Register<ObstacleSpawner>("ObstacleSpawner");
}

}  // namespace lamplight
