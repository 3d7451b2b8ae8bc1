/*
 * Accepts sounds without playing them: Upload hands out 0, 1, 2 and so on, so callers see valid
 * handles, and the playback calls do nothing.
 */
#include "engine/audio/Mixer.h"

namespace engine {
namespace {
class SilentDevice final : public AudioDevice {
public:
    int Upload(const std::vector<float>&, int) override { return next_++; }
    void Release(int) override {}
    void Play(int, float, float) override {}
    void StopAll() override {}
    const char* name() const override { return "silent"; }

private:
    int next_ = 0;
};
}  // namespace

std::unique_ptr<AudioDevice> MakeSilentDevice() { return std::make_unique<SilentDevice>(); }

}  // namespace engine
