// ReadLevelNrbf takes a shortcut for the writer's own record layout (NrbfLayoutReader.cpp). These tests hold it to the
// general reader: for writer output, for that layout with other ids, and for every damage of it.
#include <gtest/gtest.h>

#include <string>

#include "rules/Nrbf.h"
#include "rules/NrbfFixtures.h"
#include "rules/NrbfRecords.h"

using namespace lamplight;
using namespace lamplight::testing;

namespace {

// Everything a read gives, as text, so that two reads compare in one assertion.
std::string Describe(const NrbfReadResult& r) {
    // The outcome and the message come first, so two failed reads compare equal only if they fail
    // for the same stated reason. A read without a level ends here.
    std::string s = std::to_string(int(r.outcome)) + " '" + r.message + "'";
    if (!r.level) return s;
    const LevelData& l = *r.level;
    s += " num " + std::to_string(l.levelNum) + " size " + std::to_string(l.width) + "x" + std::to_string(l.height);
    // A missing grid and a grid without elements stay apart in the text: "no grid" against "grid
    // 0x3 ".
    if (!l.levelLayout) return s + " no grid";
    s += " grid " + std::to_string(l.levelLayout->width()) + "x" + std::to_string(l.levelLayout->height()) + " ";
    // One character per element works because the kinds are single digits. Two elements that share
    // a Cell look the same as two equal Cells, so this text does not show sharing.
    for (auto& e : l.levelLayout->elements()) s += e ? char('0' + int(e->myType)) : '_';
    return s;
}

// The fast read and the general read of the same bytes agree, and so does the shortcut
// alone when it takes them; returns the fast read.
NrbfReadResult ReadBoth(std::span<const uint8_t> bytes, const std::string& what) {
    NrbfReadResult fast = ReadLevelNrbf(bytes);
    // The general reader is the reference. Both other reads are held to its text, including the
    // wording of its error messages.
    const std::string general = Describe(ReadLevelNrbfGeneral(bytes));
    EXPECT_EQ(Describe(fast), general) << what;
    NrbfReadResult shortcut;
    // The shortcut may decline by returning false. Then there is nothing of its own to compare,
    // and the check above still covers what ReadLevelNrbf made of the bytes.
    if (nrbf::ReadWriterLayout(bytes, shortcut)) { EXPECT_EQ(Describe(shortcut), general) << what << " (shortcut)"; }
    return fast;
}

// kinds needs at least w * h characters, in element order with the second index running fastest.
// For 3 x 2, "5_04_2" puts 5 at [0,0], nothing at [0,1], 0 at [1,0] and 2 at [2,1].
LevelData Level(int32_t num, int w, int h, const char* kinds) {
    LevelData level;
    level.levelNum = num;
    CellGrid grid(w, h);
    for (size_t i = 0; i < grid.elements().size(); ++i)
        if (kinds[i] != '_') grid.elements()[i] = std::make_shared<Cell>(CellType(kinds[i] - '0'));
    level.levelLayout = std::move(grid);
    return level;
}

TEST(NrbfLayout, WriterOutputReadsTheSameBothWays) {
    std::string tenByTen;
    // Elements 3, 10, 17 and so on up to 94 are gaps, 14 in all. The rest cycle through the kinds
    // 0 to 5, so the text starts "012_4501".
    for (int i = 0; i < 100; ++i) tenByTen += i % 7 == 3 ? '_' : char('0' + i % 6);
    LevelData noGrid;
    noGrid.levelNum = 12;
    // Without a grid the writer stores these two fields as they are, so even extents that no grid
    // could have must come back unchanged.
    noGrid.width = -3;
    noGrid.height = 70000;
    const struct {
        const char* name;
        LevelData level;
        // The 300-character name needs a two-byte length prefix, AC 02 (44 + 2 * 128), which moves
        // every later record by one byte more than its own length.
        std::string library;
        std::string expected;
    } cases[] = {
        {"10 x 10 with gaps", Level(100, 10, 10, tenByTen.c_str()), "Lib", "grid 10x10 " + tenByTen},
        {"one cell", Level(-5, 1, 1, "5"), "Lib", "num -5 size 1x1 grid 1x1 5"},
        {"all empty", Level(1, 3, 2, "______"), "Lib", "grid 3x2 ______"},
        {"no elements", Level(2, 0, 3, ""), "Lib", "grid 0x3 "},
        {"no grid", noGrid, "Lib", "num 12 size -3x70000 no grid"},
        {"long library name", Level(3, 2, 1, "41"), std::string(300, 'L'), "grid 2x1 41"},
    };
    for (auto& c : cases) {
        const std::vector<uint8_t> bytes = WriteLevelNrbf(c.level, c.library);
        NrbfReadResult shortcut;
        // ReadBoth says nothing when the shortcut declines, so this check is what fails if the
        // shortcut stops recognising the writer's layout.
        EXPECT_TRUE(nrbf::ReadWriterLayout(bytes, shortcut)) << c.name << ": the shortcut must take writer output";
        auto r = ReadBoth(bytes, c.name);
        ASSERT_EQ(r.outcome, NrbfOutcome::Ok) << c.name << ": " << r.message;
        EXPECT_NE(Describe(r).find(c.expected), std::string::npos) << c.name << ": " << Describe(r);
    }
}

// The writer's record layout with chosen ids: root, grid, the first cell (then counting up)
// and the first kind value (then counting down). A reference to a cell id may be repeated.
std::vector<uint8_t> Layout(int32_t root, int32_t grid, const std::vector<int32_t>& refs, int32_t firstKind) {
    // refs holds four entries for the 2 x 2 grid, where 0 stands for a null element. refs[0] must
    // be a real id, because the three cell records take their ids from it, whatever the other
    // entries say.
    ByteTable t;
    Preamble(t, root);
    LevelDataRecord(t, root, 8).u8({kRef}).i32(grid).i32(2).i32(2);
    GridRecord(t, grid, 2, 2);
    for (int32_t r : refs) r == 0 ? t.u8({kNull}) : t.u8({kRef}).i32(r);
    for (int32_t k = 0; k < 3; ++k) {
        // The sum is unsigned because cell ids may pass the largest int32: 0x7FFFFFFE + 2 wraps to
        // 0x80000000, where signed addition would be undefined. Kind ids count down, for example
        // -7, -8, -9.
        const int32_t cell = int32_t(uint32_t(refs[0]) + uint32_t(k)), kind = firstKind - k;
        // The first cell carries the class descriptions, and later cells name them by the ids
        // refs[0] and firstKind, so it has to come first. The kinds are 5, 3 and 4 in record
        // order, so refs {4, 0, 5, 6} read as "5_34" and {4, 0, 6, 5} as "5_43".
        k == 0 ? FirstCell(t, cell, kind, 5) : LaterCell(t, cell, refs[0], kind, firstKind, 2 + k);
    }
    t.u8({kEnd});
    return t.bytes;
}

// A 1 x 1 level whose library name has a five-byte length prefix: first byte, three 0x80, last byte.
std::vector<uint8_t> LongPrefixLibrary(uint8_t first, uint8_t last) {
    // The prefix holds seven bits per byte, lowest first. First byte 0x83 and last byte 0x00 give
    // length 3 with needless padding. First byte 0x80 and last byte 0x10 give 16 << 28, which no
    // longer fits in 32 bits.
    ByteTable t;
    t.u8({kHeader}).i32(1).i32(-1).i32(1).i32(0).u8({kLibrary}).i32(2).u8({first, 0x80, 0x80, 0x80, last});
    // The low seven bits of the first byte are the whole length in the padded case, so that many
    // name bytes follow. With 0x80 no name is written, as the prefix itself is to be refused.
    if (first & 0x7F) t.bytes.insert(t.bytes.end(), size_t(first & 0x7F), 'L');
    LevelDataRecord(t, 1, 1).u8({kRef}).i32(3).i32(1).i32(1);
    GridRecord(t, 3, 1, 1).u8({kRef}).i32(4);
    FirstCell(t, 4, -5, 4).u8({kEnd});
    return t.bytes;
}

TEST(NrbfLayout, IdsAndExtentsAreCheckedLikeTheGeneralReaderDoes) {
    constexpr int32_t kMax = 0x7FFFFFFF;
    // Root, grid, cells and kind values share one id space, and the cases move one range against
    // another. With cells 10 to 12, kinds from 15 end at 13 and stay clear, kinds from 13 cover 12
    // and 11, and kinds from 12 end exactly on 10.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* outcome;  // a part of the description of the read
    } cases[] = {
        {"our numbering", Layout(1, 3, {4, 0, 5, 6}, -7), "grid 2x2 5_34"},
        {"other ids", Layout(900, -900, {10, 0, 11, 12}, 9), "grid 2x2 5_34"},
        {"kinds just above the cells", Layout(1, 2, {10, 0, 11, 12}, 15), "grid 2x2 5_34"},
        {"ids wrapping past the largest", Layout(1, 2, {kMax - 1, 0, kMax, int32_t(0x80000000u)}, -7), "grid 2x2 5_34"},
        {"a shared cell", Layout(1, 3, {4, 4, 5, 6}, -7), "grid 2x2 5534"},
        {"cells out of order", Layout(1, 3, {4, 0, 6, 5}, -7), "grid 2x2 5_43"},
        {"root id of a cell", Layout(5, 3, {4, 0, 5, 6}, -7), "duplicate object id 5"},
        {"grid id of the root", Layout(1, 1, {4, 0, 5, 6}, -7), "duplicate object id 1"},
        {"grid id of a kind", Layout(1, -8, {4, 0, 5, 6}, -7), "duplicate object id -8"},
        {"grid id of a cell", Layout(1, 6, {4, 0, 5, 6}, -7), "duplicate object id 6"},
        {"kinds overlapping the cells", Layout(1, 3, {10, 0, 11, 12}, 13), "duplicate object id"},
        {"kinds ending on the first cell", Layout(1, 3, {10, 0, 11, 12}, 12), "duplicate object id"},
        {"a reference past the cells", Layout(1, 3, {4, 0, 5, 7}, -7), "unknown object id 7"},
        {"library name with a long length prefix", LongPrefixLibrary(0x80, 0x10), "string length prefix too long"},
        {"library name with a padded length prefix", LongPrefixLibrary(0x83, 0x00), "grid 1x1 4"},
        {"too wide, without rows", WriteLevelNrbf(Level(1, 2'000'000, 0, ""), "Lib"), "more than 1000000 elements"},
        {"a million elements, without rows", WriteLevelNrbf(Level(1, 1'000'000, 0, ""), "Lib"), "grid 1000000x0"},
    };
    // The last two cases have no rows and so no elements, yet the limit still applies to the
    // width: 1000000 is accepted and 2000000 is refused.
    for (auto& c : cases) {
        auto r = ReadBoth(c.bytes, c.name);
        EXPECT_NE(Describe(r).find(c.outcome), std::string::npos) << c.name << ": " << Describe(r);
    }
}

// Agreement is what counts here, not a particular outcome. A changed byte in the level number, for
// instance, may still leave a readable level.
TEST(NrbfLayout, EveryDamageOfWriterOutputReadsTheSameBothWays) {
    LevelData noGrid;
    noGrid.levelNum = 4;
    // The three files differ in their records: several cells with gaps, one cell with no later
    // cell records, and no grid at all.
    for (const auto& file : {WriteLevelNrbf(Level(7, 3, 2, "5_04_2"), "Lib"),
                             WriteLevelNrbf(Level(1, 1, 1, "3"), "Lib"), WriteLevelNrbf(noGrid, "Lib")}) {
        // n starts at 0, so empty input is covered, and stops before the full size, which would be
        // no damage.
        for (size_t n = 0; n < file.size(); ++n) ReadBoth(std::span(file.data(), n), "prefix of " + std::to_string(n));
        for (size_t i = 0; i < file.size(); ++i) {
            // The values flip the lowest and the highest bit, step up by one (0xFF wraps to 0x00),
            // set both extremes, and put a record type where another byte stood.
            for (uint8_t b : {uint8_t(file[i] ^ 0x01), uint8_t(file[i] ^ 0x80), uint8_t(file[i] + 1), uint8_t(0x00),
                              uint8_t(0xFF), uint8_t(kRef), uint8_t(kNull), uint8_t(kNullRun256)}) {
                if (b == file[i]) continue;
                std::vector<uint8_t> damaged = file;
                damaged[i] = b;
                ReadBoth(damaged, "byte " + std::to_string(i) + " set to " + std::to_string(b));
            }
        }
        std::vector<uint8_t> trailing = file;  // bytes after MessageEnd are not read
        trailing.push_back(0x63);
        EXPECT_EQ(ReadBoth(trailing, "trailing byte").outcome, NrbfOutcome::Ok);
    }
}

}  // namespace
