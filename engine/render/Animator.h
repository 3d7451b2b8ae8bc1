#pragma once
// Animation state machine parameters: bools and triggers. Clips are named in the scene
// and interpreted by the renderer; headless, the parameters are the observable state.
#include <map>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace engine {

class Animator : public Component {
public:
    std::string controller;  // which built-in motion set drives the object
    // Motion state advanced by the renderer and the UI layer (not saved): the eased
    // blend of the controller's bool (-1 until first seen) and a running phase (roll angle).
    float motionBlend = -1;
    float motionPhase = 0;

    // An entrance plays again each time its object is shown.
    void OnEnable() override {
        if (controller == "Entrance") motionPhase = 0;
    }
    void SetBool(const std::string& name, bool v) { bools_[name] = v; }
    bool GetBool(const std::string& name) const;
    void SetTrigger(const std::string& name);
    int triggerCount(const std::string& name) const;
    double lastTriggerTime(const std::string& name) const;
    const std::map<std::string, bool>& bools() const { return bools_; }
    static void Reflect(TypeBuilder<Animator>& t);

private:
    std::map<std::string, bool> bools_;
    std::map<std::string, std::pair<int, double>> triggers_;
};

}  // namespace engine
