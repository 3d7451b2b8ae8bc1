#pragma once
// The real main scene, with helpers for figures, transformers and level companions.
#include <fstream>
#include <string>
#include <vector>

#include "../game/GameFixture.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "obstacles/ObstacleAccess.h"
#include "obstacles/ObstacleSpawner.h"
#include "obstacles/Passenger.h"
#include "obstacles/PatrolingChar.h"
#include "obstacles/TransformerBlock.h"
#include "obstacles/Walker.h"

namespace lamplight::testing {

using engine::Ref;
using engine::Vec2;
using engine::Vec3;
using A = ObstacleAccess;

class ObstacleTest : public GameTest {
protected:
    // The companion resource of level n (Levels/LevelN-extras).
    void WriteExtras(int n, const std::string& json) {
        std::ofstream out(root_ + "/levels/Level" + std::to_string(n) + "-extras.json", std::ios::binary);
        out << json;
    }

    // A fresh session on fresh data (a completed level would move the resume point on); the
    // old session goes first, so its shutdown cannot clear the new one's statics.
    void Reboot() {
        session_.reset();
        engine::SaveStore::ResetDefault();
        engine::Preferences::ResetDefault();
        std::filesystem::remove_all(root_ + "/data");
        std::filesystem::create_directories(root_ + "/data");
        Boot();
    }

    Ref<Block> Tile(float x, float y) { return GameManager::GetBlock({x, y}); }

    // A component of type T on a new object at a world position (under the level container
    // when onBoard, so the next load removes it).
    template <class T>
    Ref<T> Spawn(Vec3 worldPos, bool onBoard = false) {
        auto go = world().CreateObject(typeid(T).name(), onBoard ? gm().levelContainer.get() : nullptr);
        go->SetPosition(worldPos);
        return go->template AddComponent<T>();
    }
    // The world point whose rounding a walker reads as the cell (x, y) at game start.
    static Vec3 GridPoint(float x, float y) { return {x, 0.5f, y}; }
    // A world position over the tile at a cell, at the figures' height.
    Vec3 Over(float x, float y) {
        Vec3 p = Tile(x, y)->gameObject().position();
        return {p.x, 0.5f, p.z};
    }

    Ref<TransformerBlock> AddTransformer(float x, float y, int reach = 1) {
        auto& go = Tile(x, y)->gameObject();
        auto box = go.AddComponent<engine::BoxCollider>();
        box->size = {1, 0.5f, 1};
        auto tb = go.AddComponent<TransformerBlock>();
        tb->reach = reach;
        tb->threshold = {0.04f, 0.025f};
        return tb;
    }

    // Whole pixels, so that drags measured from there are exact.
    Vec2 ScreenOf(const engine::GameObject& go) {
        Vec3 s = world().mainCamera()->WorldToScreenPoint(go.position());
        return {std::round(s.x), std::round(s.y)};
    }
    // Presses the pointer on an object as the runner's tap does (collider press and pointer).
    void PressOn(engine::GameObject& go) {
        pointer_ = ScreenOf(go);
        world().inputQueue.press(pointer_);
        world().PressObject(&go);
        Frames(1);
    }
    void PressAt(Vec2 px) {
        pointer_ = px;
        world().inputQueue.press(px);
        Frames(1);
    }
    // Drags by a fraction of the screen over three frames, keeping the pointer down.
    void Drag(float fx, float fy) {
        const Vec2 from = pointer_;
        for (int i = 1; i <= 3; ++i) {
            pointer_ = {from.x + fx * float(world().screenWidth) * float(i) / 3,
                        from.y + fy * float(world().screenHeight) * float(i) / 3};
            world().inputQueue.move(pointer_);
            Frames(1);
        }
    }
    void Release() {
        world().inputQueue.release();
        Frames(1);
    }
    // Runs frames until the transformer has finished its turn (bounded).
    void AwaitTurn(const TransformerBlock& tb) {
        for (int i = 0; i < 400 && tb.isUsed; ++i) Frames(1);
        Frames(1);
    }

    Vec2 pointer_;
};

}  // namespace lamplight::testing
