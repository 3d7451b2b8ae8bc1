/*
 * Encodes levels as share codes, decodes them again and compares number, extents, elements and
 * extras. Boards come from the shipped level files or from text that Parse turns into a
 * LevelSource. Parse and Encode report a failure themselves and return an empty value, so a test
 * runs on after one. The other tests damage a good code, or offer the encoder a level it cannot
 * hold, and expect a refusal. kLargest is shared by three tests, so a change to it alters the
 * codes that all of them work on.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "rules/LevelText.h"
#include "rules/ShareCode.h"

namespace lamplight {
namespace {

// Cell kinds (or '_' for an empty element) in file order, for comparing boards.
std::string Elements(const LevelData& level) {
    // The level must have a grid, as levelLayout is dereferenced unchecked. An empty element
    // reaches CellChar as a null pointer.
    std::string s;
    for (const CellRef& c : level.levelLayout->elements()) s.push_back(CellChar(c.get()));
    return s;
}

LevelSource Parse(std::string_view text) {
    std::string error;
    // The file name is only an argument for the parser. kLargest comes back as level 4095, so the
    // level line in the text counts and not the 7 in this name.
    auto src = ParseLevelText(text, "Level7.txt", &error);
    EXPECT_TRUE(src) << error;
    return src ? *src : LevelSource{};
}

std::string Encode(const LevelSource& src) {
    std::string error;
    auto code = EncodeShareCode(src, &error);
    EXPECT_TRUE(code) << error;
    return code.value_or("");
}

// A full 7 x 10 board with every kind, a transformer and every kind of figure.
constexpr std::string_view kLargest =
    "level 4095\n"
    "transformer 3 4 reach 1\n"
    "transformer 5 7\n"
    "walker 0 0\n"
    "patrol 1 1 1 3 4 3\n"
    "passenger 6 9\n"
    "grid\n"
    "o.*..#.\n"
    ".x.o...\n"
    "...*..o\n"
    ".o..P..\n"
    "..o....\n"
    "_....*.\n"
    ".o..#..\n"
    "..*..o.\n"
    "#...o..\n"
    "......_\n";

TEST(ShareCode, EveryShippedLevelComesBackAsItWas) {
    size_t longest = 0;
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(LAMPLIGHT_SOURCE_DIR "/assets/levels")) {
        std::string error;
        auto src = ReadLevelFile(entry.path().string(), &error);
        // Any entry in the directory that does not read as a level ends the test, so the folder
        // can hold nothing else.
        ASSERT_TRUE(src) << error;
        const std::string code = Encode(*src);
        auto back = DecodeShareCode(code, &error);
        ASSERT_TRUE(back) << entry.path() << ": " << error;
        EXPECT_EQ(back->level.levelNum, src->level.levelNum) << entry.path();
        // The decoded width and height fields are compared with the extents of the source's grid,
        // not with the source's own fields.
        EXPECT_EQ(back->level.width, src->level.levelLayout->width()) << entry.path();
        EXPECT_EQ(back->level.height, src->level.levelLayout->height()) << entry.path();
        EXPECT_EQ(Elements(back->level), Elements(src->level)) << entry.path();
        EXPECT_EQ(back->extras, src->extras) << entry.path();
        EXPECT_FALSE(back->moves) << "a code carries no solution length; the solver finds it";
        longest = std::max(longest, code.size());
        ++count;
    }
    // A nearly empty directory would pass every check in the loop without proving much, and
    // longest would stay low, so the number of files is checked too.
    EXPECT_GE(count, 320);
    EXPECT_LE(longest, 60u);
}

TEST(ShareCode, LargestBoardWithEverythingFitsInSixtyUrlSafeCharacters) {
    const LevelSource src = Parse(kLargest);
    const std::string code = Encode(src);
    EXPECT_LE(code.size(), 60u) << code;
    // These are 64 characters, six bits each, and none of them needs escaping in a URL. Sixty of
    // them hold at most 360 bits.
    EXPECT_EQ(code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    std::string error;
    auto back = DecodeShareCode(code, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(Elements(back->level), Elements(src.level));
    EXPECT_EQ(back->extras, src.extras);
    // 4095 is twelve one-bits, so a number stored in fewer bits would come back changed.
    EXPECT_EQ(back->level.levelNum, 4095);
}

TEST(ShareCode, DamagedCodesAreRefusedWithAMessage) {
    const std::string code = Encode(Parse(kLargest));
    std::string flippedVersion = code;
    // The first character is the version. It is judged before the rest, which is why a lone "Z" is
    // reported as a newer version and not as cut short.
    flippedVersion[0] = 'C';  // version 2
    std::string versionZero = code;
    // 'A' has the value 0 in this alphabet. Version zero counts as damage, not as a newer version.
    versionZero[0] = 'A';
    const struct {
        std::string name, code, words;
    } cases[] = {
        {"empty", "", "empty"},
        {"a character outside the alphabet", code.substr(0, 10) + "!" + code.substr(11), "characters"},
        {"a space", code + " ", "characters"},
        {"a newer version", flippedVersion, "newer version"},
        {"a newer version with nothing after it", "Z", "newer version"},
        {"version zero", versionZero, "damaged"},
        {"only the version", code.substr(0, 1), "cut short"},
        {"missing its last character", code.substr(0, code.size() - 1), "damaged or cut short"},
        {"the first half only", code.substr(0, code.size() / 2), "damaged or cut short"},
        {"a character more", code + "A", "damaged"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(DecodeShareCode(c.code, &error)) << c.name;
        EXPECT_NE(error.find(c.words), std::string::npos) << c.name << ": " << error;
        // Searching for an empty string succeeds at position 0, so the empty code is replaced by a
        // character that no message should contain. For a one-character code such as "Z", the
        // message may not contain that letter anywhere.
        EXPECT_EQ(error.find(c.code.empty() ? "\x01" : c.code), std::string::npos) << "the message repeats the code";
    }
}

TEST(ShareCode, EveryChangedCharacterIsCaught) {
    const std::string code = Encode(Parse(kLargest));
    for (size_t i = 0; i < code.size(); ++i) {
        for (char c : {'A', 'q', '9', '_'}) {
            // Putting back the same character would leave a valid code, which decodes.
            if (code[i] == c) continue;
            std::string changed = code;
            changed[i] = c;
            std::string error;
            // At position 0 the change hits the version, and elsewhere it hits what the version
            // covers. Either way a single wrong character must not decode to some other level.
            EXPECT_FALSE(DecodeShareCode(changed, &error)) << "position " << i << " as " << c;
        }
    }
}

TEST(ShareCode, ALevelThatNoCodeCanHoldIsRefused) {
    LevelSource wide = Parse("level 1\ngrid\nP.o..............\n");  // 17 wide
    LevelSource stray = Parse("level 1\ngrid\nP.o\n");
    // The board is 3 x 1, so x = 5 lies outside it. The walker is added after parsing, so the
    // encoder itself has to notice it.
    stray.extras.walkers.push_back({5, 0});
    // A default LevelSource has no grid, so the encoder must refuse it before it looks at any
    // element.
    LevelSource empty;
    for (const LevelSource* src : {&wide, &stray, &empty}) {
        std::string error;
        // EncodeShareCode is called directly, because the Encode helper would count the expected
        // refusal as a failure.
        EXPECT_FALSE(EncodeShareCode(*src, &error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace lamplight
