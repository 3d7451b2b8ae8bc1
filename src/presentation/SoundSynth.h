#pragma once
// The game's sound effects are synthesised from short recipes authored in the scene: a
// tone or filtered noise, gliding from one frequency to another, shaped by a soft attack,
// an exponential decay and a fade to silence at the end (so nothing clicks), optionally
// repeated as an arpeggio of semitone steps.
#include <string>
#include <vector>

#include "engine/core/Registry.h"

namespace lamplight {

struct SoundRecipe {
    std::string name;
    std::string wave = "sine";  // "sine", "triangle" or "noise"
    float frequency = 440;      // Hz at the start (for noise: the low-pass cut-off)
    float frequencyEnd = 0;     // Hz at the end of each note; 0 keeps `frequency`
    float duration = 0.2f;      // seconds of one note
    float attack = 0.005f;      // seconds of the rise from silence
    float decay = 0.1f;         // time constant of the exponential fall, seconds
    float release = 0.02f;      // seconds of the final fade to silence
    float volume = 0.5f;        // peak level, 0..1
    float overtone = 0;         // level of the octave above, relative to the tone
    std::vector<float> notes;   // semitone steps of an arpeggio; empty: one note
    float noteSpacing = 0.08f;  // seconds between the arpeggio's notes
    static void Reflect(engine::RecordBuilder<SoundRecipe>& r);
};

// Mono samples in -1..1 at sampleRate; an empty result for a recipe that makes no sound.
// `seed` drives the noise, so a recipe always sounds the same.
std::vector<float> SynthesizeSound(const SoundRecipe& recipe, int sampleRate, unsigned seed = 1);

// Checks a recipe's values; an empty string when it can be synthesised.
std::string CheckSoundRecipe(const SoundRecipe& recipe);

}  // namespace lamplight
