#pragma once
// Level file byte tables built by hand, record by record, from the MS-NRBF layout of a level
// graph. They never go through our writer, so a test comparing against them checks it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lamplight::testing {

// Appends bytes in the format's encodings.
struct ByteTable {
    std::vector<uint8_t> bytes;
    ByteTable& u8(std::initializer_list<uint8_t> v) {
        bytes.insert(bytes.end(), v);
        return *this;
    }
    ByteTable& i32(int32_t v) {
        auto u = uint32_t(v);
        return u8({uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)});
    }
    // Length-prefixed string; the tables only use names shorter than 128 bytes (one length byte).
    ByteTable& str(std::string_view s) {
        bytes.push_back(uint8_t(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
};

// Record type bytes.
enum : uint8_t {
    kHeader = 0,
    kClassWithId = 1,
    kClassWithMembers = 3,
    kSystemClassWithMembersAndTypes = 4,
    kClassWithMembersAndTypes = 5,
    kObjectString = 6,
    kBinaryArray = 7,
    kMemberPrimitiveTyped = 8,
    kRef = 9,
    kNull = 10,
    kEnd = 11,
    kLibrary = 12,
    kNullRun256 = 13,
    kNullRun = 14,
};

// SerializationHeaderRecord (root id) and BinaryLibrary (id 2, the given name).
inline ByteTable& Preamble(ByteTable& t, int32_t rootId = 1, std::string_view library = "Lib") {
    t.u8({kHeader}).i32(rootId).i32(-1).i32(1).i32(0);
    return t.u8({kLibrary}).i32(2).str(library);
}

// ClassWithMembersAndTypes for LevelData; the caller writes the grid value (a reference or null).
inline ByteTable& LevelDataRecord(ByteTable& t, int32_t id, int32_t levelNum) {
    t.u8({kClassWithMembersAndTypes}).i32(id).str("LevelData").i32(4);
    t.str("levelNum").str("levelLayout").str("width").str("height");
    t.u8({0, 4, 0, 0});                          // Primitive, Class, Primitive, Primitive
    t.u8({8}).str("Cell[,]").i32(2).u8({8, 8});  // Int32; ClassTypeInfo; Int32; Int32
    return t.i32(2).i32(levelNum);               // LibraryId, then levelNum
}

// BinaryArray header of a rectangular Cell grid.
inline ByteTable& GridRecord(ByteTable& t, int32_t id, int32_t w, int32_t h) {
    return t.u8({kBinaryArray}).i32(id).u8({2}).i32(2).i32(w).i32(h).u8({4}).str("Cell").i32(2);
}

// A Cell's full metadata (its one member, myType, of class Cell+CellType in library 2),
// before its member's value.
inline ByteTable& CellHeader(ByteTable& t, int32_t id) {
    return t.u8({kClassWithMembersAndTypes})
        .i32(id)
        .str("Cell")
        .i32(1)
        .str("myType")
        .u8({4})
        .str("Cell+CellType")
        .i32(2)
        .i32(2);
}

// The first Cell with full metadata and its nested Cell+CellType value.
inline ByteTable& FirstCell(ByteTable& t, int32_t id, int32_t kindId, int32_t kind) {
    CellHeader(t, id);
    t.u8({kClassWithMembersAndTypes}).i32(kindId).str("Cell+CellType").i32(1).str("value__").u8({0, 8}).i32(2);
    return t.i32(kind);
}

// A later Cell reusing the metadata of the first Cell (cellMeta) and of its kind (kindMeta).
inline ByteTable& LaterCell(ByteTable& t, int32_t id, int32_t cellMeta, int32_t kindId, int32_t kindMeta,
                            int32_t kind) {
    return t.u8({kClassWithId}).i32(id).i32(cellMeta).u8({kClassWithId}).i32(kindId).i32(kindMeta).i32(kind);
}

// W=4, H=2 with runs of nulls: [0,0] Player, [0,1] [1,0] [1,1] empty (ObjectNullMultiple256 3),
// [2,0] PushableUnlit, [2,1] [3,0] empty (ObjectNullMultiple 2), [3,1] empty (ObjectNull).
inline std::vector<uint8_t> NullRunsFixture() {
    ByteTable t;
    Preamble(t);
    LevelDataRecord(t, 1, 3).u8({kRef}).i32(3).i32(4).i32(2);
    GridRecord(t, 3, 4, 2);
    t.u8({kRef}).i32(4).u8({kNullRun256, 3}).u8({kRef}).i32(5).u8({kNullRun}).i32(2).u8({kNull});
    FirstCell(t, 4, -6, 5);
    LaterCell(t, 5, 4, -7, -6, 2);
    t.u8({kEnd});
    return t.bytes;
}

// W=2, H=2 where [0,0], [1,0] and [1,1] refer to one Cell (a Tile) and [0,1] to a lit lamp.
// Ids are spread out and written in an order unlike ours: the reader must not rely on numbering.
inline std::vector<uint8_t> SharedCellsFixture() {
    ByteTable t;
    Preamble(t, 500);
    LevelDataRecord(t, 500, 9).u8({kRef}).i32(70000).i32(2).i32(2);
    GridRecord(t, 70000, 2, 2);
    t.u8({kRef}).i32(-3000).u8({kRef}).i32(12).u8({kRef}).i32(-3000).u8({kRef}).i32(-3000);
    FirstCell(t, 12, -1, 3);
    LaterCell(t, -3000, 12, 1 << 30, -1, 4);
    t.u8({kEnd});
    return t.bytes;
}

// The root written with ClassWithMembers (no type information: each value is a record), its
// members in another order, and an unrelated system object and library before the grid.
inline std::vector<uint8_t> UntypedRootFixture() {
    ByteTable t;
    t.u8({kHeader}).i32(1).i32(-1).i32(1).i32(0);
    t.u8({kLibrary}).i32(2).str("Lib");
    t.u8({kClassWithMembers}).i32(1).str("LevelData").i32(4);
    t.str("height").str("levelLayout").str("levelNum").str("width").i32(2);  // members matched by name
    t.u8({kMemberPrimitiveTyped, 8}).i32(1);
    t.u8({kRef}).i32(3);
    t.u8({kMemberPrimitiveTyped, 8}).i32(-4);
    t.u8({kMemberPrimitiveTyped, 8}).i32(1);
    t.u8({kSystemClassWithMembersAndTypes}).i32(20).str("System.Version").i32(2).str("_Major").str("_Note");
    t.u8({0, 1, 8}).i32(7).u8({kObjectString}).i32(21).str("x");
    t.u8({kLibrary}).i32(30).str("Other");
    GridRecord(t, 3, 1, 1);
    t.u8({kRef}).i32(4);
    FirstCell(t, 4, -5, 5);
    t.u8({kEnd});
    return t.bytes;
}

// A well-formed stream whose root is a class other than LevelData.
inline std::vector<uint8_t> OtherRootFixture() {
    ByteTable t;
    Preamble(t);
    t.u8({kClassWithMembersAndTypes}).i32(1).str("PlayerData").i32(1).str("lastLevel").u8({0, 8}).i32(2).i32(4);
    t.u8({kEnd});
    return t.bytes;
}

// W=3, H=2 with every element empty.
inline std::vector<uint8_t> AllEmptyFixture() {
    ByteTable t;
    Preamble(t);
    LevelDataRecord(t, 1, 4).u8({kRef}).i32(3).i32(3).i32(2);
    GridRecord(t, 3, 3, 2).u8({kNullRun256, 6});
    t.u8({kEnd});
    return t.bytes;
}

// Damaged streams, each built by hand, and the reason the reader should give.
struct DamagedCase {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;  // a part of the expected message
};

inline std::vector<uint8_t> Level1x1(int32_t cellRef, int32_t cellId, int32_t kind, bool end = true) {
    ByteTable t;
    Preamble(t);
    LevelDataRecord(t, 1, 1).u8({kRef}).i32(3).i32(1).i32(1);
    GridRecord(t, 3, 1, 1).u8({kRef}).i32(cellRef);
    FirstCell(t, cellId, -9, kind);
    if (end) t.u8({kEnd});
    return t.bytes;
}

inline std::vector<DamagedCase> DamagedFixtures() {
    std::vector<DamagedCase> cases;
    cases.push_back({"dangling id", Level1x1(99, 4, 4), "unknown object id 99"});
    cases.push_back({"unknown cell kind", Level1x1(4, 4, 9), "unknown cell kind 9"});
    {
        ByteTable t;  // two objects with id 4
        Preamble(t);
        LevelDataRecord(t, 1, 1).u8({kRef}).i32(3).i32(2).i32(1);
        GridRecord(t, 3, 2, 1).u8({kRef}).i32(4).u8({kRef}).i32(4);
        FirstCell(t, 4, -9, 4);
        LaterCell(t, 4, 4, -10, -9, 5);
        t.u8({kEnd});
        cases.push_back({"duplicate id", t.bytes, "duplicate object id 4"});
    }
    {
        ByteTable t;  // the cell's kind refers back to the cell itself
        Preamble(t);
        LevelDataRecord(t, 1, 1).u8({kRef}).i32(3).i32(1).i32(1);
        GridRecord(t, 3, 1, 1).u8({kRef}).i32(4);
        CellHeader(t, 4).u8({kRef}).i32(4).u8({kEnd});
        cases.push_back({"cycle through a cell", t.bytes, "not a Cell+CellType"});
    }
    {
        ByteTable t;  // the grid's only element is the grid itself
        Preamble(t);
        LevelDataRecord(t, 1, 1).u8({kRef}).i32(3).i32(1).i32(1);
        GridRecord(t, 3, 1, 1).u8({kRef}).i32(3).u8({kEnd});
        cases.push_back({"cycle through the grid", t.bytes, "not a Cell"});
    }
    {
        ByteTable t;  // levelLayout refers to the root
        Preamble(t);
        LevelDataRecord(t, 1, 1).u8({kRef}).i32(1).i32(1).i32(1).u8({kEnd});
        cases.push_back({"cycle through the root", t.bytes, "not an array"});
    }
    {
        ByteTable t;  // a rank 3 grid
        Preamble(t);
        LevelDataRecord(t, 1, 1).u8({kRef}).i32(3).i32(1).i32(1);
        t.u8({kBinaryArray}).i32(3).u8({2}).i32(3).i32(1).i32(1).i32(1).u8({4}).str("Cell").i32(2).u8({kNull, kEnd});
        cases.push_back({"rank 3", t.bytes, "rank 3"});
    }
    {
        ByteTable t;  // a huge string length
        Preamble(t);
        t.u8({kClassWithMembersAndTypes}).i32(1).u8({0xFF, 0xFF, 0xFF, 0xFF, 0x07}).str("x");
        cases.push_back({"huge string length", t.bytes, "string runs past the end"});
    }
    {
        ByteTable t;  // a length prefix of six bytes
        Preamble(t);
        t.u8({kClassWithMembersAndTypes}).i32(1).u8({0x80, 0x80, 0x80, 0x80, 0x80, 0x01});
        cases.push_back({"long length prefix", t.bytes, "length prefix too long"});
    }
    {
        ByteTable t;  // a grid of 2^31-1 x 2 elements
        Preamble(t);
        LevelDataRecord(t, 1, 1).u8({kRef}).i32(3).i32(1).i32(1);
        GridRecord(t, 3, 0x7FFFFFFF, 2).u8({kNullRun}).i32(0x7FFFFFFF);
        cases.push_back({"huge grid", t.bytes, "more than 1000000 elements"});
    }
    {
        ByteTable t;  // 1000 x 1000 is allowed, but the entries are not there
        Preamble(t);
        LevelDataRecord(t, 1, 1).u8({kRef}).i32(3).i32(1).i32(1);
        GridRecord(t, 3, 1000, 1000).u8({kNull, kNull});
        cases.push_back({"missing entries", t.bytes, "unexpected end of data"});
    }
    {
        ByteTable t;  // a null run longer than the grid
        Preamble(t);
        LevelDataRecord(t, 1, 1).u8({kRef}).i32(3).i32(1).i32(1);
        GridRecord(t, 3, 2, 2).u8({kNullRun256, 5, kEnd});
        cases.push_back({"null run too long", t.bytes, "null run does not fit"});
    }
    {
        ByteTable t;  // negative grid length
        Preamble(t);
        LevelDataRecord(t, 1, 1).u8({kRef}).i32(3).i32(1).i32(1);
        GridRecord(t, 3, -1, 2).u8({kEnd});
        cases.push_back({"negative length", t.bytes, "negative array length"});
    }
    {
        ByteTable t;
        Preamble(t).u8({0x63});
        cases.push_back({"unknown record type", t.bytes, "unknown record type at byte"});
    }
    {
        ByteTable t;  // a grid element that is the level itself
        Preamble(t);
        LevelDataRecord(t, 1, 1).u8({kRef}).i32(3).i32(1).i32(1);
        GridRecord(t, 3, 1, 1).u8({kRef}).i32(1).u8({kEnd});
        cases.push_back({"wrong class in the grid", t.bytes, "not a Cell"});
    }
    {
        ByteTable t;  // a class record naming a library that is never defined
        t.u8({kHeader}).i32(1).i32(-1).i32(1).i32(0);
        LevelDataRecord(t, 1, 1).u8({kNull}).i32(1).i32(1).u8({kEnd});
        cases.push_back({"undefined library", t.bytes, "unknown library id 2"});
    }
    cases.push_back({"no MessageEnd", Level1x1(4, 4, 4, false), "no MessageEnd"});
    return cases;
}

}  // namespace lamplight::testing
