/*
 * Counts each selection tick, then hands it to the backend if one is set.
 */
#include "engine/platform/Haptics.h"

namespace engine {
namespace {
int gCount = 0;
// Created on first use, so it can be set during static initialization too.
std::function<void()>& Backend() {
    static std::function<void()> b;
    return b;
}
}  // namespace

void Haptics::Selection() {
    ++gCount;
    if (Backend()) Backend()();
}
int Haptics::count() { return gCount; }
void Haptics::Reset() { gCount = 0; }
void Haptics::SetBackend(std::function<void()> selection) { Backend() = std::move(selection); }

}  // namespace engine
