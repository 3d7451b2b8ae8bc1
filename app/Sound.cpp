/*
 * Gives the mixer its output device, OpenAL when built in and able to open, otherwise the silent
 * one, and replaces it with null at close.
 */
#include "Frontends.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"

namespace lamplight::app {

void OpenSound() {
#ifdef LAMPLIGHT_WITH_OPENAL
    std::string why;
    if (auto device = engine::MakeOpenALDevice(&why)) {
        engine::Mixer::Install(std::move(device));
        return;
    }
    engine::Log::Info("Sound: " + why + ", playing silently");
#else
    engine::Log::Info("Sound: built without a sound device, playing silently");
#endif
    // Also reached when OpenAL fails to open, since only success returns early.
    engine::Mixer::Install(engine::MakeSilentDevice());
}

void CloseSound() { engine::Mixer::Install(nullptr); }

}  // namespace lamplight::app
