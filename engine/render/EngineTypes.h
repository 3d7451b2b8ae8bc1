#pragma once
namespace engine {
// Registers the engine's own component types (renderers, effects, camera, UI) once.
void RegisterEngineTypes();
}  // namespace engine
