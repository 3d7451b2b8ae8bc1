// The level editor through the real main scene: boards edited cell by cell with the runner's
// taps reach the solver's verdict, edited levels play to completion with their par and lead
// back to the editor, and the player's own levels are saved, listed, reloaded and deleted.
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include "GameFixture.h"
#include "engine/storage/SaveBlob.h"
#include "engine/ui/UILayout.h"
#include "game/LevelEditor.h"
#include "game/PlayManager.h"
#include "game/SavedLevels.h"
#include "presentation/LevelSelect.h"
#include "rules/ShareCode.h"

namespace lamplight::testing {
namespace {

using nlohmann::json;
using Kind = LevelEditor::Kind;

class LevelEditorTest : public GameTest {
protected:
    LevelEditor& editor() { return *LevelEditor::Instance; }
    // Runs runner commands to their end, as the fixture does; a command that fails (a
    // control that cannot be tapped) fails the test.
    void Script(const std::string& text) {
        app::ScriptPlayer s;
        std::string err;
        ASSERT_TRUE(s.Load(text, &err)) << err;
        while (s.Step(*session_, kDt, [](const std::string&) {})) {}
        EXPECT_TRUE(s.failure().empty()) << s.failure();
    }
    // Four plain levels, the resume point on level 3, the title gone.
    void BootOnLevelThree() {
        ResumeOnLevelThree();
        Press();
        Seconds(1);
        ASSERT_EQ(gm().currentLevelNum, 3);
    }
    void OpenEditor() {
        Script("tap LevelsButton\nframes 2\ntap EditorButton\nframes 2");
        ASSERT_TRUE(editor().isOpen());
    }
    void Tap(int x, int y, int times = 1) {
        for (int i = 0; i < times; ++i)
            Script("tap Cell_" + std::to_string(x) + "_" + std::to_string(y) + "\nframes 1");
    }
    // Frames until the solver has its verdict (it runs a slice per frame).
    void AwaitVerdict() {
        for (int i = 0; i < 10'000 && editor().thinking(); ++i) Frames(1);
        ASSERT_FALSE(editor().thinking());
    }
    // Resizes the board with the +/- controls.
    void SizeTo(int w, int h) {
        while (editor().width() > w) Script("tap EditorControls/Narrower\nframes 1");
        while (editor().width() < w) Script("tap EditorControls/Wider\nframes 1");
        while (editor().height() > h) Script("tap EditorControls/Shorter\nframes 1");
        while (editor().height() < h) Script("tap EditorControls/Taller\nframes 1");
    }
    // A 3 x 3 board with the ball's start in the bottom left corner and a dark lamp in the
    // top right one: right then up, or up then right, stop beside the lamp.
    void EditCornerBoard() {
        OpenEditor();
        SizeTo(3, 3);
        Tap(2, 2);  // tile -> dark lamp
        AwaitVerdict();
    }
};

TEST_F(LevelEditorTest, EditingCellByCellReachesTheSolversVerdict) {
    BootOnLevelThree();
    OpenEditor();
    EXPECT_FALSE(gm().canMove) << "the board keeps still under the screen";
    EXPECT_EQ(editor().KindAt(0, 0), Kind::Start);
    AwaitVerdict();
    EXPECT_EQ(editor().verdict(), "Add a dark lamp");
    SizeTo(3, 3);
    EXPECT_EQ(Dump()["editor"]["width"], 3);
    Tap(2, 2);
    EXPECT_EQ(editor().KindAt(2, 2), Kind::DarkLamp);
    AwaitVerdict();
    EXPECT_EQ(editor().verdict(), "Par 2 \u00b7 2 shortest solutions");
    EXPECT_TRUE(editor().playButton->interactable);

    // A wall in the middle row's right cell: up then right still stops beside the lamp.
    Tap(2, 1, 3);
    EXPECT_EQ(editor().KindAt(2, 1), Kind::Wall);
    AwaitVerdict();
    EXPECT_EQ(editor().verdict(), "Par 2 \u00b7 1 shortest solution");

    // The start moves when placed elsewhere: five taps take a tile to the start.
    Tap(1, 0, 5);
    EXPECT_EQ(editor().KindAt(1, 0), Kind::Start);
    EXPECT_EQ(editor().KindAt(0, 0), Kind::Tile) << "only one start";
    Tap(1, 0);  // start -> tile: no start left
    AwaitVerdict();
    EXPECT_EQ(editor().verdict(), "Place the ball's start");
    EXPECT_FALSE(editor().playButton->interactable);

    // Lighting the only lamp leaves nothing to do.
    Tap(0, 0, 5);
    Tap(2, 2);  // dark -> lit
    AwaitVerdict();
    EXPECT_EQ(editor().verdict(), "Leave a lamp dark");
}

TEST_F(LevelEditorTest, AnUnsolvableBoardSaysSoAndCannotBePlayed) {
    BootOnLevelThree();
    OpenEditor();
    SizeTo(3, 3);
    // o x x
    // x x x     the lamp's column and row are cut off from the ball
    // P . .
    Tap(0, 2);
    for (auto [x, y] : {std::pair{0, 1}, {1, 1}, {2, 1}, {1, 2}, {2, 2}}) Tap(x, y, 4);
    EXPECT_EQ(editor().KindAt(1, 1), Kind::NoTile);
    AwaitVerdict();
    EXPECT_EQ(editor().verdict(), "Unsolvable");
    EXPECT_EQ(Dump()["editor"]["verdict"], "Unsolvable");
    EXPECT_FALSE(editor().playButton->interactable);
    EXPECT_FALSE(editor().saveButton->interactable);
    editor().Play();
    EXPECT_FALSE(gm().playingShared) << "an unsolvable board is not played";
}

TEST_F(LevelEditorTest, TheVerdictWaitsForTheSearchAndAnEditStartsItAgain) {
    BootOnLevelThree();
    editor().stepBudget = 1;  // a slice of one state: the search spans frames
    OpenEditor();
    SizeTo(3, 3);
    Tap(2, 2);
    EXPECT_TRUE(editor().thinking());
    EXPECT_EQ(editor().verdict(), "Thinking\u2026");
    EXPECT_EQ(editor().verdictText->text, "Thinking\u2026");
    EXPECT_FALSE(editor().playButton->interactable) << "no par yet";
    AwaitVerdict();
    EXPECT_EQ(editor().verdict(), "Par 2 \u00b7 2 shortest solutions");
    Tap(2, 1, 3);
    EXPECT_TRUE(editor().thinking()) << "the edit restarted the search";
    AwaitVerdict();
    EXPECT_EQ(editor().verdict(), "Par 2 \u00b7 1 shortest solution");
}

TEST_F(LevelEditorTest, ATransformerGoesOnATileWithRoomAround) {
    BootOnLevelThree();
    OpenEditor();
    SizeTo(5, 5);
    Script("tap EditorControls/TurnMode\nframes 1");
    EXPECT_TRUE(editor().turnMode());
    Tap(0, 2);  // the square would leave the board
    Tap(4, 4);
    EXPECT_FALSE(editor().HasTransformer(0, 2));
    EXPECT_FALSE(editor().HasTransformer(4, 4));
    Tap(2, 2);
    EXPECT_TRUE(editor().HasTransformer(2, 2));
    Tap(3, 3);  // overlaps the first square
    EXPECT_FALSE(editor().HasTransformer(3, 3));
    EXPECT_EQ(editor().Source().extras.transformers, (std::vector<TransformerPlacement>{{2, 2, 1}}));
    Tap(2, 2);
    EXPECT_FALSE(editor().HasTransformer(2, 2)) << "a second tap takes it off";
    Tap(2, 2);
    Script("tap EditorControls/TurnMode\nframes 1");
    Tap(2, 2);  // the tile becomes a lamp: the transformer goes
    EXPECT_FALSE(editor().HasTransformer(2, 2));
    // A narrower board drops a square that no longer fits.
    Script("tap EditorControls/TurnMode\nframes 1");
    Tap(1, 3);
    ASSERT_TRUE(editor().HasTransformer(1, 3));
    SizeTo(5, 4);
    EXPECT_FALSE(editor().HasTransformer(1, 3));
}

TEST_F(LevelEditorTest, AnEditedLevelPlaysToCompletionWithItsParAndLeadsBack) {
    BootOnLevelThree();
    const BestResults bestBefore = play().bestResults();
    EditCornerBoard();
    const LevelSource edited = editor().Source();
    Script("tap EditorControls/Play\nframes 2");
    ASSERT_TRUE(gm().playingShared);
    EXPECT_FALSE(editor().isOpen());
    EXPECT_EQ(play().par(), 2);
    EXPECT_TRUE(gm().canMove);

    Swipe("right");
    EXPECT_EQ(play().moves(), 1);
    Script("tap UndoButton\nframes 2");
    Settle();
    EXPECT_EQ(play().moves(), 0) << "undo works as on shipped levels";
    Swipe("up");
    Script("tap RestartButton\nframes 2");
    Settle();
    EXPECT_TRUE(gm().playingShared) << "restart plays the edited level again";
    EXPECT_EQ(play().moves(), 0);
    Script("tap HintButton\nframes 1");
    EXPECT_TRUE(play().hintText() == "right" || play().hintText() == "up") << play().hintText();
    Swipe("up");
    Swipe("right");
    ASSERT_FALSE(gm().canMove) << "completed";
    EXPECT_EQ(play().moves(), 2);
    EXPECT_EQ(play().lastStars(), 3);
    Seconds(1.1);
    Press();
    Seconds(1);
    EXPECT_FALSE(gm().playingShared);
    EXPECT_TRUE(editor().isOpen()) << "back in the editor";
    EXPECT_EQ(editor().Source().level.levelLayout->elements().size(), edited.level.levelLayout->elements().size());
    std::string err;
    EXPECT_EQ(EncodeShareCode(editor().Source(), &err), EncodeShareCode(edited, &err)) << "the board unchanged";
    EXPECT_EQ(gm().playerData.lastLevel, 3) << "the resume point stays";
    EXPECT_EQ(engine::SaveStore::Default().Load<PlayerData>("PlayerData")->lastLevel, 3);
    EXPECT_EQ(play().bestResults(), bestBefore) << "no record of an edited level";
}

TEST_F(LevelEditorTest, TheEditControlLeadsBackFromPlayWithTheBoardUnchanged) {
    BootOnLevelThree();
    EditCornerBoard();
    std::string err;
    const auto code = EncodeShareCode(editor().Source(), &err);
    Script("tap EditorControls/Play\nframes 2");
    ASSERT_TRUE(gm().playingShared);
    Swipe("right");
    Script("tap EditButton\nframes 2");
    EXPECT_TRUE(editor().isOpen());
    EXPECT_FALSE(gm().playingShared);
    EXPECT_EQ(gm().currentLevelNum, 3) << "the player's own board is under the editor again";
    EXPECT_FALSE(gm().canMove);
    EXPECT_EQ(EncodeShareCode(editor().Source(), &err), code);
    Script("tap EditorControls/Back\nframes 2");
    EXPECT_FALSE(editor().isOpen());
    EXPECT_TRUE(world().FindObjectOfType<LevelSelect>()->isOpen()) << "back where the editor was opened";
}

TEST_F(LevelEditorTest, ShareSendsTheEditedLevelsCode) {
    BootOnLevelThree();
    EditCornerBoard();
    Script("tap EditorControls/Share\nframes 1");
    std::string err;
    const auto code = EncodeShareCode(editor().Source(), &err);
    ASSERT_TRUE(code) << err;
    EXPECT_EQ(editor().sharedCode(), *code);
    EXPECT_TRUE(engine::Log::Contains("Level code : " + *code));
    EXPECT_EQ(EngineEvents("LevelShared").size(), 1u);
    auto decoded = DecodeShareCode(*code, &err);
    ASSERT_TRUE(decoded) << err;
    EXPECT_EQ(WriteLevelText(decoded->level, std::nullopt), WriteLevelText(editor().Source().level, std::nullopt));
}

TEST_F(LevelEditorTest, SavedLevelsOutliveTheGameAndAreDeletedAfterAConfirmation) {
    BootOnLevelThree();
    EditCornerBoard();
    std::string err;
    const std::string first = *EncodeShareCode(editor().Source(), &err);
    Script("tap EditorControls/Save\nframes 1");
    EXPECT_TRUE(editor().savedScreen->activeSelf()) << "the list shows what was saved";
    Script("tap SavedWindow/Close\nframes 1");
    Tap(2, 1, 3);  // a wall: a second level
    AwaitVerdict();
    const std::string second = *EncodeShareCode(editor().Source(), &err);
    Script("tap EditorControls/Save\nframes 1");
    Script("tap SavedWindow/Close\nframes 1");
    EXPECT_EQ(editor().saved().codes, (std::vector<std::string>{first, second}));

    Restart();  // a new game on the same store
    Press();
    Seconds(1);
    EXPECT_EQ(editor().saved().codes, (std::vector<std::string>{first, second}));
    EXPECT_EQ(gm().playerData.lastLevel, 3);
    OpenEditor();
    Script("tap EditorControls/MyLevels\nframes 1");
    EXPECT_EQ(editor().savedLabels[0]->text, "Level 1 \u00b7 3 \u00d7 3");
    EXPECT_TRUE(editor().savedSlots[1]->activeSelf());
    EXPECT_FALSE(editor().savedSlots[2]->activeSelf());
    Script("tap Saved1/Load\nframes 1");
    EXPECT_FALSE(editor().savedScreen->activeSelf());
    EXPECT_EQ(*EncodeShareCode(editor().Source(), &err), first) << "the saved board is back in the editor";
    AwaitVerdict();
    EXPECT_EQ(editor().verdict(), "Par 2 \u00b7 2 shortest solutions");

    Script("tap EditorControls/MyLevels\nframes 1");
    Script("tap Saved1/Delete\nframes 1");
    EXPECT_TRUE(editor().confirmRoot->activeSelf());
    EXPECT_EQ(editor().confirmText->text, "Delete level 1?");
    Script("tap Confirm/Cancel\nframes 1");
    EXPECT_EQ(editor().saved().codes.size(), 2u) << "kept";
    Script("tap Saved1/Delete\nframes 1\ntap Confirm/Delete\nframes 1");
    EXPECT_EQ(editor().saved().codes, (std::vector<std::string>{second}));
    EXPECT_EQ(Dump()["editor"]["saved"], json::array({second}));

    Restart();
    EXPECT_EQ(editor().saved().codes, (std::vector<std::string>{second}));
}

// Every shown control of the editor with a 7 x 10 board and of its saved-levels window is
// 44 pt on a 390 pt phone, none lies over another, and all stay on screen above the banner.
TEST_F(LevelEditorTest, TheEditorFitsEveryScreenWithFullSizeControls) {
    struct Screen {
        const char* name;
        int width, height;
        float left, top, right, bottom;  // the safe area's insets
    };
    const Screen screens[] = {
        {"phone upright", 1170, 2532, 0, 141, 0, 102},
        {"phone sideways", 2532, 1170, 141, 0, 141, 63},
        {"window", 720, 1280, 0, 0, 0, 0},
        {"browser upright", 390, 844, 0, 0, 0, 0},
        {"browser sideways", 844, 390, 0, 0, 0, 0},
    };
    BootOnLevelThree();
    OpenEditor();
    SizeTo(7, 10);
    Tap(6, 1);  // a lamp beside the corner a right swipe reaches: a board that can be saved
    AwaitVerdict();
    Script("tap EditorControls/Save\nframes 1\ntap SavedWindow/Close\nframes 1");  // the list has a row
    for (bool savedWindow : {false, true}) {
        if (savedWindow) Script("tap EditorControls/MyLevels\nframes 1");
        for (const Screen& s : screens) {
            SCOPED_TRACE(std::string(s.name) + (savedWindow ? ", saved levels" : ""));
            world().screenWidth = s.width;
            world().screenHeight = s.height;
            world().safeArea = {s.left, s.top, s.right, s.bottom};
            Seconds(0.5);  // the banner's strip follows the screen
            const float minSide = 44.0f / 390.0f * float(std::min(s.width, s.height));
            std::vector<std::pair<std::string, engine::UIBox>> boxes;
            world().ForEachComponentOfType<engine::Button>([&](engine::Button& b) {
                engine::GameObject& go = b.gameObject();
                if (!go.activeInHierarchy()) return;
                // Only the editor's controls: the topmost window's when it is open.
                engine::GameObject* top = savedWindow ? editor().savedScreen.get() : editor().screen.get();
                bool inside = false;
                for (engine::GameObject* p = &go; p && !inside; p = p->parent()) inside = p == top;
                if (!inside) return;
                auto box = engine::LayoutBoxOf(world(), go);
                ASSERT_TRUE(box);
                EXPECT_GE(std::min(box->width(), box->height()), minSide - 0.5f)
                    << go.name << " is " << box->width() << " x " << box->height() << " px";
                EXPECT_GE(box->x0, s.left - 0.5f) << go.name;
                EXPECT_LE(box->x1, float(s.width) - s.right + 0.5f) << go.name;
                EXPECT_LE(box->y1, float(s.height) - s.top + 0.5f) << go.name;
                boxes.push_back({go.name, *box});
            });
            EXPECT_GE(boxes.size(), savedWindow ? 3u : 70u);
            // Above the banner.
            auto* banner = world().FindObject("Banner");
            ASSERT_NE(banner, nullptr);
            if (banner->activeInHierarchy()) {
                auto strip = engine::LayoutBoxOf(world(), *banner);
                ASSERT_TRUE(strip);
                for (auto& [name, box] : boxes) EXPECT_GE(box.y0, strip->y1 - 0.5f) << name << " under the banner";
            }
            for (size_t a = 0; a < boxes.size(); ++a)
                for (size_t b = a + 1; b < boxes.size(); ++b) {
                    const auto &p = boxes[a].second, &q = boxes[b].second;
                    const bool overlap =
                        p.x0 < q.x1 - 0.5f && q.x0 < p.x1 - 0.5f && p.y0 < q.y1 - 0.5f && q.y0 < p.y1 - 0.5f;
                    EXPECT_FALSE(overlap) << boxes[a].first << " and " << boxes[b].first;
                }
        }
    }
}

// Writes a raw value over the stored saved-levels record.
void OverwriteSavedLevels(const std::string& dbPath, const engine::SaveBlob& blob) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE save_values SET data = ?1 WHERE key = 'SavedLevels'", -1, &stmt, nullptr),
              SQLITE_OK);
    sqlite3_bind_blob(stmt, 1, blob.empty() ? "" : static_cast<const void*>(blob.data()), int(blob.size()),
                      SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

engine::SaveBlob Record(std::initializer_list<int32_t> values) {
    engine::BlobWriter w;
    for (int32_t v : values) w.WriteInt32(v);
    return w.Finish();
}

TEST_F(LevelEditorTest, ADamagedSavedLevelsRecordLosesNothingElse) {
    struct Case {
        const char* name;
        engine::SaveBlob blob;
    };
    const Case cases[] = {
        {"garbage", {1, 2, 3}},
        {"a count with no codes", Record({50})},
        {"a huge count", Record({INT32_MAX, 3, 0x41414141})},
        {"a negative length", Record({1, -7})},
        {"values left over", Record({1, 4, 0x41414141, 9, 9})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session_.reset();
        engine::SaveStore::ResetDefault();
        std::filesystem::remove_all(root_ + "/data");
        std::filesystem::create_directories(root_ + "/data");
        BootOnLevelThree();
        EditCornerBoard();
        Script("tap EditorControls/Save\nframes 1");
        BestResults best;
        best.Record(1, {1, 3, 0});
        engine::SaveStore::Default().Save(kBestResultsKey, best);
        session_.reset();
        engine::SaveStore::ResetDefault();
        OverwriteSavedLevels(root_ + "/data/" + engine::SaveStore::kFileName, c.blob);

        Boot();
        Press();
        Seconds(1);
        EXPECT_EQ(gm().playerData.lastLevel, 3) << "the progress stays";
        EXPECT_EQ(play().bestResults(), best) << "the best results stay";
        // A record that reads cleanly (a negative length reads as an empty code) lists its
        // codes; one that does not is set aside and the list starts empty.
        for (const std::string& code : editor().saved().codes) EXPECT_TRUE(code.empty()) << code;
        OpenEditor();
        Script("tap EditorControls/MyLevels\nframes 1");
        if (!editor().saved().codes.empty()) {
            EXPECT_EQ(editor().savedLabels[0]->text, "Level 1 \u00b7 damaged");
            std::string err;
            const auto before = EncodeShareCode(editor().Source(), &err);
            Script("tap Saved1/Load\nframes 1");
            EXPECT_EQ(EncodeShareCode(editor().Source(), &err), before) << "a damaged code loads nothing";
            EXPECT_TRUE(engine::Log::Contains("Saved level 1 cannot be opened", true));
        }
        Script("tap SavedWindow/Close\nframes 1");
        SizeTo(3, 3);
        Tap(2, 2);
        AwaitVerdict();
        std::string err;
        const std::string code = *EncodeShareCode(editor().Source(), &err);
        Script("tap EditorControls/Save\nframes 1");
        Restart();
        ASSERT_FALSE(editor().saved().codes.empty());
        EXPECT_EQ(editor().saved().codes.back(), code) << "saving works again";
    }
}

}  // namespace
}  // namespace lamplight::testing
