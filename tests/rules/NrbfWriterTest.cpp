#include <gtest/gtest.h>

#include "rules/Nrbf.h"
#include "rules/NrbfFixtures.h"

using namespace lamplight;
using lamplight::testing::ByteTable;

namespace {

LevelData TwoByTwo() {
    LevelData level;
    level.levelNum = 7;
    level.width = 0;  // the writer stores the grid's extents, not these
    level.height = 0;
    CellGrid grid(2, 2);
    grid.at(0, 0) = std::make_shared<Cell>(CellType::Player);
    grid.at(1, 0) = std::make_shared<Cell>(CellType::Tile);
    grid.at(1, 1) = std::make_shared<Cell>(CellType::PushableUnlit);
    level.levelLayout = std::move(grid);
    return level;
}

TEST(NrbfWriter, TwoByTwoWithAnEmptyElementMatchesTheHandCheckedBytes) {
    ByteTable t;
    // SerializationHeaderRecord: type 0, RootId 1, HeaderId -1, MajorVersion 1, MinorVersion 0
    t.u8({0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    // BinaryLibrary: type 12, LibraryId 2, LibraryName "Lib"
    t.u8({0x0C, 0x02, 0x00, 0x00, 0x00, 0x03, 'L', 'i', 'b'});
    // ClassWithMembersAndTypes: type 5, ObjectId 1, "LevelData", MemberCount 4
    t.u8({0x05, 0x01, 0x00, 0x00, 0x00}).str("LevelData").u8({0x04, 0x00, 0x00, 0x00});
    t.str("levelNum").str("levelLayout").str("width").str("height");
    // BinaryTypeEnums Primitive, Class, Primitive, Primitive
    t.u8({0x00, 0x04, 0x00, 0x00});
    // AdditionalInfos: Int32; ClassTypeInfo {"Cell[,]", 2}; Int32; Int32; then LibraryId 2
    t.u8({0x08}).str("Cell[,]").u8({0x02, 0x00, 0x00, 0x00, 0x08, 0x08, 0x02, 0x00, 0x00, 0x00});
    // levelNum 7; levelLayout MemberReference -> 3; width 2; height 2
    t.u8({0x07, 0x00, 0x00, 0x00, 0x09, 0x03, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00});
    // BinaryArray: type 7, ObjectId 3, Rectangular, Rank 2, Lengths 2 and 2, Class {"Cell", 2}
    t.u8({0x07, 0x03, 0x00, 0x00, 0x00, 0x02, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00});
    t.u8({0x04}).str("Cell").u8({0x02, 0x00, 0x00, 0x00});
    // Entries [0,0] -> 4, [0,1] null, [1,0] -> 5, [1,1] -> 6
    t.u8({0x09, 0x04, 0x00, 0x00, 0x00, 0x0A, 0x09, 0x05, 0x00, 0x00, 0x00, 0x09, 0x06, 0x00, 0x00, 0x00});
    // Cell 4: ClassWithMembersAndTypes "Cell", 1 member "myType" of Class {"Cell+CellType", 2}, LibraryId 2
    t.u8({0x05, 0x04, 0x00, 0x00, 0x00}).str("Cell").u8({0x01, 0x00, 0x00, 0x00}).str("myType");
    t.u8({0x04}).str("Cell+CellType").u8({0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00});
    //   nested value: id -(3 + 4) = -7, "Cell+CellType", 1 member "value__" Primitive Int32, LibraryId 2; Player 5
    t.u8({0x05, 0xF9, 0xFF, 0xFF, 0xFF}).str("Cell+CellType").u8({0x01, 0x00, 0x00, 0x00}).str("value__");
    t.u8({0x00, 0x08, 0x02, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00});
    // Cell 5: ClassWithId (5, metadata 4), nested ClassWithId (-8, metadata -7), Tile 4
    t.u8({0x01, 0x05, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00});
    t.u8({0x01, 0xF8, 0xFF, 0xFF, 0xFF, 0xF9, 0xFF, 0xFF, 0xFF, 0x04, 0x00, 0x00, 0x00});
    // Cell 6: ClassWithId (6, metadata 4), nested ClassWithId (-9, metadata -7), PushableUnlit 2
    t.u8({0x01, 0x06, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00});
    t.u8({0x01, 0xF7, 0xFF, 0xFF, 0xFF, 0xF9, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00});
    // MessageEnd
    t.u8({0x0B});

    EXPECT_EQ(WriteLevelNrbf(TwoByTwo(), "Lib"), t.bytes);
}

TEST(NrbfWriter, ListsElementsWithTheSecondIndexRunningFastest) {
    // W = 3, H = 2; give element [x, y] the kind x * 2 + y so each kind names its element.
    LevelData level;
    CellGrid grid(3, 2);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) grid.at(x, y) = std::make_shared<Cell>(CellType(x * 2 + y));
    level.levelLayout = std::move(grid);
    const std::vector<uint8_t> bytes = WriteLevelNrbf(level, "Lib");

    auto i32At = [&](size_t at) {
        return int32_t(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                       uint32_t(bytes[at + 3]) << 24);
    };
    // The five later cells are 22 bytes each (ClassWithId, nested ClassWithId, the int32 kind)
    // just before MessageEnd; the first cell's kind is the int32 right before them.
    const size_t later = bytes.size() - 1 - 5 * 22;
    std::vector<int32_t> kinds{i32At(later - 4)};
    for (size_t k = 0; k < 5; ++k) kinds.push_back(i32At(later + 22 * k + 18));
    EXPECT_EQ(kinds, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));  // [0,0] [0,1] [1,0] [1,1] [2,0] [2,1]

    // Cell ids 4..9 follow the element order, nested values -10..-15.
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(i32At(later + 22 * k + 1), int32_t(5 + k));
        EXPECT_EQ(i32At(later + 22 * k + 10), -int32_t(11 + k));
    }
    auto back = ReadLevelNrbf(bytes);
    ASSERT_EQ(back.outcome, NrbfOutcome::Ok) << back.message;
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) EXPECT_EQ(int(back.level->levelLayout->at(x, y)->myType), x * 2 + y);
}

TEST(NrbfWriter, RecordWithoutGridHasObjectNullAndNoGridRecord) {
    LevelData level;
    level.levelNum = 5;
    level.width = 4;
    level.height = 6;
    ByteTable t;
    lamplight::testing::Preamble(t);
    lamplight::testing::LevelDataRecord(t, 1, 5).u8({0x0A}).i32(4).i32(6).u8({0x0B});
    EXPECT_EQ(WriteLevelNrbf(level, "Lib"), t.bytes);
}

TEST(NrbfWriter, DefaultLibraryNameComesFromTheBuildSetting) {
    const std::string expected =
        std::string(LAMPLIGHT_LIBRARY_NAME) + ", Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    const std::vector<uint8_t> bytes = WriteLevelNrbf(TwoByTwo());
    ASSERT_GT(bytes.size(), 23 + expected.size());
    ASSERT_EQ(bytes[17], 0x0C);
    size_t len = bytes[22], at = 23;
    if (len & 0x80) len = (len & 0x7F) | size_t(bytes[23]) << 7, at = 24;
    EXPECT_EQ(std::string(bytes.begin() + long(at), bytes.begin() + long(at + len)), expected);
}

}  // namespace
