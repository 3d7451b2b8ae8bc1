/*
 * Keeps two switches in step across four places: the fields, the stored preferences, the engine
 * and the settings window. Awake loads the fields from the preferences; each toggle flips its
 * field, saves it, then calls Apply, which pushes both fields to the mixer, the world and the
 * switches.
 */
#include "services/PlayerSettings.h"

#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/storage/Preferences.h"

namespace lamplight {

void PlayerSettings::Awake() {
    auto& prefs = engine::Preferences::Default();
    soundOn = prefs.GetInt(kSoundKey, 1) != 0;
    reduceMotion = prefs.GetInt(kReduceMotionKey, 0) != 0;
    Apply();
}

void PlayerSettings::Apply() {
    engine::Mixer::SetHold(engine::Mixer::kMuted, !soundOn);
    world().reduceMotion = reduceMotion;
    // Set without notifying, so that showing the stored value is not reported as a change by the
    // player. Either switch may be unset.
    if (soundToggle) soundToggle->SetIsOnWithoutNotify(soundOn);
    if (reduceMotionToggle) reduceMotionToggle->SetIsOnWithoutNotify(reduceMotion);
}

void PlayerSettings::ToggleSound() {
    soundOn = !soundOn;
    if (!engine::Preferences::Default().SetInt(kSoundKey, soundOn ? 1 : 0))
        engine::Log::Warning("PlayerSettings: the sound setting could not be saved");
    // Applied even when saving failed, so the new setting still holds until the preferences are
    // next read.
    Apply();
}

void PlayerSettings::ToggleReduceMotion() {
    reduceMotion = !reduceMotion;
    if (!engine::Preferences::Default().SetInt(kReduceMotionKey, reduceMotion ? 1 : 0))
        engine::Log::Warning("PlayerSettings: the reduce-motion setting could not be saved");
    Apply();
}

void PlayerSettings::Reflect(engine::TypeBuilder<PlayerSettings>& t) {
    t.field("soundOn", &PlayerSettings::soundOn)
        .field("reduceMotion", &PlayerSettings::reduceMotion)
        .field("soundToggle", &PlayerSettings::soundToggle)
        .field("reduceMotionToggle", &PlayerSettings::reduceMotionToggle);
    t.op("ToggleSound", &PlayerSettings::ToggleSound).op("ToggleReduceMotion", &PlayerSettings::ToggleReduceMotion);
}

}  // namespace lamplight
