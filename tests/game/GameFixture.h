#pragma once
// Plays the real main scene headless on levels written by the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AppSetup.h"
#include "board/Block.h"
#include "board/Pushable.h"
#include "engine/core/Log.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/SaveStore.h"
#include "game/GameManager.h"
#include "game/PlayManager.h"
#include "obstacles/TransformerBlock.h"
#include "player/PlayerController.h"
#include "rules/BoardRules.h"
#include "rules/LevelText.h"
#include "rules/Nrbf.h"
#include "services/local/LocalAdSdk.h"

namespace lamplight::testing {

class GameTest : public ::testing::Test {
protected:
    static constexpr double kDt = 1.0 / 60.0;

    void SetUp() override {
        char tmpl[] = "/tmp/lamplight-test-XXXXXX";
        root_ = mkdtemp(tmpl);
        std::filesystem::create_directories(root_ + "/levels");
        std::filesystem::create_directories(root_ + "/data");
        engine::Log::SetSink(nullptr);
        engine::Log::ClearCapture();
    }
    void TearDown() override {
        session_.reset();
        engine::SaveStore::ResetDefault();
        engine::Preferences::ResetDefault();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // A level in the text format ("P..o" rows, top row first) as resource Levels/LevelN.
    void WriteLevel(int n, const std::string& rows) {
        std::string err;
        auto src = ParseLevelText("level " + std::to_string(n) + "\ngrid\n" + rows, "test", &err);
        ASSERT_TRUE(src) << err;
        auto bytes = WriteLevelNrbf(src->level);
        std::ofstream out(root_ + "/levels/Level" + std::to_string(n) + ".bytes", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // Starts the main scene (shipped levels when useShippedLevels) and runs its first frame.
    void Boot(bool useShippedLevels = false) {
        StartSession(useShippedLevels);
        Frames(1);
    }
    // Starts the main scene without running a frame (to queue input for the first one).
    void StartSession(bool useShippedLevels = false) {
        app::AppOptions o;
        o.headless = true;
        o.debugKeys = true;
        o.scene = "main";
        o.seed = 7;
        o.dataDir = root_ + "/data";
        if (!useShippedLevels) o.levelsDir = root_ + "/levels";
        o.playLevel = playLevel_;
        o.resourceDir = LAMPLIGHT_RESOURCE_DIR;
        session_ = std::make_unique<app::Session>(o);
        std::string err;
        ASSERT_TRUE(session_->Boot(&err)) << err;
        engine::Log::SetSink(nullptr);
    }
    void Restart() {
        session_->Restart();
        engine::Log::SetSink(nullptr);
        Frames(1);
    }
    // Four plain levels and the resume point saved on level 3, the game started again on it,
    // as for a player part-way through.
    void ResumeOnLevelThree() {
        for (int n = 1; n <= 4; ++n) WriteLevel(n, "P.o\n");
        Boot();
        gm().playerData.lastLevel = 3;
        gm().SavePlayerData();
        Restart();
    }

    engine::World& world() { return session_->world(); }
    GameManager& gm() { return *GameManager::Instance; }
    PlayManager& play() { return *PlayManager::Instance; }
    PlayerController& player() { return *gm().playerGo->GetComponent<PlayerController>(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) session_->Frame(kDt);
    }
    void Seconds(double s) { Frames(int(s / kDt + 0.5)); }
    void Key(engine::Key k) {
        world().inputQueue.key(k);
        Frames(1);
    }
    // Closes a house interstitial, as a player does, once it can be closed.
    void CloseAdverts() {
        auto* ads = session_->ads();
        for (int i = 0; ads && ads->state().interstitialShowing && i < 600; ++i) {
            if (ads->CloseInterstitial()) break;
            Frames(1);
        }
        Frames(2);
    }
    void Press() {
        CloseAdverts();
        world().inputQueue.press({float(world().screenWidth) / 2, float(world().screenHeight) / 2});
        Frames(1);
        world().inputQueue.release();
        Frames(1);
    }
    // Runs runner commands ("tap NAME", "swipe left") to their end.
    void Script(const std::string& text) {
        app::ScriptPlayer s;
        std::string err;
        ASSERT_TRUE(s.Load(text, &err)) << err;
        while (s.Step(*session_, kDt, [](const std::string&) {})) {}
    }
    // A scripted swipe, then frames until the piece has come to rest.
    void Swipe(const std::string& dir) {
        Script("swipe " + dir);
        Settle();
    }
    void Settle() {
        for (int i = 0; i < 2000 && player().midMove; ++i) Frames(1);
        Frames(2);
    }
    // An arrow key for the move, then frames until the piece has come to rest.
    void Arrow(Move m) {
        static constexpr engine::Key kKeys[] = {engine::Key::Right, engine::Key::Left, engine::Key::Up,
                                                engine::Key::Down};
        Key(kKeys[size_t(m)]);
        Settle();
    }
    // Frames until no turning square is turning any more.
    void WaitForTurns() {
        for (int i = 0; i < 400; ++i) {
            bool turning = false;
            for (auto& t : world().FindObjectsOfType<TransformerBlock>()) turning |= t->isUsed;
            if (!turning) break;
            Frames(1);
        }
        Frames(2);
    }
    // Follows the hint (H key) until the board is complete, for at most limit + 1 steps.
    void PlayByHints(int limit) {
        for (int step = 0; gm().canMove && step <= limit; ++step) {
            Key(engine::Key::H);
            ASSERT_TRUE(play().hint()) << "after " << step << " moves";
            const Step s = *play().hint();
            if (s.turn) {
                ASSERT_TRUE(engine::Present(play().hintTransformer()));
                play().hintTransformer()->RotateBy(s.right ? 1.0f : -1.0f);
                WaitForTurns();
            } else {
                Arrow(s.move);
            }
        }
    }
    engine::Ref<Pushable> LampAt(float x, float y) {
        auto b = GameManager::GetBlock({x, y});
        return b ? b->pushable : nullptr;
    }
    int LitCount() {
        int n = 0;
        for (auto& p : world().FindObjectsOfType<Pushable>()) n += p->isLit;
        return n;
    }

    // The runner's dump of the world as it stands.
    nlohmann::json Dump() { return nlohmann::json::parse(app::DumpState(world(), session_->ads())); }
    // The engine's analytics events called name, in the order the data folder's log has them.
    std::vector<nlohmann::json> EngineEvents(const std::string& name) {
        std::vector<nlohmann::json> out;
        std::ifstream in(root_ + "/data/events.jsonl");
        for (std::string line; std::getline(in, line);) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object() && j["service"] == "engine" && j["event"] == name) out.push_back(j);
        }
        return out;
    }

    void PlayThrough(int first, int last);

    std::string root_;
    std::string playLevel_;  // the session's --play-level code
    std::unique_ptr<app::Session> session_;
};

}  // namespace lamplight::testing
