/*
 * Takes levels through their text, JSON and binary forms and checks that the board survives and
 * that errors point at the right place. Parsers return an empty result and fill an error string on
 * failure; boards are compared by writing both back as text. The later tests do the same with real
 * files in a temporary folder and with the lamplight-levels program, whose printed output is
 * matched in full.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "rules/Files.h"
#include "rules/LevelText.h"
#include "rules/Nrbf.h"
#include "rules/NrbfFixtures.h"

using namespace lamplight;
namespace fs = std::filesystem;

namespace {

// An empty element is a null pointer, which CellChar shows as an underscore.
char At(const LevelData& l, int x, int y) { return CellChar(l.levelLayout->at(x, y).get()); }

TEST(LevelText, FirstGridLineIsTheTopRow) {
    std::string err;
    auto src = ParseLevelText("# a comment\nlevel 12\nmoves 7\ngrid\n.o_\nP*#\nx..\n", "x.txt", &err);
    ASSERT_TRUE(src) << err;
    const LevelData& l = src->level;
    EXPECT_EQ(l.levelNum, 12);
    EXPECT_EQ(src->moves, 7);
    ASSERT_EQ(l.levelLayout->width(), 3);
    ASSERT_EQ(l.levelLayout->height(), 3);
    EXPECT_EQ(l.width, 3);
    EXPECT_EQ(l.height, 3);
    EXPECT_EQ(std::string({At(l, 0, 2), At(l, 1, 2), At(l, 2, 2)}), ".o_");
    EXPECT_EQ(std::string({At(l, 0, 1), At(l, 1, 1), At(l, 2, 1)}), "P*#");
    EXPECT_EQ(std::string({At(l, 0, 0), At(l, 1, 0), At(l, 2, 0)}), "x..");
    // The underscore and x are different things: the first is stored as no element at all, the
    // second as an element of kind None.
    EXPECT_EQ(l.levelLayout->at(2, 2), nullptr);
    EXPECT_EQ(l.levelLayout->at(0, 1)->myType, CellType::Player);
    EXPECT_EQ(l.levelLayout->at(0, 0)->myType, CellType::None);
}

TEST(LevelText, LevelNumberDefaultsToTheFileName) {
    std::string err;
    // Covers three things at once: CRLF line ends, a number taken from a name with folders in
    // front, and a missing moves line, which leaves moves empty instead of 0.
    auto src = ParseLevelText("grid\r\nP.o\r\n", "assets/levels/Level31.txt", &err);
    ASSERT_TRUE(src) << err;
    EXPECT_EQ(src->level.levelNum, 31);
    EXPECT_FALSE(src->moves);
}

TEST(LevelText, WrittenTextParsesBack) {
    std::string err;
    // Already in the order and form the writer uses, so the comparison can be exact.
    const std::string text = "level 4\nmoves 2\ngrid\n..*.\nP..o\n_x#.\n";
    auto src = ParseLevelText(text, "a.txt", &err);
    ASSERT_TRUE(src) << err;
    EXPECT_EQ(WriteLevelText(src->level, src->moves), text);
    EXPECT_EQ(WriteLevelText(src->level, std::nullopt), "level 4\ngrid\n..*.\nP..o\n_x#.\n");
}

TEST(LevelText, ErrorsNameFileLineAndColumn) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"level 1\ngrid\nP.o\n.Q.\n", "L.txt:4:2: unknown grid character 'Q'"},
        {"level 1\ngrid\nP.o\n..\n", "L.txt:4:1: row has 2 cells, the first row has 3"},
        {"level 1\nP.o\n", "L.txt:2:1: unknown line 'P.o'"},
        {"level 1\n", "L.txt:1:1: no 'grid' line"},
        {"level 1\ngrid\n\n", "L.txt:2:1: the grid has no rows"},
        {"level one\ngrid\nP\n", "L.txt:1:7: 'level' needs a whole number"},
        {"level 1\nmoves -3\ngrid\nP\n", "L.txt:2:7: 'moves' needs a whole number"},
        {"level 1\nlevel 2\ngrid\nP\n", "L.txt:2:1: duplicate 'level' line"},
        {"grid\nP\n", "L.txt:1:1: no level number"},
        {"level 1\ngrid extra\nP\n", "L.txt:2:6: unexpected text after 'grid'"},
    };
    for (auto& c : cases) {
        std::string err;
        EXPECT_FALSE(ParseLevelText(c.text, "L.txt", &err)) << c.text;
        // Only the start is compared because a message may go on with a hint, such as the list of
        // allowed characters. Lines and columns count from 1, so in "level one" the bad value is
        // at column 7.
        EXPECT_TRUE(err.starts_with(c.error)) << c.text << " gave: " << err;
    }
}

TEST(LevelJson, RoundTripKeepsKindsEmptiesAndExtents) {
    std::string err;
    auto src = ParseLevelText("level 5\ngrid\nP_o\n*#x\n", "t.txt", &err);
    ASSERT_TRUE(src) << err;
    const std::string json = WriteLevelJson(src->level);
    EXPECT_NE(json.find("\"width\":3,\"height\":2"), std::string::npos) << json;
    EXPECT_NE(json.find("[\"PushableLit\",\"Player\"]"), std::string::npos) << json;  // grid[0] = [y = 0, y = 1]
    auto back = ParseLevelJson(json, &err);
    ASSERT_TRUE(back) << err;
    // Comparing the written text covers the level number and every cell without needing equality
    // on LevelData.
    EXPECT_EQ(WriteLevelText(*back, std::nullopt), WriteLevelText(src->level, std::nullopt));
    EXPECT_EQ(back->levelNum, 5);
    EXPECT_EQ(back->levelLayout->at(1, 1), nullptr);

    LevelData none;
    // Without a grid the width cannot be worked out from the cells, so reading back 8 shows that
    // the field is stored in its own right.
    none.levelNum = 3;
    none.width = 8;
    auto noGrid = ParseLevelJson(WriteLevelJson(none), &err);
    ASSERT_TRUE(noGrid) << err;
    EXPECT_FALSE(noGrid->levelLayout);
    EXPECT_EQ(noGrid->width, 8);
}

TEST(LevelJson, ErrorsSayWhere) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"{", "not valid JSON"},
        {"[]", "expected a JSON object"},
        {R"({"grid":null})", "levelNum: missing"},
        {R"({"levelNum":1})", "grid: missing"},
        {R"({"levelNum":"1","grid":null})", "levelNum: expected a whole number"},
        {R"({"levelNum":4294967296,"grid":null})", "levelNum: out of the 32-bit range"},
        {R"({"levelNum":1,"grid":[["Tile"],["Tile","Tile"]]})", "grid[1]: column has 2 cells, grid[0] has 1"},
        {R"({"levelNum":1,"grid":[["Tile","Lamp"]]})", "grid[0][1]: unknown kind \"Lamp\""},
        {R"({"levelNum":1,"grid":[[3]]})", "grid[0][0]: expected a kind name or null"},
    };
    for (auto& c : cases) {
        std::string err;
        EXPECT_FALSE(ParseLevelJson(c.text, &err)) << c.text;
        // JSON messages are compared whole. Their paths follow the column-first layout, so
        // grid[0][1] is x = 0, y = 1. The number 4294967296 is 2^32, a valid whole number that
        // does not fit in 32 bits.
        EXPECT_EQ(err, c.error) << c.text;
    }
}

TEST(LevelFiles, ReadByExtension) {
    // The process id in the folder name keeps test processes running at the same time out of each
    // other's files.
    const fs::path dir = fs::temp_directory_path() / ("lamplight-levelfiles-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string err;
    auto src = ParseLevelText("level 6\nmoves 3\ngrid\nP.o\n", "", &err);
    ASSERT_TRUE(src) << err;
    const std::string txt = (dir / "Level6.txt").string(), json = (dir / "Level6.json").string(),
                      bytes = (dir / "Level6.bytes").string(), other = (dir / "Level6.dat").string();
    std::string text = WriteLevelText(src->level, 3), js = WriteLevelJson(src->level);
    // WriteFileAtomic gives back something true on failure, so ASSERT_FALSE here means that the
    // file was written.
    ASSERT_FALSE(WriteFileAtomic(txt, {text.begin(), text.end()}));
    ASSERT_FALSE(WriteFileAtomic(json, {js.begin(), js.end()}));
    ASSERT_FALSE(WriteFileAtomic(bytes, WriteLevelNrbf(src->level)));
    ASSERT_FALSE(WriteFileAtomic(other, {1}));
    for (const std::string& p : {txt, json, bytes}) {
        auto r = ReadLevelFile(p, &err);
        ASSERT_TRUE(r) << p << ": " << err;
        EXPECT_EQ(WriteLevelText(r->level, std::nullopt), WriteLevelText(src->level, std::nullopt)) << p;
    }
    // The move count is not part of LevelData, so the JSON and binary writers above were never
    // given it and only the text file can return 3.
    EXPECT_EQ(ReadLevelFile(txt, &err)->moves, 3);
    // The file exists and holds a byte, so the refusal comes from its extension and not from a
    // failed read.
    EXPECT_FALSE(ReadLevelFile(other, &err));
    EXPECT_TRUE(err.starts_with(other + ": unknown level file extension")) << err;
    EXPECT_FALSE(ReadLevelFile((dir / "Missing.bytes").string(), &err));
    EXPECT_EQ(err, (dir / "Missing.bytes").string() + ": cannot read the file");
    // Overwrites the good file with two bytes, so the reader runs out of data and the message must
    // still begin with the path.
    ASSERT_FALSE(WriteFileAtomic(bytes, {0, 1}));
    EXPECT_FALSE(ReadLevelFile(bytes, &err));
    EXPECT_TRUE(err.starts_with(bytes + ": unexpected end of data")) << err;
    fs::remove_all(dir);
}

// The hand-made starter levels keep the authoring rules, and the packed resources match them.
TEST(ShippedLevels, StarterLevelsFollowTheAuthoringRulesAndArePacked) {
    for (int n = 1; n <= 10; ++n) {
        const std::string name = "Level" + std::to_string(n);
        const std::string path = std::string(LAMPLIGHT_SOURCE_DIR) + "/assets/levels/" + name + ".txt";
        std::string err;
        auto src = ReadLevelFile(path, &err);
        ASSERT_TRUE(src) << err;
        const CellGrid& g = *src->level.levelLayout;
        EXPECT_EQ(src->level.levelNum, n);
        EXPECT_TRUE(src->moves) << name;
        EXPECT_LE(g.width(), 7) << name;
        EXPECT_LE(g.height(), 10) << name;
        int players = 0, unlit = 0;
        for (auto& e : g.elements()) {
            // The pointer is tested first because empty elements are null; the resulting bool adds
            // 0 or 1.
            players += e && e->myType == CellType::Player;
            unlit += e && e->myType == CellType::PushableUnlit;
        }
        EXPECT_EQ(players, 1) << name;
        EXPECT_GE(unlit, 1) << name;

        auto packed = ReadLevelFile(std::string(LAMPLIGHT_RESOURCE_DIR) + "/Levels/" + name + ".bytes", &err);
        ASSERT_TRUE(packed) << err;
        // Written without moves on both sides, since the packed file is compared for its board and
        // level number only.
        EXPECT_EQ(WriteLevelText(packed->level, std::nullopt), WriteLevelText(src->level, std::nullopt)) << name;
    }
}

// Runs the level tool through the shell and collects what it prints. Errors are merged in with
// 2>&1, so a test that matches the output exactly also proves that nothing else was printed on
// either stream.
int RunTool(const std::string& args, std::string* output) {
    const std::string cmd = std::string(LAMPLIGHT_BINARY_DIR) + "/lamplight-levels " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[512];
    // Callers reuse one string for several runs, so the previous run's text has to go first.
    output->clear();
    while (size_t n = fread(buf, 1, sizeof buf, p)) output->append(buf, n);
    // This is the wait status, not the plain exit code. Zero still means a normal exit with code
    // 0, so callers compare it with 0 only.
    return pclose(p);
}

TEST(LevelTool, ErrorsAreOneLineAndFailTheCommand) {
    const fs::path dir = fs::temp_directory_path() / ("lamplight-tool-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string bad = (dir / "Level2.txt").string(), out = (dir / "Level2.bytes").string();
    ASSERT_FALSE(WriteFileAtomic(bad, {'g', 'r', 'i', 'd', '\n', 'P', '?', '\n'}));
    std::string output;
    EXPECT_NE(RunTool("pack " + bad + " -o " + out, &output), 0);
    EXPECT_EQ(output,
              "lamplight-levels: " + bad + ":2:2: unknown grid character '?' (expected one of P . o * # x _)\n");
    // A pack that fails must not leave an output file behind.
    EXPECT_FALSE(fs::exists(out));

    EXPECT_NE(RunTool("dump " + (dir / "none.bytes").string(), &output), 0);
    EXPECT_EQ(output, "lamplight-levels: " + (dir / "none.bytes").string() + ": cannot read the file\n");

    const std::string good = (dir / "Level3.txt").string();
    // There is no level line, so the number 3 comes from the name Level3.txt. It is packed into
    // Level2.bytes, and the dump below still says 3: the number is read from the data, not from
    // the name of the packed file.
    ASSERT_FALSE(WriteFileAtomic(good, {'g', 'r', 'i', 'd', '\n', 'P', 'o', '\n'}));
    EXPECT_EQ(RunTool("pack " + good + " -o " + out, &output), 0) << output;
    EXPECT_EQ(RunTool("dump " + out, &output), 0);
    EXPECT_EQ(output, "level 3\ngrid\nPo\n");
    fs::remove_all(dir);
}

// A file can put any bytes in a class name, a key or a line; none of them reaches the terminal
// raw, so a file cannot forge an output line or send terminal escapes.
TEST(LevelTool, FileTextInMessagesIsEscaped) {
    const fs::path dir = fs::temp_directory_path() / ("lamplight-escape-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Combines a line break, a terminal escape, a byte that is never valid in UTF-8 and a lead
    // byte with nothing after it. The string below is how all of them must appear.
    const std::string hostile = "Cell\n[Info] Level Reached 99\x1b[2J\xff\xc3";
    const std::string shown = "Cell\\x0a[Info] Level Reached 99\\x1b[2J\\xff\\xc3";

    lamplight::testing::ByteTable t;  // a well-formed stream whose root class has the hostile name
    lamplight::testing::Preamble(t);
    // One Int32 member named x with the value 4, in library 2 from the preamble. The record is
    // complete, so the class name is the one thing the reader can object to, and it has to quote
    // it.
    t.u8({lamplight::testing::kClassWithMembersAndTypes}).i32(1).str(hostile).i32(1).str("x").u8({0, 8}).i32(2).i32(4);
    t.u8({lamplight::testing::kEnd});
    const std::string bytes = (dir / "Level4.bytes").string();
    ASSERT_FALSE(WriteFileAtomic(bytes, t.bytes));
    std::string output;
    EXPECT_NE(RunTool("dump " + bytes, &output), 0);
    EXPECT_EQ(output, "lamplight-levels: " + bytes + ": not a level file (the root object is a " + shown + ")\n");

    // The line break inside the hostile text ends the first line, so the parser stops there and
    // quotes just 'Cell'.
    const std::string text = (dir / "Level5.txt").string(), line = hostile + " 1\ngrid\nP\n";
    ASSERT_FALSE(WriteFileAtomic(text, Bytes(line.begin(), line.end())));
    EXPECT_NE(RunTool("dump " + text, &output), 0);
    EXPECT_EQ(output,
              "lamplight-levels: " + text +
                  ":1:1: unknown line 'Cell' (expected level, moves, transformer, "
                  "walker, patrol, passenger, grid or a # comment)\n");
    // Here the raw escape byte sits in a grid row, so it reaches the message through the unknown
    // character error instead.
    const std::string text2 = (dir / "Level6.txt").string(), line2 = "grid\nP\x1b\n";
    ASSERT_FALSE(WriteFileAtomic(text2, Bytes(line2.begin(), line2.end())));
    EXPECT_NE(RunTool("dump " + text2, &output), 0);
    EXPECT_EQ(output,
              "lamplight-levels: " + text2 + ":2:2: unknown grid character '\\x1b' (expected one of P . o * # x _)\n");

    // The companion's keys, beside a good level file, in the error the tool and the game report.
    std::string err;
    auto level = ParseLevelText("level 7\ngrid\nP.\n", "", &err);
    ASSERT_TRUE(level) << err;
    const std::string good = (dir / "Level7.bytes").string(), companion = (dir / "Level7-extras.json").string();
    // The key is harmless text in the file; the line break and escape byte appear only once the
    // JSON reader has decoded it. Escaping must therefore apply to the decoded key.
    const std::string json = "{\"walkers\":[], \"evil\\n\\u001b[2J\": []}";
    ASSERT_FALSE(WriteFileAtomic(good, WriteLevelNrbf(level->level)));
    ASSERT_FALSE(WriteFileAtomic(companion, Bytes(json.begin(), json.end())));
    // The level file itself is good, so the dump fails because of the companion, and the message
    // must name that file instead of the one on the command line.
    EXPECT_NE(RunTool("dump " + good, &output), 0);
    EXPECT_EQ(output,
              "lamplight-levels: " + companion +
                  ": unknown key \"evil\\x0a\\x1b[2J\" (expected transformers, walkers, patrols, passengers)\n");
    fs::remove_all(dir);
}

}  // namespace
