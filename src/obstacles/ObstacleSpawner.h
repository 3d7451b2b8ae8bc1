#pragma once
// Brings a level's figures and transformers onto its board. The level file has no kinds
// for them; a level may have a companion resource "Levels/LevelN-extras" (JSON, written
// by the build from the level's text source) that names their cells. After every level
// load the spawner places them: figures as children of the level container, so the next
// load removes them with the board; transformers on the tiles they stand on.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "rules/LevelText.h"

namespace lamplight {

class Walker;
class TransformerBlock;

class ObstacleSpawner : public engine::Component {
public:
    engine::Template walkerTemplate;
    engine::Template patrolTemplate;
    engine::Template passengerTemplate;
    engine::Template transformerGraphics;  // the transformer's model, placed under its tile
    engine::Template transformerMarker;    // the transformer's marker (its reverseTemplateGo)
    engine::Vec2 transformerThreshold{0, 0};
    engine::Vec3 colliderCenter{0, 0, 0};  // the press collider on the transformer's tile
    engine::Vec3 colliderSize{1, 1, 1};

    void Awake() override;
    void OnDestroy() override;

    // What the board on screen got, in placement order (entries go absent with the board).
    const std::vector<engine::Ref<engine::GameObject>>& figures() const { return figures_; }
    const std::vector<engine::Ref<TransformerBlock>>& transformers() const { return transformers_; }

    // The companion resource of level n: nothing when the level has none; nothing and an
    // error text when it is damaged.
    static std::optional<LevelExtras> LoadLevelExtras(int levelNum, std::string* error);
    static void Reflect(engine::TypeBuilder<ObstacleSpawner>& t);

private:
    void Spawn();
    void BeforeGameStart();
    engine::Ref<engine::GameObject> PlaceFigure(const engine::Template& tmpl, GridCell cell, const char* what);
    struct WalkerStart {
        engine::Ref<Walker> walker;
        GridCell cell;
    };
    std::vector<engine::Ref<engine::GameObject>> figures_;
    std::vector<engine::Ref<TransformerBlock>> transformers_;
    std::vector<WalkerStart> waiting_;
    int builtId_ = 0, startId_ = 0;
};

}  // namespace lamplight
