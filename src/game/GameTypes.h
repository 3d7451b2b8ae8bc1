#pragma once
namespace lamplight {
// Registers every component type of the game (and the engine's) with the registry.
void RegisterGameTypes();
// Copies the build settings (web addresses, keys) into the game's static settings.
void ApplyBuildSettings();
}  // namespace lamplight
