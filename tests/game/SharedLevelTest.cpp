// Levels passed on as codes: opened from the command line's code through the real main
// scene, refused with a message when damaged, played to completion, shared from the HUD.
#include <nlohmann/json.hpp>

#include "GameFixture.h"
#include "engine/platform/Resources.h"
#include "game/PlayManager.h"
#include "game/SharedLevel.h"
#include "obstacles/TransformerBlock.h"
#include "rules/ShareCode.h"

namespace lamplight::testing {
namespace {

using nlohmann::json;

class SharedLevelTest : public GameTest {
protected:
    SharedLevel& shared() { return *SharedLevel::Instance; }
    // The board as the runner dumps it: every tile, lamp, the ball, transformers, figures.
    json Board() {
        json d = Dump();
        json b;
        for (const char* k : {"tiles", "lamps", "transformers", "figures"}) b[k] = d[k];
        for (auto& t : b["transformers"]) t.erase("viewport");
        for (auto& l : b["lamps"]) l.erase("color"), l.erase("emission");  // each load picks a palette
        b["ball"] = d["player"]["myPos"];
        return b;
    }
    // Four plain levels and the resume point on level 3, as a player part-way through.
    void BootOnLevelThree() {
        ResumeOnLevelThree();
        Frames(2);
        ASSERT_EQ(gm().currentLevelNum, 3);
    }
    static std::string CodeOf(const std::string& text) {
        std::string err;
        auto src = ParseLevelText("level 1\n" + text, "test", &err);
        EXPECT_TRUE(src) << err;
        auto code = src ? EncodeShareCode(*src, &err) : std::nullopt;
        EXPECT_TRUE(code) << err;
        return code.value_or("");
    }
};

// The code the Share control gives for each shipped level opens the same board, with the
// same par, and leaves the player's level number alone.
TEST_F(SharedLevelTest, EveryShippedLevelsCodeOpensTheSameBoard) {
    Boot(/*useShippedLevels=*/true);
    int last = 0;
    while (engine::Resources::Exists("Levels/Level" + std::to_string(last + 1))) ++last;
    ASSERT_GE(last, 320);
    int withTransformers = 0, withFigures = 0;
    for (int n = 1; n <= last; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        gm().LoadLevel(n);
        Frames(2);
        const json own = Board();
        const auto par = play().par();
        std::string err;
        auto code = shared().CurrentCode(&err);
        ASSERT_TRUE(code) << err;
        ASSERT_TRUE(shared().Open(*code)) << shared().message();
        Frames(2);
        EXPECT_TRUE(gm().playingShared);
        EXPECT_EQ(gm().currentLevelNum, n);
        EXPECT_EQ(Board(), own);
        EXPECT_EQ(play().par(), par);
        withTransformers += !own["transformers"].empty();
        withFigures += !own["figures"].empty();
    }
    EXPECT_GT(withTransformers, 0) << "the check covers boards with transformers";
    EXPECT_GT(withFigures, 0) << "and boards with figures";
}

TEST_F(SharedLevelTest, ADamagedCodeIsRefusedWithItsMessageAndOpensNothing) {
    const std::string good = CodeOf("grid\no...\n....\nP..o\n");
    std::string newer = good;
    newer[0] = 'C';  // version 2
    std::string flipped = good;
    flipped[good.size() / 2] = flipped[good.size() / 2] == 'A' ? 'B' : 'A';
    struct Case {
        const char* what;
        std::string code;
        std::string message;
    };
    const Case cases[] = {
        {"empty", "", "This level code is empty."},
        {"foreign characters", good.substr(0, 4) + "\x1b[31m<b>",
         "This level code holds characters that do not belong in a level code."},
        {"newer version", newer, "This level code was made by a newer version of Lamplight."},
        {"cut short", good.substr(0, good.size() - 3), "This level code is damaged or cut short."},
        {"one character changed", flipped, "This level code is damaged or cut short."},
        {"no solution", CodeOf("grid\n#o#\nP..\n"), "This level has no solution, so it cannot be opened."},
        {"no ball", CodeOf("grid\n..o\n"), "This level is not a playable board, so it cannot be opened."},
    };
    BootOnLevelThree();
    const json before = Board();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Log::ClearCapture();
        EXPECT_FALSE(shared().Open(c.code));
        Frames(1);
        EXPECT_EQ(shared().message(), c.message);
        EXPECT_EQ(Dump()["shared"]["message"], c.message);
        EXPECT_TRUE(shared().messageRoot->activeInHierarchy()) << "the window tells the player";
        EXPECT_FALSE(gm().playingShared);
        EXPECT_EQ(gm().currentLevelNum, 3);
        EXPECT_EQ(Board(), before) << "the player's board stays";
        EXPECT_FALSE(engine::Log::Contains("\x1b")) << "nothing from the code reaches the log raw";
        Script("tap OkButton\nframes 1");
        EXPECT_FALSE(shared().messageRoot->activeInHierarchy());
    }
    EXPECT_EQ(engine::SaveStore::Default().Load<PlayerData>("PlayerData")->lastLevel, 3);
    EXPECT_TRUE(EngineEvents("SharedLevelPlayed").empty());
}

// The start-up path: a code given to the app opens once the player's own board is up; a
// damaged one leaves that board with the message.
TEST_F(SharedLevelTest, TheStartUpCodeOpensOrIsRefused) {
    playLevel_ = CodeOf("grid\no...\n....\nP..o\n");
    playLevel_.pop_back();
    BootOnLevelThree();
    EXPECT_FALSE(gm().playingShared);
    EXPECT_EQ(shared().message(), "This level code is damaged or cut short.");
    EXPECT_EQ(gm().currentLevelNum, 3);

    playLevel_ = CodeOf("grid\no...\n....\nP..o\n");
    session_.reset();  // started again with the whole code
    Boot();
    Frames(2);
    EXPECT_TRUE(gm().playingShared);
    EXPECT_TRUE(shared().message().empty());
    EXPECT_EQ(gm().levelDisplayText->text, "Shared level");
    EXPECT_EQ(EngineEvents("SharedLevelPlayed").size(), 1u);
}

// A shared level with a transformer and a walker, played to completion by the hints in its
// par (the level file's recorded moves); the card shows, then the player's level returns.
TEST_F(SharedLevelTest, ASharedLevelPlaysToCompletionInItsParAndGoesBack) {
    std::string err;
    auto src = ReadLevelFile(std::string(LAMPLIGHT_SOURCE_DIR) + "/assets/levels/Level100.txt", &err);
    ASSERT_TRUE(src) << err;
    ASSERT_FALSE(src->extras.transformers.empty());
    ASSERT_TRUE(src->moves);
    auto code = EncodeShareCode(*src, &err);
    ASSERT_TRUE(code) << err;
    playLevel_ = *code;
    BootOnLevelThree();
    gm().RemoveAds();  // hints without videos
    ASSERT_TRUE(gm().playingShared);
    EXPECT_EQ(play().par(), *src->moves);
    EXPECT_EQ(world().FindObjectsOfType<TransformerBlock>().size(), src->extras.transformers.size());
    Press();  // the title goes
    Seconds(1);

    Script("tap ShareButton\nframes 1");
    EXPECT_TRUE(engine::Log::Contains("Level code : " + *code));
    EXPECT_EQ(Dump()["shared"]["levelCode"], *code) << "the shared level's own code";
    EXPECT_EQ(EngineEvents("LevelShared").size(), 1u);

    PlayByHints(*src->moves);
    ASSERT_FALSE(gm().canMove) << "completed";
    EXPECT_EQ(play().moves(), *src->moves);
    EXPECT_EQ(play().lastStars(), 3);
    EXPECT_TRUE(play().bestResults().levels.empty()) << "not a numbered level's result";
    Seconds(1.1);
    EXPECT_TRUE(gm().levelCompleteScreen->activeSelf());
    EXPECT_EQ(gm().levelCompletedScreenText->text, "Shared level");
    Press();
    Seconds(0.7);
    EXPECT_FALSE(gm().playingShared);
    EXPECT_EQ(gm().currentLevelNum, 3) << "back at the player's own level";
    EXPECT_EQ(engine::SaveStore::Default().Load<PlayerData>("PlayerData")->lastLevel, 3);
    EXPECT_EQ(EngineEvents("SharedLevelPlayed").size(), 1u);
}

}  // namespace
}  // namespace lamplight::testing
