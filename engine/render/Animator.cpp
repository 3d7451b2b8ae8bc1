/*
 * Stores named bools and triggers; a trigger is never consumed but counted and stamped with world
 * time, so observers compare counts. Unknown names read as false, 0 or -1.
 */
#include "engine/render/Animator.h"

#include "engine/core/World.h"

namespace engine {

bool Animator::GetBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

void Animator::SetTrigger(const std::string& name) {
    auto& t = triggers_[name];
    // A new entry starts at zero, so the first call gives a count of 1.
    ++t.first;
    t.second = world().time.time;
}

int Animator::triggerCount(const std::string& name) const {
    auto it = triggers_.find(name);
    return it == triggers_.end() ? 0 : it->second.first;
}

double Animator::lastTriggerTime(const std::string& name) const {
    auto it = triggers_.find(name);
    return it == triggers_.end() ? -1 : it->second.second;
}

void Animator::Reflect(TypeBuilder<Animator>& t) { t.field("controller", &Animator::controller); }

}  // namespace engine
