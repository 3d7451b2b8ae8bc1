/*
 * Enters each glow class under a string equal to its class name, so renaming a class alone leaves
 * its registered name unchanged.
 */
#include "presentation/GlowTypes.h"

#include "engine/core/Registry.h"
#include "presentation/BloomEngine.h"
#include "presentation/BloomRegistry.h"
#include "presentation/SelectiveBloom.h"

namespace lamplight {

void RegisterPresentationGlow() {
    auto& r = engine::Registry::Get();
    r.Register<SelectiveBloom>("SelectiveBloom");
    r.Register<BloomRegistry>("BloomRegistry");
    r.Register<BloomEngine>("BloomEngine");
}

}  // namespace lamplight
