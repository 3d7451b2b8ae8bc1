/*
 * Saves and loads levels through LoadSaveManager in a throwaway folder tree, checking both the
 * result and the log lines it leaves. Saving writes under the data folder, while loading takes its
 * bytes from the resource root or from a "Levels/" override. A test therefore puts a resource in
 * place itself, or points the override at the saved files, before a load can succeed. The captured
 * log is shared state that grows until it is cleared, so an exact comparison covers all lines
 * since the last clear.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "level/LoadSaveManager.h"
#include "rules/Nrbf.h"
#include "rules/NrbfFixtures.h"

using namespace lamplight;
namespace fs = std::filesystem;

namespace {

// A data folder and a resource folder of its own; the store's log lines are captured.
class LoadSaveManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name make the folder unique, so tests running side by side
        // in separate processes do not delete each other's files.
        root_ = fs::temp_directory_path() /
            ("lamplight-level-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same id may have left; removing a path that does not
        // exist is not an error.
        fs::remove_all(root_);
        data_ = (root_ / "data").string();
        // This is where SaveLevel writes. It is kept apart from resources_, so a test can tell a
        // file in the data folder from a readable resource.
        levels_ = (root_ / "data/Resources/Levels").string();
        resources_ = (root_ / "resources/Levels").string();
        fs::create_directories(levels_);
        fs::create_directories(resources_);
        engine::Paths::SetDataFolder(data_);
        engine::Resources::SetRoot((root_ / "resources").string());
        engine::Resources::ClearOverrides();
        // The sink and the capture are global to the process: TearDown puts stderr back, and the
        // clear stops earlier lines from showing up in Lines().
        engine::Log::SetSink({});
        engine::Log::ClearCapture();
    }
    void TearDown() override {
        engine::Resources::ClearOverrides();
        engine::Log::UseStderr();
        fs::remove_all(root_);
    }
    void PutResource(const std::string& name, const std::vector<uint8_t>& bytes) {
        // WriteFile gives back an error, so false means success. A failed assertion here leaves
        // this helper but does not stop the calling test.
        ASSERT_FALSE(engine::WriteFile(resources_ + "/" + name, bytes));
    }
    static std::vector<std::string> Lines() {
        std::vector<std::string> out;
        // The "W: " prefix folds the level into the text, so one vector comparison checks wording,
        // order and which lines are warnings.
        for (auto& l : engine::Log::Captured())
            out.push_back((l.level == engine::LogLevel::Warning ? "W: " : "") + l.text);
        return out;
    }

    fs::path root_;
    std::string data_, levels_, resources_;
};

// Four of the six cells are filled; (2, 0) and (0, 1) are left unset. Together with the explicit
// None cell at (1, 1) this shows whether an absent cell and a None cell stay distinct through a
// save.
LevelData Sample(int32_t n) {
    LevelData level;
    level.levelNum = n;
    CellGrid grid(3, 2);
    grid.at(0, 0) = std::make_shared<Cell>(CellType::Player);
    grid.at(1, 0) = std::make_shared<Cell>(CellType::PushableUnlit);
    grid.at(2, 1) = std::make_shared<Cell>(CellType::PushableLit);
    grid.at(1, 1) = std::make_shared<Cell>(CellType::None);
    level.levelLayout = std::move(grid);
    return level;
}

TEST_F(LoadSaveManagerTest, SavedLevelPackedAsResourceReadsBack) {
    ASSERT_FALSE(LoadSaveManager::SaveLevel(Sample(12)));
    ASSERT_TRUE(fs::exists(levels_ + "/Level12.bytes"));
    // Without this override the load would look in resources_, which is empty here, and find
    // nothing.
    engine::Resources::SetOverride("Levels/", levels_);  // pack the data folder's levels as resources

    auto level = LoadSaveManager::LoadLevel(12);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->levelNum, 12);
    ASSERT_TRUE(level->levelLayout);
    const CellGrid& g = *level->levelLayout;
    ASSERT_EQ(g.width(), 3);
    ASSERT_EQ(g.height(), 2);
    const LevelData sample = Sample(12);
    const CellGrid& want = *sample.levelLayout;
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) {
            // Presence is compared before the type, so an absent cell is never dereferenced.
            ASSERT_EQ(bool(g.at(x, y)), bool(want.at(x, y))) << x << "," << y;
            if (want.at(x, y)) { EXPECT_EQ(g.at(x, y)->myType, want.at(x, y)->myType); }
        }
    // The line about the file being there appears because Level12.bytes also exists in the data
    // folder.
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Text Asset found... so file is in resources", "Looking for the file....",
                                        "The file is there... but can i deserialize it ?", "Deserialized it !",
                                        "Deserializing Level"}));
}

TEST_F(LoadSaveManagerTest, SaveReplacesAnExistingFile) {
    // Three junk bytes stand in the way; the final content must equal a fresh serialization
    // exactly, with nothing kept or appended.
    ASSERT_FALSE(engine::WriteFile(levels_ + "/Level3.bytes", {1, 2, 3}));
    ASSERT_FALSE(LoadSaveManager::SaveLevel(Sample(3)));
    EXPECT_EQ(engine::ReadFile(levels_ + "/Level3.bytes"), WriteLevelNrbf(Sample(3)));
}

TEST_F(LoadSaveManagerTest, SaveIntoAMissingFolderReportsTheError) {
    // Takes away the target folder as well, so the write fails and the returned error has to name
    // the file.
    fs::remove_all(root_ / "data");
    auto err = LoadSaveManager::SaveLevel(Sample(4));
    ASSERT_TRUE(err);
    EXPECT_NE(err->find("Level4.bytes"), std::string::npos) << *err;
}

TEST_F(LoadSaveManagerTest, ResourceAloneIsReadWithoutTheFileLine) {
    // The data folder holds no Level2 here. The load still succeeds, so the data file affects the
    // log but is not needed for reading.
    PutResource("Level2.bytes", WriteLevelNrbf(Sample(2)));
    auto level = LoadSaveManager::LoadLevel(2);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->levelNum, 2);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Text Asset found... so file is in resources", "Looking for the file....",
                                        "Deserialized it !", "Deserializing Level"}));
}

TEST_F(LoadSaveManagerTest, NegativeNumberBuildsItsNameWithTheSign) {
    // The number is appended as it is, sign included: -5 gives "Level-5". The first load finds
    // neither file nor resource, the second finds the resource under that same name.
    EXPECT_FALSE(LoadSaveManager::LoadLevel(-5));
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Text asset is not found... no file found", "Looking for the file....",
                                        "W: No Level Found : " + data_ + "/Resources/Levels/Level-5",
                                        "Level -5: " + resources_ + "/Level-5.bytes is missing"}));
    PutResource("Level-5.bytes", WriteLevelNrbf(Sample(-5)));
    auto level = LoadSaveManager::LoadLevel(-5);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->levelNum, -5);
}

TEST_F(LoadSaveManagerTest, FileWithoutResourceIsOnlyReported) {
    ASSERT_FALSE(LoadSaveManager::SaveLevel(Sample(6)));  // in the data folder, not a resource
    // A file in the data folder is noticed and logged but not read, so the load ends with the
    // warning and the missing resource's path.
    EXPECT_FALSE(LoadSaveManager::LoadLevel(6));
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Text asset is not found... no file found", "Looking for the file....",
                                        "The file is there... but can i deserialize it ?",
                                        "W: No Level Found : " + data_ + "/Resources/Levels/Level6",
                                        "Level 6: " + resources_ + "/Level6.bytes is missing"}));
}

TEST_F(LoadSaveManagerTest, DamagedResourcesGiveNothingAndTheWarning) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> damaged;
    const std::vector<uint8_t> good = WriteLevelNrbf(Sample(8));
    // Cuts the good bytes at each length from 0, an empty file, up to one byte short; the full
    // length is left out because it would load.
    for (size_t n = 0; n < good.size(); ++n)
        damaged.push_back({"prefix " + std::to_string(n), {good.begin(), good.begin() + long(n)}});
    for (auto& c : lamplight::testing::DamagedFixtures()) damaged.push_back({c.name, c.bytes});
    for (auto& [name, bytes] : damaged) {
        PutResource("Level8.bytes", bytes);
        // Without this, the lines of earlier cases would satisfy or spoil the checks for this one.
        engine::Log::ClearCapture();
        EXPECT_FALSE(LoadSaveManager::LoadLevel(8)) << name;
        const auto lines = Lines();
        // Guards the index below: with fewer than two lines, size() - 2 would wrap around to a
        // huge unsigned value.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], "W: No Level Found : " + data_ + "/Resources/Levels/Level8") << name;
        EXPECT_TRUE(lines.back().starts_with("Level 8: " + resources_ + "/Level8.bytes is damaged (")) << lines.back();
        // This line is logged once the bytes have decoded, so damaged data must not get that far.
        EXPECT_FALSE(engine::Log::Contains("Deserializing Level")) << name;
    }
}

TEST_F(LoadSaveManagerTest, RootOfAnotherClassGivesNothingWithoutTheWarning) {
    // These bytes decode properly but hold another kind of root object, so the failure comes after
    // the deserializing lines and carries its own reason instead of the warning.
    PutResource("Level9.bytes", lamplight::testing::OtherRootFixture());
    EXPECT_FALSE(LoadSaveManager::LoadLevel(9));
    EXPECT_EQ(
        Lines(),
        (std::vector<std::string>{"Text Asset found... so file is in resources", "Looking for the file....",
                                  "Deserialized it !", "Deserializing Level",
                                  "Level 9: " + resources_ + "/Level9.bytes is not a level (its root object is a " +
                                      std::string("PlayerData)")}));
}

TEST_F(LoadSaveManagerTest, TheReasonNamesTheLevelsFolderGivenForTheGame) {
    // As with --levels DIR: the levels come from a folder of their own, not the data folder.
    const std::string dir = (root_ / "own-levels").string();
    fs::create_directories(dir);
    engine::Resources::SetOverride("Levels/", dir);
    EXPECT_FALSE(LoadSaveManager::LoadLevel(4));
    // The closing reason gives the folder really searched, the override, while the warning before
    // it still names the data folder.
    EXPECT_EQ(Lines().back(), "Level 4: " + dir + "/Level4.bytes is missing");
    EXPECT_TRUE(engine::Log::Contains("No Level Found : " + data_ + "/Resources/Levels/Level4"))
        << "the game's own line stays as it was";
}

TEST_F(LoadSaveManagerTest, TheReasonCarriesNoRawBytesOfTheFolderName) {
    // The folder name holds a newline and an escape byte. They must be logged as the visible text
    // \x0a and \x1b, while printable characters such as "[2J" stay unchanged.
    const std::string dir = (root_ / "own\nlevels\x1b[2J").string();
    fs::create_directories(dir);
    engine::Resources::SetOverride("Levels/", dir);
    EXPECT_FALSE(LoadSaveManager::LoadLevel(4));
    EXPECT_EQ(Lines().back(), "Level 4: " + (root_ / "own\\x0alevels\\x1b[2J").string() + "/Level4.bytes is missing");
}

TEST_F(LoadSaveManagerTest, ByFileReadsTheResourceOfTheFilesName) {
    PutResource("Level12.bytes", WriteLevelNrbf(Sample(12)));
    // The folder in the path does not exist, yet the load works: just the file's name selects the
    // resource.
    auto level = LoadSaveManager::LoadLevel(FileEntry::FromPath("/somewhere/else/Level12.bytes"));
    ASSERT_TRUE(level);
    EXPECT_EQ(level->levelNum, 12);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Text Asset found... so file is in resources", "Looking for the file....",
                                        "Deserialized it !", "Deserializing Level"}));

    engine::Log::ClearCapture();
    // Level13 is damaged and Level14 is absent; loading by file entry returns nothing for both
    // and, unlike loading by number, logs no warning.
    PutResource("Level13.bytes", {0, 1, 2});
    EXPECT_FALSE(LoadSaveManager::LoadLevel(FileEntry{"Level13.bytes", levels_}));
    EXPECT_FALSE(LoadSaveManager::LoadLevel(FileEntry{"Level14.bytes", levels_}));
    for (auto& l : engine::Log::Captured()) EXPECT_NE(l.level, engine::LogLevel::Warning) << l.text;
}

}  // namespace
