/*
 * Checks sound recipes and renders them to samples. SynthesizeSound sizes one buffer for the whole
 * arpeggio, has AddNote mix each note in at its own offset, and clamps the sum at the end. One
 * noise state runs through all the notes, so the result depends only on the recipe, the rate and
 * the seed.
 */
#include "presentation/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lamplight {

void SoundRecipe::Reflect(engine::RecordBuilder<SoundRecipe>& r) {
    r.field("name", &SoundRecipe::name)
        .field("wave", &SoundRecipe::wave)
        .field("frequency", &SoundRecipe::frequency)
        .field("frequencyEnd", &SoundRecipe::frequencyEnd)
        .field("duration", &SoundRecipe::duration)
        .field("attack", &SoundRecipe::attack)
        .field("decay", &SoundRecipe::decay)
        .field("release", &SoundRecipe::release)
        .field("volume", &SoundRecipe::volume)
        .field("overtone", &SoundRecipe::overtone)
        .field("notes", &SoundRecipe::notes)
        .field("noteSpacing", &SoundRecipe::noteSpacing);
}

// Returns the first problem found. The ranges are tested as !(inside), so a NaN, which fails every
// comparison, is rejected too.
std::string CheckSoundRecipe(const SoundRecipe& r) {
    if (r.wave != "sine" && r.wave != "triangle" && r.wave != "noise")
        return "wave must be sine, triangle or noise, not \"" + r.wave + "\"";
    if (!(r.duration > 0 && r.duration <= 4)) return "duration must lie in (0, 4] seconds";
    if (!(r.frequency > 0 && r.frequency < 20000)) return "frequency must lie in (0, 20000) Hz";
    if (!(r.frequencyEnd >= 0 && r.frequencyEnd < 20000)) return "frequencyEnd must lie in [0, 20000) Hz";
    if (!(r.attack >= 0 && r.decay > 0 && r.release >= 0)) return "attack and release >= 0, decay > 0";
    if (!(r.volume >= 0 && r.volume <= 1)) return "volume must lie in [0, 1]";
    if (!(r.noteSpacing >= 0 && r.noteSpacing <= 1)) return "noteSpacing must lie in [0, 1] seconds";
    if (r.notes.size() > 16) return "at most 16 notes";
    return {};
}

namespace {

constexpr double kTau = 6.283185307179586;

// One note added into out from sample `start`.
void AddNote(const SoundRecipe& r, double ratio, int rate, size_t start, uint32_t& rng, std::vector<float>& out) {
    const size_t n = size_t(double(r.duration) * rate);
    const double f0 = r.frequency * ratio;
    // An end of 0 falls back to the start frequency, which also keeps the glide's ratio f1 / f0
    // above zero.
    const double f1 = (r.frequencyEnd > 0 ? r.frequencyEnd : r.frequency) * ratio;
    // At least one sample long, so t / attack never divides by zero.
    const double attack = std::max(double(r.attack), 1.0 / rate);
    const double release = std::min(std::max(double(r.release), 0.002), double(r.duration));
    double phase = 0, low = 0;
    for (size_t i = 0; i < n && start + i < out.size(); ++i) {
        const double t = double(i) / rate;
        // Halfway through a glide from 440 to 880 Hz, u is 0.5 and f is 440 * 2^0.5, about 622 Hz.
        const double u = double(i) / double(n);
        // Exponential glide: equal pitch steps in equal times.
        const double f = f0 * std::pow(f1 / f0, u);
        // Rises linearly to 1 at the end of the attack; the exponential fall is timed from there.
        double env = std::min(1.0, t / attack) * std::exp(-std::max(0.0, t - attack) / r.decay);
        const double left = double(r.duration) - t;
        // A half cosine: factor 1 when the release begins, 0.5 midway, nearing 0 at the note's
        // end.
        if (left < release) env *= 0.5 - 0.5 * std::cos(M_PI * left / release);
        double v;
        if (r.wave == "noise") {
            // Relies on unsigned wrap-around; the upper 24 bits are then scaled to -1 up to just
            // below 1.
            rng = rng * 1664525u + 1013904223u;
            const double white = double(rng >> 8) / double(1u << 23) - 1.0;
            // One-pole low-pass, its cut-off gliding with f.
            const double a = 1.0 - std::exp(-kTau * std::min(f, rate * 0.45) / rate);
            low += a * (white - low);
            v = low * 1.8;
        } else {
            // The phase is accumulated rather than computed from t, so the wave stays continuous
            // while f glides.
            phase += f / rate;
            phase -= std::floor(phase);
            // Phase 0 gives -1, 0.25 gives 0 and 0.5 gives 1.
            if (r.wave == "triangle") v = 1.0 - 4.0 * std::fabs(phase - 0.5);
            else v = std::sin(kTau * phase);
            // Dividing by 1 + overtone keeps the mix within -1..1.
            if (r.overtone > 0) v = (v + r.overtone * std::sin(2 * kTau * phase)) / (1.0 + r.overtone);
        }
        // Added, not assigned, because a note longer than noteSpacing overlaps the next one.
        out[start + i] += float(v * env * r.volume);
    }
}

}  // namespace

std::vector<float> SynthesizeSound(const SoundRecipe& r, int sampleRate, unsigned seed) {
    if (!CheckSoundRecipe(r).empty() || sampleRate < 8000) return {};
    const size_t notes = std::max<size_t>(1, r.notes.size());
    // Three notes of 0.2 s spaced 0.08 s apart take 0.2 + 0.08 * 2 = 0.36 s.
    const double total = r.duration + double(r.noteSpacing) * double(notes - 1);
    std::vector<float> out(size_t(total * sampleRate) + 1, 0.0f);
    uint32_t rng = seed * 2654435761u + 1;
    for (size_t k = 0; k < notes; ++k) {
        const double semis = r.notes.empty() ? 0.0 : r.notes[k];
        AddNote(r, std::pow(2.0, semis / 12.0), sampleRate, size_t(double(r.noteSpacing) * double(k) * sampleRate), rng,
                out);
    }
    for (float& x : out) x = std::clamp(x, -1.0f, 1.0f);
    return out;
}

}  // namespace lamplight
