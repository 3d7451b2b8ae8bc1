/*
 * Feeds byte tables and writer output to ReadLevelNrbf and checks the outcome, the message and the
 * level that comes back. Tests of accepted streams assert the Ok outcome before they touch
 * r.level, because a refused read leaves it empty. Grids are compared as strings of kinds, and
 * cell identity is compared by pointer where sharing matters. Five of the tables also exist as
 * files on disk: one test compares the two, and a disabled one rewrites the files, so it has to be
 * run after such a table changes.
 */
#include <gtest/gtest.h>

#include <type_traits>

#include "rules/Files.h"
#include "rules/Nrbf.h"
#include "rules/NrbfFixtures.h"

using namespace lamplight;
using namespace lamplight::testing;

namespace {

// The grid as a string of kind characters, column by column ([0,0] [0,1] ... then [1,0] ...).
std::string Kinds(const CellGrid& g) {
    std::string s;
    for (auto& e : g.elements()) s += e ? char('0' + int(e->myType)) : '_';
    return s;
}

TEST(NrbfReader, NullRunsFillTheirElements) {
    auto r = ReadLevelNrbf(NullRunsFixture());
    ASSERT_EQ(r.outcome, NrbfOutcome::Ok) << r.message;
    const CellGrid& g = *r.level->levelLayout;
    EXPECT_EQ(r.level->levelNum, 3);
    EXPECT_EQ(g.width(), 4);
    EXPECT_EQ(g.height(), 2);
    // With height 2, element [x, y] is at index x * 2 + y, so the 2 at index 4 is element [2,0]. A
    // run that filled one element too few or too many would move it.
    EXPECT_EQ(Kinds(g), "5___2___");
}

TEST(NrbfReader, SharedCellsStayShared) {
    auto r = ReadLevelNrbf(SharedCellsFixture());
    ASSERT_EQ(r.outcome, NrbfOutcome::Ok) << r.message;
    const CellGrid& g = *r.level->levelLayout;
    EXPECT_EQ(r.level->levelNum, 9);
    EXPECT_EQ(Kinds(g), "4344");
    // Equal kinds do not prove sharing, so the pointers are compared: [0,0], [1,0] and [1,1] are
    // one Cell, and [0,1] is another.
    EXPECT_EQ(g.at(0, 0).get(), g.at(1, 0).get());
    EXPECT_EQ(g.at(0, 0).get(), g.at(1, 1).get());
    EXPECT_NE(g.at(0, 0).get(), g.at(0, 1).get());
    // A shared cell is read-only by type: changing an element means giving it a new Cell.
    static_assert(!std::is_assignable_v<decltype((g.at(0, 0)->myType)), CellType>);
    // g is const, so this repeats the check on a grid that is not. The operand of decltype is
    // never evaluated, so the empty grid is not accessed. The inner parentheses make it an
    // expression, whose type keeps the constness.
    static_assert(!std::is_assignable_v<decltype((CellGrid().at(0, 0)->myType)), CellType>);
}

TEST(NrbfReader, AcceptsUntypedMembersOtherMemberOrderAndUnrelatedObjects) {
    auto r = ReadLevelNrbf(UntypedRootFixture());
    ASSERT_EQ(r.outcome, NrbfOutcome::Ok) << r.message;
    // A negative level number is accepted as it stands.
    EXPECT_EQ(r.level->levelNum, -4);
    EXPECT_EQ(r.level->width, 1);
    EXPECT_EQ(r.level->height, 1);
    EXPECT_EQ(Kinds(*r.level->levelLayout), "5");
}

TEST(NrbfReader, AllEmptyGridKeepsItsExtents) {
    auto r = ReadLevelNrbf(AllEmptyFixture());
    ASSERT_EQ(r.outcome, NrbfOutcome::Ok) << r.message;
    // A grid of nulls is still a grid, unlike a level that has none. The lines below dereference
    // it, so a missing one ends the test here.
    ASSERT_TRUE(r.level->levelLayout);
    EXPECT_EQ(r.level->levelLayout->width(), 3);
    EXPECT_EQ(r.level->levelLayout->height(), 2);
    EXPECT_EQ(Kinds(*r.level->levelLayout), "______");
}

TEST(NrbfReader, RootOfAnotherClassIsNotALevel) {
    auto r = ReadLevelNrbf(OtherRootFixture());
    // The stream itself is well formed, so the outcome is NotALevel and not Malformed, and the
    // message is the name of the class that was found.
    EXPECT_EQ(r.outcome, NrbfOutcome::NotALevel);
    EXPECT_EQ(r.message, "PlayerData");
    EXPECT_FALSE(r.level);

    ByteTable s;  // a bare string as the root
    s.u8({kHeader}).i32(1).i32(-1).i32(1).i32(0).u8({kObjectString}).i32(1).str("hello").u8({kEnd});
    EXPECT_EQ(ReadLevelNrbf(s.bytes).outcome, NrbfOutcome::NotALevel);

    ByteTable h;  // a class name made to forge a log line, clear the terminal and break UTF-8
    Preamble(h);
    // The class has no members, so the library id 2 follows the member count of 0 directly, and
    // then comes the end record.
    h.u8({kClassWithMembersAndTypes}).i32(1).str("Pl\n[Warning] x\x1b[2J\xe2\x82").i32(0).i32(2).u8({kEnd});
    auto hostile = ReadLevelNrbf(h.bytes);
    EXPECT_EQ(hostile.outcome, NrbfOutcome::NotALevel);
    // Control bytes and the cut-off UTF-8 sequence (two bytes of three) become a backslash, an x
    // and two hex digits. Printable text such as "[2J" stays, harmless without its escape byte.
    EXPECT_EQ(hostile.message, "Pl\\x0a[Warning] x\\x1b[2J\\xe2\\x82");
}

TEST(NrbfReader, WriterOutputReadsBack) {
    LevelData level;
    level.levelNum = 42;
    CellGrid grid(3, 4);
    grid.at(0, 0) = std::make_shared<Cell>(CellType::Player);
    grid.at(2, 3) = std::make_shared<Cell>(CellType::PushableLit);
    grid.at(1, 2) = std::make_shared<Cell>(CellType::Wall);
    level.levelLayout = std::move(grid);
    auto r = ReadLevelNrbf(WriteLevelNrbf(level));
    ASSERT_EQ(r.outcome, NrbfOutcome::Ok) << r.message;
    EXPECT_EQ(r.level->levelNum, 42);
    // The level's own width and height were never set, so 3 and 4 come from the grid.
    EXPECT_EQ(r.level->width, 3);
    EXPECT_EQ(r.level->height, 4);
    // The height is 4, so [0,0] is at index 0, [1,2] at 1 * 4 + 2 = 6 and [2,3] at 2 * 4 + 3 = 11.
    EXPECT_EQ(Kinds(*r.level->levelLayout), "5_____1____3");

    LevelData none;
    none.levelNum = 2;
    auto n = ReadLevelNrbf(WriteLevelNrbf(none));
    ASSERT_EQ(n.outcome, NrbfOutcome::Ok) << n.message;
    // A level without a grid is a valid read, so callers have to test levelLayout even after Ok.
    EXPECT_FALSE(n.level->levelLayout);
}

TEST(NrbfReader, EveryPrefixOfAValidFileIsMalformed) {
    for (const auto& file : {NullRunsFixture(), SharedCellsFixture(), UntypedRootFixture()}) {
        // Even the prefix that lacks only the last byte must fail, so a reader may not accept a
        // stream before it has seen the end record.
        for (size_t n = 0; n < file.size(); ++n) {
            auto r = ReadLevelNrbf(std::span(file.data(), n));
            EXPECT_EQ(r.outcome, NrbfOutcome::Malformed) << "prefix of " << n << " bytes";
            EXPECT_FALSE(r.message.empty());
        }
    }
}

TEST(NrbfReader, DamagedStreamsAreMalformedWithAReason) {
    for (const DamagedCase& c : DamagedFixtures()) {
        auto r = ReadLevelNrbf(c.bytes);
        EXPECT_EQ(r.outcome, NrbfOutcome::Malformed) << c.name;
        // No partly read level may come out along with an error.
        EXPECT_FALSE(r.level) << c.name;
        EXPECT_NE(r.message.find(c.reason), std::string::npos) << c.name << ": " << r.message;
    }
}

TEST(NrbfReader, CommittedFixtureFilesMatchTheTables) {
    const std::string dir = std::string(LAMPLIGHT_SOURCE_DIR) + "/tests/rules/fixtures/nrbf/";
    // The disabled test below lists the same names again, so a new fixture file has to be added in
    // both places.
    const std::pair<const char*, std::vector<uint8_t>> files[] = {
        {"null_runs.bytes", NullRunsFixture()},       {"shared_cells.bytes", SharedCellsFixture()},
        {"untyped_root.bytes", UntypedRootFixture()}, {"other_root.bytes", OtherRootFixture()},
        {"all_empty.bytes", AllEmptyFixture()},
    };
    for (auto& [name, bytes] : files) {
        auto onDisk = ReadFileBytes(dir + name);
        ASSERT_TRUE(onDisk) << name;
        EXPECT_EQ(*onDisk, bytes) << name;
    }
}

// Regenerates tests/rules/fixtures/nrbf (the fuzz seeds) from the tables:
// test_level --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_WriteFixtureFiles'
TEST(NrbfReader, DISABLED_WriteFixtureFiles) {
    const std::string dir = std::string(LAMPLIGHT_SOURCE_DIR) + "/tests/rules/fixtures/nrbf/";
    // A false result means the file was written. EXPECT lets the remaining files be written even
    // if one fails.
    EXPECT_FALSE(WriteFileAtomic(dir + "null_runs.bytes", NullRunsFixture()));
    EXPECT_FALSE(WriteFileAtomic(dir + "shared_cells.bytes", SharedCellsFixture()));
    EXPECT_FALSE(WriteFileAtomic(dir + "untyped_root.bytes", UntypedRootFixture()));
    EXPECT_FALSE(WriteFileAtomic(dir + "other_root.bytes", OtherRootFixture()));
    EXPECT_FALSE(WriteFileAtomic(dir + "all_empty.bytes", AllEmptyFixture()));
}

}  // namespace
