// The board builder, tile lookup, level navigation and the debug keys.
#include "GameFixture.h"

namespace lamplight::testing {
namespace {

using engine::Present;
using engine::Vec2;
using engine::Vec3;

// The expected positions equal 0.5 minus half the width with the remainder dropped. Width 3 gives
// 0.5 - 1 = -0.5, the same as width 2, and width 6 gives 0.5 - 3 = -2.5.
struct WidthCase {
    int width;
    float containerX;
};

TEST_F(GameTest, BuildsTilesInOrderAndCentresTheContainer) {
    const WidthCase cases[] = {{1, 0.5f}, {2, -0.5f}, {3, -0.5f}, {4, -1.5f}, {6, -2.5f}};
    int n = 1;
    for (auto c : cases) {
        // W columns, 3 rows: the player at (0,0), a lamp at the top right.
        std::string top(size_t(c.width), '.'), mid(size_t(c.width), '.'), bottom(size_t(c.width), '.');
        // The text lists the top row first, so this row becomes y = 2 on the board and the
        // player's row y = 0.
        top.back() = 'o';
        bottom[0] = 'P';
        if (c.width == 1) {
            top = "o";
            mid = ".";
            bottom = "P";
        }
        // The cases become levels 1 to 5 in order, so one press of N moves on to the next case.
        WriteLevel(n++, top + "\n" + mid + "\n" + bottom + "\n");
    }
    Boot();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("width " + std::to_string(cases[i].width));
        // The first case is the level that Boot already loaded.
        if (i > 0) Key(engine::Key::N);
        Frames(1);
        EXPECT_FLOAT_EQ(gm().levelContainer->position().x, cases[i].containerX);
        const auto& blocks = GameManager::currentLevelBlocks;
        ASSERT_EQ(blocks.size(), size_t(cases[i].width * 3));
        for (size_t k = 0; k < blocks.size(); ++k) {
            // For width 4, block 6 is at x = 6 % 4 = 2 and y = 6 / 4 = 1. The integer division has
            // to come before the conversion to float.
            float x = float(int(k) % cases[i].width), y = float(int(k) / cases[i].width);
            EXPECT_EQ(blocks[k]->myPos, (Vec2{x, y})) << "row by row, x fastest";
            // The board's y runs along the world's z axis; the tiles lie flat at height 0.
            EXPECT_EQ(blocks[k]->gameObject().localPosition(), (Vec3{x, 0, y}));
        }
        auto lamp = LampAt(float(cases[i].width - 1), 2);
        ASSERT_TRUE(Present(lamp)) << "the lamp has started and registered with its tile";
        // Positions are compared with the tile's own, because the container's offset differs with
        // the width. A lamp stands one unit above its tile and the player half a unit.
        Vec3 tile = GameManager::GetBlock({float(cases[i].width - 1), 2})->gameObject().position();
        EXPECT_EQ(lamp->gameObject().position(), (tile + Vec3{0, 1, 0}));
        EXPECT_EQ(player().myPos, (Vec2{0, 0}));
        EXPECT_EQ(player().gameObject().position(),
                  (GameManager::GetBlock({0, 0})->gameObject().position() + Vec3{0, 0.5f, 0}));
    }
}

TEST_F(GameTest, GetBlockFindsWallsOnlyDuringTheirFrameAndNothingElsewhere) {
    // The upper row is y = 1: a lamp at x = 0, a wall at 1 and an empty element at 2. The row
    // below it is y = 0.
    WriteLevel(1, "o#_\nP..\n");
    Boot();
    // The first frame built the board; reload to look inside the frame of a load.
    gm().LoadLevel(1);
    auto wall = GameManager::GetBlock({1, 1});
    ASSERT_TRUE(wall);
    EXPECT_TRUE(Present(wall)) << "during the frame of the load the wall's tile exists";
    Frames(1);
    // The lookup still returns a set reference after the wall's tile is gone. Code that wants to
    // know whether a tile can be used has to ask Present; a null test is not enough.
    EXPECT_TRUE(GameManager::GetBlock({1, 1}));
    EXPECT_FALSE(Present(GameManager::GetBlock({1, 1}))) << "and is absent afterwards";
    EXPECT_FALSE(GameManager::GetBlock({2, 1})) << "an empty element gives nothing";
    EXPECT_FALSE(GameManager::GetBlock({5, 0})) << "outside the grid";
    EXPECT_FALSE(GameManager::GetBlock({-1, 0}));
    EXPECT_FALSE(GameManager::GetBlock({1.5f, 1})) << "no tolerance";
    EXPECT_TRUE(Present(GameManager::GetBlock({1, 0})));
}

TEST_F(GameTest, AKeyInTheFrameThatBuildsTheBoardCannotEnterARemovedTile) {
    WriteLevel(1, "P#.o\n");  // a wall right of the player
    StartSession();
    // The key is queued before the first frame, so it is read while the wall's tile may still
    // exist.
    world().inputQueue.key(engine::Key::Right);
    Frames(1);  // builds the board and reads the key
    // Further frames give a move that had wrongly begun time to show in the position.
    Frames(10);
    EXPECT_FALSE(player().midMove);
    EXPECT_EQ(player().myPos, (Vec2{0, 0}));
    EXPECT_EQ(player().gameObject().position(),
              (GameManager::GetBlock({0, 0})->gameObject().position() + Vec3{0, 0.5f, 0}))
        << "the ball stays on its tile";
}

TEST_F(GameTest, MissingOrBrokenLevelsShowTheMoreLevelsScreen) {
    WriteLevel(1, "P.o\n");
    WriteLevel(2, "..o\n");  // no Player cell: refused like a missing level
    Boot();
    // Level 2 has a file but is refused, and the game reacts as it does for a level without one.
    Key(engine::Key::N);
    EXPECT_TRUE(gm().moreLevelsComingSoonScreen->activeSelf());
    EXPECT_TRUE(engine::Log::Contains("Level 2 cannot be built: it has no Player cell"));
    EXPECT_EQ(gm().currentLevelNum, 2) << "N advanced the number before the load";
    Frames(1);
    // The list may keep its entries, but the tiles they refer to are gone once the frame has
    // passed.
    for (auto& b : GameManager::currentLevelBlocks) EXPECT_FALSE(Present(b));
    Key(engine::Key::N);  // level 3 does not exist at all
    EXPECT_TRUE(engine::Log::Contains("No Level Found : ", true));
    // Two presses bring back level 1.
    Press();
    EXPECT_TRUE(gm().moreLevelsComingSoonScreen->activeSelf());
    Press();
    Frames(1);
    EXPECT_FALSE(gm().moreLevelsComingSoonScreen->activeSelf());
    EXPECT_EQ(gm().currentLevelNum, 1);
    EXPECT_EQ(GameManager::currentLevelBlocks.size(), 3u);
}

TEST_F(GameTest, RecordsWithoutAGridOrWithAnEmptyGridAreRefusedLikeMissingOnes) {
    WriteLevel(1, "P.o\n");
    for (int n : {2, 3}) {
        LevelData d;
        d.levelNum = n;
        // Level 2 keeps its layout unset, while level 3 has one of 0 by 3 cells. The two take
        // different refusals, as the messages below show.
        if (n == 3) d.levelLayout = CellGrid(0, 3);
        // The record is serialised directly because these cases have no rows of text to pass to
        // WriteLevel.
        auto bytes = WriteLevelNrbf(d);
        std::ofstream(root_ + "/levels/Level" + std::to_string(n) + ".bytes", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Boot();
    gm().LoadLevel(2);
    EXPECT_TRUE(engine::Log::Contains("Level 2 cannot be built: it has no grid"));
    gm().LoadLevel(3);
    EXPECT_TRUE(engine::Log::Contains("Level 3 cannot be built: its grid is empty"));
    EXPECT_TRUE(gm().moreLevelsComingSoonScreen->activeSelf());
}

// A board of w x h cells: the player bottom left, a lamp top right.
std::string BoardText(int w, int h) {
    std::string text;
    for (int y = 0; y < h; ++y) {
        std::string row(size_t(w), '.');
        // Row 0 is the top of the text. The two checks are independent so that a board of height 1
        // gets both the lamp and the player in its single row.
        if (y == 0) row.back() = 'o';
        if (y == h - 1) row.front() = 'P';
        text += row + "\n";
    }
    return text;
}

TEST_F(GameTest, BoardsUpToTheSizeLimitAreBuiltAndLargerOnesRefused) {
    // 64 by 64 sits exactly on the limit and gives 4096 tiles. The next two boards have only 130
    // cells each but one side of 65, so the limit is shown to hold per side and not for the area.
    WriteLevel(1, BoardText(64, 64));
    WriteLevel(2, BoardText(65, 2));
    WriteLevel(3, BoardText(2, 65));
    WriteLevel(4, BoardText(64, 1));
    Boot();
    EXPECT_EQ(GameManager::currentLevelBlocks.size(), 4096u);
    EXPECT_FALSE(gm().moreLevelsComingSoonScreen->activeSelf());
    gm().LoadLevel(2);
    EXPECT_TRUE(engine::Log::Contains("Level 2 cannot be built: its grid is 65 x 2, more than 64 cells on a side"));
    // A refused level leaves no tiles of the previous board in the list.
    EXPECT_TRUE(GameManager::currentLevelBlocks.empty());
    EXPECT_TRUE(gm().moreLevelsComingSoonScreen->activeSelf());
    gm().LoadLevel(3);
    EXPECT_TRUE(engine::Log::Contains("Level 3 cannot be built: its grid is 2 x 65, more than 64 cells on a side"));
    // Loading a valid board after two refusals shows that a refusal does not block later loads.
    gm().LoadLevel(4);
    EXPECT_EQ(GameManager::currentLevelBlocks.size(), 64u);
}

TEST_F(GameTest, AnEmptyPaletteListKeepsTheCurrentColours) {
    WriteLevel(1, "P.o\n");
    Boot();
    // Copies are taken before the load, so the comparison is with the colours the first load
    // chose.
    ColorPalette before = gm().chosenPalette;
    engine::Color bar = gm().progressBar->color;
    gm().colorPalette.clear();
    gm().LoadLevel(1);
    Frames(1);
    EXPECT_EQ(gm().chosenPalette, before);
    EXPECT_EQ(gm().progressBar->color, bar);
    EXPECT_EQ(GameManager::currentLevelBlocks.size(), 3u);
}

TEST_F(GameTest, PreviousLevelFromOneShowsMoreLevelsAndNavigationKeepsTheResumePoint) {
    WriteLevel(1, "P.o\n");
    WriteLevel(2, "Po\n");
    Boot();
    // Spaces around the number and a plus sign are accepted.
    gm().LoadLevelText("  +2 ");
    Frames(1);
    EXPECT_EQ(gm().currentLevelNum, 2);
    for (const char* bad : {"2x", "", "+-1", "+", "- 1"}) gm().LoadLevelText(bad);  // not a number: nothing happens
    EXPECT_EQ(gm().currentLevelNum, 2);
    // Two steps back from level 2 pass level 1 and end at 0, for which there is no level.
    gm().LoadPreviousLevel();
    gm().LoadPreviousLevel();
    Frames(1);
    EXPECT_EQ(gm().currentLevelNum, 0);
    EXPECT_TRUE(gm().moreLevelsComingSoonScreen->activeSelf());
    auto saved = engine::SaveStore::Default().Load<PlayerData>("PlayerData");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->lastLevel, 1) << "navigation saves the record without moving the resume point";
}

TEST_F(GameTest, DebugKeysEraseDataOnlyWhenTheSettingIsOn) {
    WriteLevel(1, "P.o\n");
    Boot();
    // Both stores get a record first, so that a key that erases has something to erase.
    gm().SavePlayerData();
    engine::Preferences::Default().SetInt("didRate", 1);
    GameManager::debugKeys = false;
    Key(engine::Key::Delete);
    Key(engine::Key::P);
    EXPECT_TRUE(engine::SaveStore::Default().Exists("PlayerData"));
    EXPECT_TRUE(engine::Preferences::Default().HasKey("didRate"));
    // The same two keys are pressed again, so the setting alone accounts for the different
    // outcome.
    GameManager::debugKeys = true;
    Key(engine::Key::Delete);
    Key(engine::Key::P);
    EXPECT_FALSE(engine::SaveStore::Default().Exists("PlayerData"));
    EXPECT_FALSE(engine::Preferences::Default().HasKey("didRate"));
}

TEST_F(GameTest, SkipButtonComesUpAfterFifteenSecondsFromLevelSixOn) {
    for (int n = 1; n <= 6; ++n) WriteLevel(n, "P.o\n");
    Boot();
    gm().LoadLevel(5);
    // 16 seconds is past the delay, so it is the level number that keeps the button away.
    Seconds(16);
    EXPECT_FALSE(gm().skipAnim->GetBool("Show")) << "no skip button on level 5";
    gm().LoadLevel(6);
    // 14.5 seconds and then 15.5 in all leave half a second on either side of the limit, so frame
    // rounding cannot decide the result.
    Seconds(14.5);
    EXPECT_FALSE(gm().skipAnim->GetBool("Show"));
    Seconds(1);
    EXPECT_TRUE(gm().skipAnim->GetBool("Show"));
    // No frame runs before the check: the load itself hides the button.
    gm().LoadLevel(6);
    EXPECT_FALSE(gm().skipAnim->GetBool("Show")) << "every load hides it and restarts the countdown";
}

TEST_F(GameTest, FingerHintGoesWithTheFirstOtherLevelAndStaysOff) {
    WriteLevel(1, "P.o\n");
    WriteLevel(2, "P.o\n");
    Boot();
    EXPECT_TRUE(gm().fingerGo->activeSelf());
    // Going back to level 1 shows that the hint depends on having left the level, not on the
    // current level number.
    gm().LoadLevel(2);
    gm().LoadLevel(1);
    Frames(1);
    EXPECT_FALSE(gm().fingerGo->activeSelf());
}

}  // namespace
}  // namespace lamplight::testing
