/*
 * Keeps named sounds and plays them through a replaceable device, with one shared state behind all
 * the static calls. Define stores the samples and uploads them; Play turns a sound handle, which
 * is an index into the sound list, into the device's own buffer handle. The samples stay in memory
 * after the upload so that Install can hand them to the next device. WriteWav stands apart and
 * touches none of this state.
 */
#include "engine/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

struct Sound {
    std::string name;
    std::vector<float> samples;
    int rate = 44100;
    // Handle from the current device, or -1 when it refused the samples; it means nothing to
    // another device.
    int buffer = -1;
};

struct State {
    std::unique_ptr<AudioDevice> device = MakeSilentDevice();
    std::vector<Sound> sounds;
    float master = 1;
    unsigned holds = 0;
    int64_t frame = 0;
    std::array<Mixer::Played, Mixer::kHistory> history{};
    uint64_t played = 0;
};

State& S() {
    static State s;
    return s;
}

// Name and Samples return references, so an invalid handle needs lasting empty objects to refer
// to.
const std::string kNoName;
const std::vector<float> kNoSamples;

bool Valid(int sound) { return sound >= 0 && size_t(sound) < S().sounds.size(); }

}  // namespace

void Mixer::Install(std::unique_ptr<AudioDevice> device) {
    auto& s = S();
    if (s.device) {
        // Buffers go back to the device that issued them, before it is replaced.
        s.device->StopAll();
        for (auto& snd : s.sounds)
            if (snd.buffer >= 0) s.device->Release(snd.buffer);
    }
    s.device = device ? std::move(device) : MakeSilentDevice();
    for (auto& snd : s.sounds) snd.buffer = s.device->Upload(snd.samples, snd.rate);
}

const char* Mixer::deviceName() { return S().device->name(); }

int Mixer::Define(const std::string& name, std::vector<float> samples, int sampleRate) {
    auto& s = S();
    int id = Find(name);
    // A known name keeps its handle, so handles held by callers stay good after a redefinition.
    if (id < 0) {
        id = int(s.sounds.size());
        s.sounds.push_back({name, {}, sampleRate, -1});
    }
    Sound& snd = s.sounds[size_t(id)];
    if (snd.buffer >= 0) s.device->Release(snd.buffer);
    snd.samples = std::move(samples);
    snd.rate = sampleRate;
    snd.buffer = s.device->Upload(snd.samples, snd.rate);
    return id;
}

int Mixer::Find(const std::string& name) {
    auto& v = S().sounds;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].name == name) return int(i);
    return -1;
}

const std::string& Mixer::Name(int sound) { return Valid(sound) ? S().sounds[size_t(sound)].name : kNoName; }
const std::vector<float>& Mixer::Samples(int sound) {
    return Valid(sound) ? S().sounds[size_t(sound)].samples : kNoSamples;
}
int Mixer::SampleRate(int sound) { return Valid(sound) ? S().sounds[size_t(sound)].rate : 0; }

bool Mixer::Play(int sound, float gain, float pitch) {
    auto& s = S();
    if (!Valid(sound) || s.holds) return false;
    const Sound& snd = s.sounds[size_t(sound)];
    const float g = std::clamp(gain * s.master, 0.0f, 1.0f);
    pitch = std::clamp(pitch, 0.25f, 4.0f);
    // A sound the device refused is silent here but still enters the history and counts as played.
    if (snd.buffer >= 0) s.device->Play(snd.buffer, g, pitch);
    // The history is a ring: with 256 slots, play number 256 (counting from 0) overwrites slot 0.
    s.history[s.played % kHistory] = {sound, g, pitch, s.frame};
    ++s.played;
    return true;
}

void Mixer::SetMasterVolume(float v) { S().master = std::clamp(v, 0.0f, 1.0f); }
float Mixer::masterVolume() { return S().master; }

void Mixer::SetHold(Hold reason, bool on) {
    auto& s = S();
    const unsigned before = s.holds;
    s.holds = on ? (s.holds | reason) : (s.holds & ~unsigned(reason));
    // Voices are stopped only on the step from no hold to some. Muted then paused gives 1, then 3,
    // with one StopAll; lifting the mute leaves 2, still quiet.
    if (!before && s.holds) s.device->StopAll();
}
bool Mixer::held() { return S().holds != 0; }
bool Mixer::holding(Hold reason) { return (S().holds & reason) != 0; }
void Mixer::SetFrame(int64_t frame) { S().frame = frame; }
void Mixer::Tick() { S().device->Tick(); }

std::vector<Mixer::Played> Mixer::History() {
    auto& s = S();
    std::vector<Played> out;
    const uint64_t n = std::min<uint64_t>(s.played, kHistory);
    // After 300 plays this walks 44 to 299, oldest first.
    for (uint64_t i = s.played - n; i < s.played; ++i) out.push_back(s.history[i % kHistory]);
    return out;
}
uint64_t Mixer::playedCount() { return S().played; }
void Mixer::ClearHistory() { S().played = 0; }

void Mixer::Reset() {
    // Runs before the list is cleared, since Install needs the sounds to release their buffers.
    Install(nullptr);
    auto& s = S();
    s.sounds.clear();
    s.holds = 0;
    s.master = 1;
    s.played = 0;
}

bool WriteWav(const std::string& path, const std::vector<float>& samples, int sampleRate, std::string* error) {
    // Built in memory and written with C stdio: the browser build then carries no streams.
    std::vector<unsigned char> out;
    out.reserve(44 + samples.size() * 2);
    auto text = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    auto u32 = [&](uint32_t v) {
        out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    };
    auto u16 = [&](uint16_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    const uint32_t bytes = uint32_t(samples.size() * 2);
    text("RIFF");
    // The RIFF size leaves out its own 8 bytes: 44 of header less 8 is 36.
    u32(36 + bytes);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(uint32_t(sampleRate));
    u32(uint32_t(sampleRate) * 2);
    u16(2);
    u16(16);
    text("data");
    u32(bytes);
    for (float x : samples) u16(uint16_t(int16_t(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f))));
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *error = "cannot write " + path;
        return false;
    }
    const bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose flushes buffered data and can fail even after a full fwrite. It is called first so
    // the file is closed either way.
    if (std::fclose(f) != 0 || !written) {
        *error = "write failed: " + path;
        return false;
    }
    return true;
}

}  // namespace engine
