#pragma once
// The game's sound effects: synthesised from the scene's recipes when the main scene is
// created, defined in the engine's mixer, and played on the game's cues. The mixer stays
// quiet while a full-screen advert shows (checked every frame) and while the player has
// sound off or the app is paused (see PlayerSettings and the front ends).
#include <array>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "presentation/SoundSynth.h"

namespace lamplight {

class SoundBoard : public engine::Component {
public:
    // The cues, each played by the recipe of the same name in `sounds`.
    enum Cue { kSlide, kStop, kLampOn, kLampOff, kLevelComplete, kTurn, kTap, kCueCount };
    static constexpr std::array<const char*, kCueCount> kCueNames = {"slide",         "stop", "lampOn", "lampOff",
                                                                     "levelComplete", "turn", "tap"};

    static engine::Ref<SoundBoard> Instance;

    std::vector<SoundRecipe> sounds;
    int sampleRate = 22050;
    float masterVolume = 0.5f;
    // Semitone steps a switched lamp is pitched by, from no lamp lit to every lamp lit.
    std::vector<float> lampSteps;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // Plays a cue (nothing without a sound board in the scene).
    static void Play(Cue cue, float pitch = 1);
    // A lamp was switched: on or off, pitched by the share of the board's lamps now lit.
    static void LampSwitched(bool lit);
    // The pitch for a lit share 0..1.
    float LampPitch(float share) const;
    static void ResetStatics();

    static void Reflect(engine::TypeBuilder<SoundBoard>& t);

private:
    std::array<int, kCueCount> cues_{};
};

}  // namespace lamplight
