/*
 * Turns the scene's recipes into mixer sounds once, in Awake, and keeps their ids by cue. The
 * static calls reach those ids through Instance and do nothing while no board is present. Lamp
 * sounds take their pitch from a fresh count of the level's lit lamps.
 */
#include "presentation/SoundBoard.h"

#include <algorithm>
#include <cmath>

#include "board/Block.h"
#include "board/Pushable.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"
#include "game/GameManager.h"
#include "services/Services.h"

namespace lamplight {

engine::Ref<SoundBoard> SoundBoard::Instance;

namespace {
// A name read from the scene file, safe to log: control characters shown as '?', cut short.
std::string Printable(const std::string& text) {
    std::string out = text.substr(0, 40);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}
}  // namespace

void SoundBoard::Awake() {
    // The first live board stays the Instance, so Play reads its ids even if another board wakes
    // later.
    if (!engine::Present(Instance)) Instance = ref<SoundBoard>();
    // -1 marks a cue without a sound, which the warning loop below looks for.
    cues_.fill(-1);
    unsigned seed = 1;
    for (const auto& r : sounds) {
        if (auto problem = CheckSoundRecipe(r); !problem.empty()) {
            engine::Log::Error("SoundBoard: sound \"" + Printable(r.name) + "\": " + problem);
            continue;
        }
        // The seed advances only for recipes that pass the check, so adding or reordering recipes
        // changes the noise of those after them.
        const int id = engine::Mixer::Define(r.name, SynthesizeSound(r, sampleRate, seed++), sampleRate);
        // A later recipe with the same name takes over the cue; one that matches no cue is still
        // defined in the mixer.
        for (size_t c = 0; c < kCueCount; ++c)
            if (r.name == kCueNames[c]) cues_[c] = id;
    }
    for (size_t c = 0; c < kCueCount; ++c)
        if (cues_[c] < 0) engine::Log::Warning(std::string("SoundBoard: no sound for the cue ") + kCueNames[c]);
    engine::Mixer::SetMasterVolume(masterVolume);
    engine::SetTapSound(cues_[kTap]);
}

void SoundBoard::OnDestroy() {
    engine::SetTapSound(-1);
    if (Instance.get() == this) Instance.reset();
}

void SoundBoard::Update() { engine::Mixer::SetHold(engine::Mixer::kAdvert, Services::Ads().IsShowingAdvert()); }

void SoundBoard::Play(Cue cue, float pitch) {
    if (!engine::Present(Instance)) return;
    engine::Mixer::Play(Instance->cues_[cue], 1.0f, pitch);
}

float SoundBoard::LampPitch(float share) const {
    if (lampSteps.empty()) return 1.0f;
    // Picks the nearest step: with 5 steps, a share of 0.5 gives 0.5 * 4 = index 2. A step of 12
    // semitones then doubles the pitch.
    const size_t i = size_t(std::lround(std::clamp(share, 0.0f, 1.0f) * float(lampSteps.size() - 1)));
    return std::pow(2.0f, lampSteps[i] / 12.0f);
}

// Counts the lamps through their isLit, so the switched lamp must already hold its new state when
// this is called.
void SoundBoard::LampSwitched(bool lit) {
    if (!engine::Present(Instance)) return;
    int lamps = 0, on = 0;
    for (const auto& b : GameManager::currentLevelBlocks) {
        if (!engine::Present(b) || !engine::Present(b->pushable)) continue;
        ++lamps;
        on += b->pushable->isLit ? 1 : 0;
    }
    // A level without lamps counts as share 0, which avoids dividing by zero.
    const float share = lamps ? float(on) / float(lamps) : 0.0f;
    Play(lit ? kLampOn : kLampOff, Instance->LampPitch(share));
}

void SoundBoard::ResetStatics() {
    Instance.reset();
    engine::SetTapSound(-1);
}

void SoundBoard::Reflect(engine::TypeBuilder<SoundBoard>& t) {
    t.field("sounds", &SoundBoard::sounds)
        .field("sampleRate", &SoundBoard::sampleRate)
        .field("masterVolume", &SoundBoard::masterVolume)
        .field("lampSteps", &SoundBoard::lampSteps);
}

}  // namespace lamplight
