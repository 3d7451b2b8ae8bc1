// The OpenAL device: OpenAL Soft natively; under Emscripten its built-in OpenAL over Web
// Audio, whose context starts suspended and resumes on the page's first touch, click or
// key press (the browser allows sound only after a user gesture).
#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <unistd.h>
#endif

#include "engine/audio/Mixer.h"

namespace engine {
namespace {

#ifndef __EMSCRIPTEN__
// Probing the sound systems makes the libraries below OpenAL print to stderr when there is
// no device; the outcome is reported once by the caller instead.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(2);
        const int null = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, 2);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, 2);
            close(saved_);
        }
    }

private:
    int saved_ = -1;
};
#else
struct QuietStderr {
    QuietStderr() {}
    ~QuietStderr() {}
};
#endif

class OpenALDevice final : public AudioDevice {
public:
    static constexpr int kVoices = 12;

    ~OpenALDevice() override {
        if (context_) {
            StopAll();
            alDeleteSources(kVoices, sources_.data());
            for (ALuint b : buffers_)
                if (b) alDeleteBuffers(1, &b);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context_);
        }
        if (device_) alcCloseDevice(device_);
    }

    bool Open(std::string* why) {
        // OpenAL Soft keeps its log quiet unless the user asks for it (ALSOFT_LOGLEVEL).
        setenv("ALSOFT_LOGLEVEL", "0", 0);
        {
            QuietStderr quiet;
            device_ = alcOpenDevice(nullptr);
        }
        if (!device_) {
            *why = "no sound device could be opened";
            return false;
        }
        context_ = alcCreateContext(device_, nullptr);
        if (!context_ || !alcMakeContextCurrent(context_)) {
            *why = "the sound device refused a context";
            return false;
        }
        alGetError();
        alGenSources(kVoices, sources_.data());
        if (alGetError() != AL_NO_ERROR) {
            *why = "the sound device has no voices";
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context_);
            context_ = nullptr;
            return false;
        }
        for (ALuint s : sources_) alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        return true;
    }

    int Upload(const std::vector<float>& samples, int sampleRate) override {
        std::vector<int16_t> pcm(samples.size());
        for (size_t i = 0; i < samples.size(); ++i)
            pcm[i] = int16_t(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
        alGetError();
        ALuint b = 0;
        alGenBuffers(1, &b);
        alBufferData(b, AL_FORMAT_MONO16, pcm.data(), ALsizei(pcm.size() * sizeof(int16_t)), sampleRate);
        if (alGetError() != AL_NO_ERROR) {
            if (b) alDeleteBuffers(1, &b);
            return -1;
        }
        buffers_.push_back(b);
        return int(buffers_.size() - 1);
    }

    void Release(int buffer) override {
        if (buffer < 0 || size_t(buffer) >= buffers_.size() || !buffers_[size_t(buffer)]) return;
        const ALuint b = buffers_[size_t(buffer)];
        // A voice still holding the buffer lets it go first.
        for (ALuint s : sources_) {
            ALint cur = 0;
            alGetSourcei(s, AL_BUFFER, &cur);
            if (ALuint(cur) == b) {
                alSourceStop(s);
                alSourcei(s, AL_BUFFER, 0);
            }
        }
        alDeleteBuffers(1, &b);
        buffers_[size_t(buffer)] = 0;
    }

    void Play(int buffer, float gain, float pitch) override {
        if (buffer < 0 || size_t(buffer) >= buffers_.size() || !buffers_[size_t(buffer)]) return;
        // A free voice, else the one started longest ago.
        int pick = -1;
        for (int i = 0; i < kVoices && pick < 0; ++i) {
            ALint state = 0;
            alGetSourcei(sources_[size_t(i)], AL_SOURCE_STATE, &state);
            if (state != AL_PLAYING) pick = i;
        }
        if (pick < 0) pick = int(std::min_element(started_.begin(), started_.end()) - started_.begin());
        const ALuint s = sources_[size_t(pick)];
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, ALint(buffers_[size_t(buffer)]));
        alSourcef(s, AL_GAIN, gain);
        alSourcef(s, AL_PITCH, pitch);
        alSourcePlay(s);
        started_[size_t(pick)] = ++serial_;
    }

    // One voice at a time: Emscripten's alSourceStopv hands source names where it wants
    // sources and throws.
    void StopAll() override {
        if (!context_) return;
        for (ALuint s : sources_) alSourceStop(s);
    }

    const char* name() const override { return "OpenAL"; }

private:
    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    std::array<ALuint, kVoices> sources_{};
    std::array<uint64_t, kVoices> started_{};
    std::vector<ALuint> buffers_;
    uint64_t serial_ = 0;
};

}  // namespace

std::unique_ptr<AudioDevice> MakeOpenALDevice(std::string* why) {
    auto d = std::make_unique<OpenALDevice>();
    if (!d->Open(why)) return nullptr;
    return d;
}

}  // namespace engine
