/*
 * Starts the main scene's load with activation held back, then releases it from Update once the
 * minimum splash time has passed.
 */
#include "game/SplashSceneLoader.h"

#include "engine/core/Log.h"

namespace lamplight {

void SplashSceneLoader::Start() { StartRoutine(load()); }

engine::Routine SplashSceneLoader::load() {
    engine::Log::Warning("Started loading the main scene in the background");
    async = world().LoadSceneAsync(kMainSceneIndex);
    async->allowSceneActivation = false;
    // Held back, the load does not finish; once allowed, the switch destroys this routine.
    while (!async->isDone) co_await engine::WaitNextFrame();
}

void SplashSceneLoader::Update() {
    // From then on ActivateScene runs each frame; setting the flag again changes nothing, and a
    // load not yet started is picked up on a later frame.
    if (world().time.timeSinceLevelLoad() < kMinSplashSeconds) return;
    ActivateScene();
}

void SplashSceneLoader::ActivateScene() {
    if (async) async->allowSceneActivation = true;
}

void SplashSceneLoader::Reflect(engine::TypeBuilder<SplashSceneLoader>& t) {
    t.op("ActivateScene", &SplashSceneLoader::ActivateScene);
}

}  // namespace lamplight
