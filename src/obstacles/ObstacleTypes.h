#pragma once
namespace lamplight {
// Registers the obstacle, passenger, transformer and spawner components.
void RegisterObstacleTypes();
}  // namespace lamplight
