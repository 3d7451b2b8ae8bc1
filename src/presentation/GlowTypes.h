#pragma once
namespace lamplight {
// Registers SelectiveBloom, BloomRegistry and BloomEngine with the component registry.
void RegisterPresentationGlow();
}  // namespace lamplight
