/*
 * Makes the presentation components known to the engine by name, each under a string equal to its
 * class name. A new component class of this kind needs both its include and a Register line here.
 */
#include "presentation/PresentationTypes.h"

#include "engine/core/Registry.h"
#include "game/SplashSceneLoader.h"
#include "presentation/CameraController.h"
#include "presentation/DecorAnchor.h"
#include "presentation/Floater.h"
#include "presentation/GroupCameraController.h"
#include "presentation/LevelCountText.h"
#include "presentation/LevelSelect.h"
#include "presentation/Rotate.h"
#include "presentation/RotateR.h"
#include "presentation/ScreenLayout.h"
#include "presentation/SidewaysRect.h"
#include "presentation/SoundBoard.h"
#include "presentation/SplashLamp.h"

namespace lamplight {

void RegisterPresentationTypes() {
    // The glow classes are not entered here; RegisterPresentationGlow adds those to the same
    // registry.
    auto& r = engine::Registry::Get();
    r.Register<GroupCameraController>("GroupCameraController");
    r.Register<CameraController>("CameraController");
    r.Register<DecorAnchor>("DecorAnchor");
    r.Register<Floater>("Floater");
    r.Register<LevelCountText>("LevelCountText");
    r.Register<ScreenLayout>("ScreenLayout");
    r.Register<SidewaysRect>("SidewaysRect");
    r.Register<Rotate>("Rotate");
    r.Register<RotateR>("RotateR");
    r.Register<LevelSelect>("LevelSelect");
    r.Register<SoundBoard>("SoundBoard");
    // Declared under game/, yet registered here beside the splash lamp.
    r.Register<SplashSceneLoader>("SplashSceneLoader");
    r.Register<SplashLamp>("SplashLamp");
}

}  // namespace lamplight
