#pragma once
namespace lamplight {
// Registers the camera, ambient-motion and splash components with the engine registry.
void RegisterPresentationTypes();
}  // namespace lamplight
