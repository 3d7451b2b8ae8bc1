/*
 * Fills a freshly built board from the level's optional companion data. The level-built event runs
 * Spawn, which loads and checks the data, turns tiles into transformers and then clones figures
 * onto tiles. The game-start event runs BeforeGameStart, which moves the walkers noted in waiting_
 * to their grid points. Data that fails to parse or to pass the checks places nothing, while a
 * cell without a tile costs only its own entry.
 */
#include "obstacles/ObstacleSpawner.h"

#include <algorithm>

#include "board/Block.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "game/GameManager.h"
#include "obstacles/ObstacleAccess.h"
#include "obstacles/TransformerBlock.h"
#include "obstacles/Walker.h"

namespace lamplight {

using namespace engine;

namespace {
std::string CellName(GridCell c) {
    std::string s(1, '(');
    s += std::to_string(c.x);
    s += ", ";
    s += std::to_string(c.y);
    s += ')';
    return s;
}
Vec2 ToVec(GridCell c) { return {float(c.x), float(c.y)}; }

// Why a companion cannot belong to a w x h board, or empty. A cell off the board is only
// skipped with a warning when placed; one further out than the largest board reaches, a
// reach past the board's larger side (its square's cost grows with the square), or more
// entries than the board has cells mean the file is damaged.
std::string ExtrasProblem(const LevelExtras& e, int w, int h) {
    // The larger side is the limit for both directions: a 5 x 8 board accepts a reach of 8 and
    // refuses 9.
    const int side = std::max(w, h);
    // Kept in 64 bits so that the sums with w and h below cannot overflow.
    const int64_t far = GameManager::maxBoardSide;
    const size_t cells = size_t(w) * size_t(h);
    const std::string board = std::to_string(w) + " x " + std::to_string(h) + " board";
    // The margin is the same on each side: for a board 5 wide, x may run from -far to far + 4.
    const auto farOut = [&](GridCell c) { return c.x < -far || c.x >= w + far || c.y < -far || c.y >= h + far; };
    const auto tooMany = [&](const char* what, size_t n) {
        return std::string(what) + " has " + std::to_string(n) + " entries, more than the " + board + " has cells";
    };
    // Counts are tested before the loops, which bounds the work spent on the lists. A 3 x 4 board
    // allows up to 12 entries of each kind.
    if (e.transformers.size() > cells) return tooMany("transformers", e.transformers.size());
    if (e.walkers.size() > cells) return tooMany("walkers", e.walkers.size());
    if (e.passengers.size() > cells) return tooMany("passengers", e.passengers.size());
    if (e.patrols.size() > cells) return tooMany("patrols", e.patrols.size());
    for (size_t i = 0; i < e.transformers.size(); ++i) {
        const TransformerPlacement& t = e.transformers[i];
        const std::string where = "transformers[" + std::to_string(i) + "]";
        if (t.reach > side)
            return where + ".reach " + std::to_string(t.reach) + " is beyond the " + board + "'s larger side";
        if (farOut({t.x, t.y})) return where + " " + CellName({t.x, t.y}) + " lies far outside the " + board;
    }
    // Returns the first offending cell's message, or an empty string when the list passes, so
    // callers can hand the result straight on.
    const auto checkCells = [&](const char* what, const std::vector<GridCell>& list) -> std::string {
        for (size_t i = 0; i < list.size(); ++i)
            if (farOut(list[i]))
                return std::string(what) + "[" + std::to_string(i) + "] " + CellName(list[i]) +
                    " lies far outside the " + board;
        return {};
    };
    if (auto p = checkCells("walkers", e.walkers); !p.empty()) return p;
    if (auto p = checkCells("passengers", e.passengers); !p.empty()) return p;
    for (size_t i = 0; i < e.patrols.size(); ++i) {
        const std::string what = "patrols[" + std::to_string(i) + "]";
        // A route may name a cell twice, but its length is still held to the number of cells on
        // the board.
        if (e.patrols[i].size() > cells) return tooMany(what.c_str(), e.patrols[i].size());
        if (auto p = checkCells(what.c_str(), e.patrols[i]); !p.empty()) return p;
    }
    return {};
}
}  // namespace

// A missing resource leaves error untouched, and only a failed parse writes to it. The caller can
// therefore tell the two empty results apart, provided it passes in an empty string. A null error
// is allowed and drops the reason.
std::optional<LevelExtras> ObstacleSpawner::LoadLevelExtras(int levelNum, std::string* error) {
    const std::string name = "Levels/Level" + std::to_string(levelNum) + "-extras";
    auto text = Resources::LoadText(name);
    if (!text) return std::nullopt;
    std::string reason;
    auto extras = ParseLevelExtrasJson(*text, &reason);
    if (!extras && error) *error = name + ": " + reason;
    return extras;
}

void ObstacleSpawner::Awake() {
    // The event handlers keep only a weak link, so a subscription does not keep the spawner alive,
    // and a call that comes after its destruction does nothing.
    std::weak_ptr<Component> self = weak_from_this();
    const auto call = [self](void (ObstacleSpawner::*fn)()) {
        return [self, fn] {
            if (auto c = self.lock(); c && !c->destroyed()) (static_cast<ObstacleSpawner&>(*c).*fn)();
        };
    };
    builtId_ = GameManager::OnLevelBuilt.Subscribe(call(&ObstacleSpawner::Spawn));
    // Subscribed before any walker it creates, so it runs first when the game starts.
    startId_ = GameManager::OnGameStart.Subscribe(call(&ObstacleSpawner::BeforeGameStart));
}

void ObstacleSpawner::OnDestroy() {
    GameManager::OnLevelBuilt.Unsubscribe(builtId_);
    GameManager::OnGameStart.Unsubscribe(startId_);
}

// Needs a present game manager with a level container, which Spawn has checked. Returns null after
// a warning when the template or the tile is missing; if both are, the warning names the template.
Ref<GameObject> ObstacleSpawner::PlaceFigure(const Template& tmpl, GridCell cell, const char* what) {
    auto& gm = GameManager::Instance;
    auto tile = GameManager::GetBlock(ToVec(cell));
    if (!tmpl || !Present(tile)) {
        Log::Warning(std::string("No ") + (tmpl ? "tile" : "template") + " for the " + what + " at " + CellName(cell));
        return nullptr;
    }
    auto go = world().Instantiate(tmpl.root, gm->levelContainer.get());
    // The clone keeps its own height unless it is an Obstacle. Then yOffset decides, because its
    // moves use that height too and the figure would otherwise jump on its first step.
    float y = go->position().y;
    if (auto o = go->GetComponent<Obstacle>()) y = ObstacleAccess::yOffset(*o);
    const Vec3 p = tile->gameObject().position();
    go->SetPosition({p.x, y, p.z});
    figures_.push_back(go);
    return go;
}

void ObstacleSpawner::Spawn() {
    // Cleared before the early returns below, so a level without extras does not keep the previous
    // board's entries, nor walkers still waiting for a start.
    figures_.clear();
    transformers_.clear();
    waiting_.clear();
    auto& gm = GameManager::Instance;
    if (!Present(gm) || !gm->levelContainer) return;
    // Stays empty for the daily puzzle and for a level without a companion, so neither of them
    // logs a warning.
    std::string error;
    // The daily puzzle is generated without figures or transformers.
    auto extras = gm->playingDaily ? std::nullopt : LoadLevelExtras(gm->currentLevelNum, &error);
    if (!extras) {
        if (!error.empty()) Log::Warning("Level extras not placed: " + error);
        return;
    }
    // The limits need the board's size, so they apply when the level has a layout. They run before
    // anything is placed, so a refused file does not leave a half-filled board.
    if (const auto& level = gm->currentLevel(); level && level->levelLayout) {
        const CellGrid& grid = *level->levelLayout;
        if (std::string problem = ExtrasProblem(*extras, grid.width(), grid.height()); !problem.empty()) {
            Log::Warning("Level extras not placed: Levels/Level" + std::to_string(gm->currentLevelNum) +
                         "-extras: " + problem);
            return;
        }
    }

    for (const TransformerPlacement& t : extras->transformers) {
        auto tile = GameManager::GetBlock({float(t.x), float(t.y)});
        if (!Present(tile)) {
            Log::Warning("No tile for the transformer at " + CellName({t.x, t.y}));
            continue;
        }
        GameObject& go = tile->gameObject();
        auto box = go.AddComponent<BoxCollider>();
        box->center = colliderCenter;
        box->size = colliderSize;
        // The fields are set before the component joins the tile, so the marker template is in
        // place by the time Start reads it.
        auto tb = std::make_shared<TransformerBlock>();
        tb->reach = t.reach;
        tb->threshold = transformerThreshold;
        tb->reverseTemplateGo = transformerMarker;
        if (transformerGraphics) tb->graphicsGo = world().Instantiate(transformerGraphics.root, &go);
        go.AddComponent(tb);
        transformers_.push_back(tb);
    }
    // Every transformer collects its square once all of them stand on the board.
    for (auto& tb : transformers_) tb->Init();

    // Walkers are noted with their cell because BeforeGameStart has to move them once more;
    // patrols and passengers need no such step.
    for (const GridCell& c : extras->walkers)
        if (auto go = PlaceFigure(walkerTemplate, c, "walker"))
            if (auto w = go->GetComponent<Walker>()) waiting_.push_back({w, c});
    for (const auto& route : extras->patrols) {
        if (route.empty()) continue;
        auto go = PlaceFigure(patrolTemplate, route.front(), "patrol");
        auto patrol = go ? go->GetComponent<PatrolingChar>() : nullptr;
        if (!patrol) continue;
        // A patrol does not work out its cell from its position as a plain obstacle does, and its
        // first leg looks up the tile it leaves by myPos.
        ObstacleAccess::myPos(*patrol) = ToVec(route.front());
        auto& points = ObstacleAccess::patrolPoints(*patrol);
        points.clear();
        for (const GridCell& c : route)
            if (auto b = GameManager::GetBlock(ToVec(c)); Present(b)) points.push_back(b);
        // The figure already stands on the first point, so it heads for the second. Cells without
        // a tile were dropped above, so the index counts the kept ones: with (1, 1), (9, 9), (1,
        // 4) and no tile at (9, 9), point 1 is (1, 4).
        ObstacleAccess::currentPoint(*patrol) = points.size() > 1 ? 1 : 0;
    }
    for (const GridCell& c : extras->passengers) PlaceFigure(passengerTemplate, c, "passenger");
}

void ObstacleSpawner::BeforeGameStart() {
    // A walker reads its start cell from its world position, rounded; the board stands half
    // a cell off the grid, so each is put on its cell's grid point just before it reads it.
    // Its first move, started in the same call, puts it back over its tile.
    for (auto& [walker, cell] : waiting_) {
        if (!Present(walker)) continue;
        const Vec3 p = walker->gameObject().position();
        walker->gameObject().SetPosition({float(cell.x), p.y, float(cell.y)});
    }
    // Emptied so that another game start on the same board does not send the walkers back to their
    // first cells.
    waiting_.clear();
}

// The three private lists are left out, since Spawn rebuilds them for each board.
void ObstacleSpawner::Reflect(TypeBuilder<ObstacleSpawner>& t) {
    t.field("walkerTemplate", &ObstacleSpawner::walkerTemplate)
        .field("patrolTemplate", &ObstacleSpawner::patrolTemplate)
        .field("passengerTemplate", &ObstacleSpawner::passengerTemplate)
        .field("transformerGraphics", &ObstacleSpawner::transformerGraphics)
        .field("transformerMarker", &ObstacleSpawner::transformerMarker)
        .field("transformerThreshold", &ObstacleSpawner::transformerThreshold)
        .field("colliderCenter", &ObstacleSpawner::colliderCenter)
        .field("colliderSize", &ObstacleSpawner::colliderSize);
}

}  // namespace lamplight
