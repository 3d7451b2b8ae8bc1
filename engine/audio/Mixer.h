#pragma once
// Sound playback: a small mixer over an audio device. Sounds are sample buffers defined
// once by name (the game synthesises them at start-up); playing one is a handle lookup and
// a device call, so a steady frame allocates nothing. While anything holds the mixer quiet
// (the player turned sound off, the app is paused or hidden, an advert shows) plays are
// dropped and the voices that sound are stopped.
//
// Devices, chosen by file in the build: OpenAL (AudioOpenAL.cpp; OpenAL Soft natively,
// the browser's Web Audio under Emscripten) and the silent device (AudioSilent.cpp) for
// headless runs and machines without an audio device.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Takes mono samples in -1..1; returns a handle, or -1 when the device refused them.
    virtual int Upload(const std::vector<float>& samples, int sampleRate) = 0;
    virtual void Release(int buffer) = 0;
    // Starts the buffer on a free voice (or the oldest one).
    virtual void Play(int buffer, float gain, float pitch) = 0;
    virtual void StopAll() = 0;
    // Called once a frame: lets a device that must be woken up (the browser's) do so.
    virtual void Tick() {}
    virtual const char* name() const = 0;
};

// A device that plays nothing.
std::unique_ptr<AudioDevice> MakeSilentDevice();
// The OpenAL device, or nullptr with the reason when no sound device can be opened.
// Only in builds that compile AudioOpenAL.cpp (LAMPLIGHT_WITH_OPENAL).
std::unique_ptr<AudioDevice> MakeOpenALDevice(std::string* why);

class Mixer {
public:
    // Why the mixer is quiet; several may hold at once.
    enum Hold : unsigned { kMuted = 1, kPaused = 2, kAdvert = 4 };

    struct Played {
        int sound = -1;
        float gain = 0, pitch = 1;
        int64_t frame = 0;
    };
    static constexpr size_t kHistory = 256;

    // Replaces the device (nullptr: the silent one); defined sounds are uploaded to it.
    static void Install(std::unique_ptr<AudioDevice> device);
    static const char* deviceName();
    // Defines (or redefines) a sound by name; returns its handle.
    static int Define(const std::string& name, std::vector<float> samples, int sampleRate);
    static int Find(const std::string& name);  // -1 when undefined
    static const std::string& Name(int sound);
    static const std::vector<float>& Samples(int sound);
    static int SampleRate(int sound);

    // Plays a sound at gain (times the master volume) and pitch (1 = as defined). Returns
    // false, and records nothing, when the sound is undefined or the mixer is held quiet.
    static bool Play(int sound, float gain = 1, float pitch = 1);
    static void SetMasterVolume(float v);
    static float masterVolume();
    static void SetHold(Hold reason, bool on);
    static bool held();
    static bool holding(Hold reason);
    static void SetFrame(int64_t frame);  // stamps the history entries
    static void Tick();

    // The last kHistory sounds played, oldest first, and the number played in all.
    static std::vector<Played> History();
    static uint64_t playedCount();
    static void ClearHistory();
    // Forgets every sound and hold and returns to the silent device.
    static void Reset();
};

// Writes mono samples as a 16-bit PCM WAV file; false with the reason.
bool WriteWav(const std::string& path, const std::vector<float>& samples, int sampleRate, std::string* error);

}  // namespace engine
