#pragma once
// The splash scene's loader: loads the main scene (build index 1) in the background and
// lets it replace the splash no earlier than 2 seconds after the splash was loaded.
#include <memory>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace lamplight {

class SplashSceneLoader : public engine::Component {
public:
    static constexpr int kMainSceneIndex = 1;
    static constexpr double kMinSplashSeconds = 2.0;

    std::shared_ptr<engine::AsyncOperation> async;  // empty until the load starts

    void Start() override;
    void Update() override;
    // Lets the loaded scene replace the splash as soon as the load has finished.
    void ActivateScene();

    static void Reflect(engine::TypeBuilder<SplashSceneLoader>& t);

private:
    engine::Routine load();
};

}  // namespace lamplight
