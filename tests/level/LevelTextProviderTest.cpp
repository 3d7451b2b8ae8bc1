#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "level/LevelTextProvider.h"

using namespace lamplight;
namespace fs = std::filesystem;

namespace {

std::string Text(const std::optional<engine::Bytes>& b) { return b ? std::string(b->begin(), b->end()) : "<none>"; }

// The browser's levels: the texts of assets/levels served as "Levels/" through the packer.
class LevelTextProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Resources::SetRoot(LAMPLIGHT_RESOURCE_DIR);
        engine::Resources::ClearOverrides();
        engine::Resources::SetOverride("Levels/", std::string(LAMPLIGHT_SOURCE_DIR) + "/assets/levels");
        UseLevelTexts();
        engine::Log::SetSink({});
        engine::Log::ClearCapture();
    }
    void TearDown() override {
        engine::Resources::ClearProviders();
        engine::Resources::ClearOverrides();
        engine::Resources::SetRoot(LAMPLIGHT_RESOURCE_DIR);
        engine::Log::UseStderr();
    }
};

// Every shipped level, its companion and its par come out byte for byte as the build packed
// them, and a companion or par the build did not write is not made either.
TEST_F(LevelTextProviderTest, GivesTheBuildsPackedFilesForEveryLevel) {
    const fs::path packed = fs::path(LAMPLIGHT_RESOURCE_DIR) / "Levels";
    int levels = 0;
    for (const auto& entry : fs::directory_iterator(std::string(LAMPLIGHT_SOURCE_DIR) + "/assets/levels")) {
        if (entry.path().extension() != ".txt") continue;
        const std::string stem = entry.path().stem().string();
        SCOPED_TRACE(stem);
        const auto bytes = engine::ReadFile((packed / (stem + ".bytes")).string());
        ASSERT_TRUE(bytes) << "the build packed no " << stem << ".bytes";
        EXPECT_EQ(engine::Resources::Load("Levels/" + stem), bytes);
        for (const char* companion : {"-extras", "-par"}) {
            const fs::path file = packed / (stem + companion + (companion[1] == 'e' ? ".json" : ".txt"));
            const auto want = fs::exists(file) ? engine::ReadFile(file.string()) : std::nullopt;
            EXPECT_EQ(Text(engine::Resources::Load("Levels/" + stem + companion)), Text(want)) << companion;
        }
        ++levels;
    }
    EXPECT_GT(levels, 0);
}

// Names the packer cannot make: none, and a text that does not parse says why in the log.
TEST_F(LevelTextProviderTest, MissingOrDamagedTextsGiveNothing) {
    const fs::path dir = fs::temp_directory_path() / ("lamplight-level-texts-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    engine::Resources::SetOverride("Levels/", dir.string());
    ASSERT_FALSE(engine::WriteFile((dir / "Level7.txt").string(), engine::Bytes{'g', 'r', 'i', 'd', '?', '\n'}));
    EXPECT_FALSE(engine::Resources::Load("Levels/Level9"));
    EXPECT_FALSE(engine::Resources::Load("Levels/Level9-par"));
    EXPECT_FALSE(engine::Resources::Load("Levels/../Level1"));
    EXPECT_FALSE(engine::Resources::Load("Levels/Level7"));
    bool reported = false;
    for (const auto& line : engine::Log::Captured())
        if (line.text.find("Level7.txt") != std::string::npos) reported = true;
    EXPECT_TRUE(reported);
    // Other prefixes still read their files.
    EXPECT_TRUE(engine::Resources::Load("Scenes/BuildList"));
    fs::remove_all(dir);
}

}  // namespace
