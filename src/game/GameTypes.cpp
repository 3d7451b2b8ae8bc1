/*
 * Prepares the game at start-up in two independent steps: one enters component types in the
 * engine's registry under text names, the other copies compile-time definitions into static
 * settings.
 */
#include "game/GameTypes.h"

#include "board/Block.h"
#include "board/Pushable.h"
#include "engine/core/Registry.h"
#include "engine/render/EngineTypes.h"
#include "game/DailyPuzzle.h"
#include "game/GameManager.h"
#include "game/LevelEditor.h"
#include "game/PlayManager.h"
#include "game/SharedLevel.h"
#include "obstacles/ObstacleTypes.h"
#include "player/PlayerController.h"
#include "presentation/GlowTypes.h"
#include "presentation/PresentationTypes.h"
#include "services/ServiceTypes.h"

// The addresses are build settings (CMake cache variables), passed as definitions.
namespace lamplight {

void RegisterGameTypes() {
    // The engine's types go in before the game's own.
    engine::RegisterEngineTypes();
    auto& r = engine::Registry::Get();
    r.Register<LevelObject>("LevelObject");
    // Block and Pushable are entered with LevelObject as a second type, so LevelObject itself is
    // entered first.
    r.Register<Block, LevelObject>("Block");
    r.Register<Pushable, LevelObject>("Pushable");
    r.Register<PlayerController>("PlayerController");
    r.Register<GameManager>("GameManager");
    r.Register<PlayManager>("PlayManager");
    r.Register<DailyPuzzle>("DailyPuzzle");
    r.Register<SharedLevel>("SharedLevel");
    r.Register<LevelEditor>("LevelEditor");
    RegisterObstacleTypes();
    RegisterPresentationTypes();
    RegisterPresentationGlow();
    RegisterServiceTypes();
}

// The build must define all three macros or this does not compile. The targets are statics, so no
// manager has to exist yet.
void ApplyBuildSettings() {
    GameManager::storeUrl = LAMPLIGHT_STORE_URL;
    GameManager::privacyPolicyUrl = LAMPLIGHT_PRIVACY_URL;
    GameManager::termsUrl = LAMPLIGHT_TERMS_URL;
}

}  // namespace lamplight
