#pragma once
// The player's sound and reduce-motion switches of the settings window, kept in the
// engine preferences under "Sound" (1 on, 0 off; absent: on) and "ReduceMotion" (1 on;
// absent: off). Sound off holds the mixer quiet; reduce motion sets the world's flag.
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/Widgets.h"

namespace lamplight {

class PlayerSettings : public engine::Component {
public:
    static constexpr const char* kSoundKey = "Sound";
    static constexpr const char* kReduceMotionKey = "ReduceMotion";

    bool soundOn = true;
    bool reduceMotion = false;
    engine::Ref<engine::Toggle> soundToggle;         // the settings window's sound switch
    engine::Ref<engine::Toggle> reduceMotionToggle;  // and its reduce-motion switch

    // Reads both preferences, applies them and shows them on the switches.
    void Awake() override;
    void ToggleSound();
    void ToggleReduceMotion();

    static void Reflect(engine::TypeBuilder<PlayerSettings>& t);

private:
    void Apply();
};

}  // namespace lamplight
