#pragma once
// Record layout of the level file format, shared by its readers and writer, their tests and
// the fuzz target (not part of the library's interface).
#include <cstdint>
#include <span>

#include "rules/Nrbf.h"

namespace lamplight::nrbf {

// Record types of the standard.
enum RecordType : uint8_t {
    kHeader = 0,
    kClassWithId = 1,
    kSystemClassWithMembers = 2,
    kClassWithMembers = 3,
    kSystemClassWithMembersAndTypes = 4,
    kClassWithMembersAndTypes = 5,
    kBinaryObjectString = 6,
    kBinaryArray = 7,
    kMemberPrimitiveTyped = 8,
    kMemberReference = 9,
    kObjectNull = 10,
    kMessageEnd = 11,
    kBinaryLibrary = 12,
    kObjectNullMultiple256 = 13,
    kObjectNullMultiple = 14,
    kArraySinglePrimitive = 15,
    kArraySingleObject = 16,
    kArraySingleString = 17,
};

// BinaryTypeEnum, plus a marker for members of records that carry no type information.
enum BinaryType : uint8_t {
    kBtPrimitive = 0,
    kBtString = 1,
    kBtObject = 2,
    kBtSystemClass = 3,
    kBtClass = 4,
    kBtObjectArray = 5,
    kBtStringArray = 6,
    kBtPrimitiveArray = 7,
    kBtUntyped = 0xFF,
};

inline constexpr uint8_t kPtInt32 = 8;
inline constexpr uint8_t kArrayRectangular = 2;
inline constexpr uint8_t kArrayRectangularOffset = 5;
inline constexpr uint64_t kMaxArrayElements = 1'000'000;
inline constexpr int kMaxDepth = 64;
inline constexpr int32_t kMaxRank = 32;

// Size in bytes of a fixed-size primitive; 0 for the variable-size ones (Char, Decimal),
// -1 for values that are not primitive types of a member.
constexpr int PrimitiveSize(uint8_t pt) {
    switch (pt) {
        case 1:
        case 2:
        case 10:
            return 1;  // Boolean, Byte, SByte
        case 7:
        case 14:
            return 2;  // Int16, UInt16
        case 8:
        case 11:
        case 15:
            return 4;  // Int32, Single, UInt32
        case 6:
        case 9:
        case 12:
        case 13:
        case 16:
            return 8;  // Double, Int64, TimeSpan, DateTime, UInt64
        case 3:
        case 5:
            return 0;  // Char (UTF-8), Decimal (string)
        default:
            return -1;
    }
}

// One read-only Cell per kind, shared by the elements of every decoded level. The handles own
// nothing (no control block), so making, copying and dropping them counts no references. The
// writer writes one Cell record per non-empty element, so the sharing shows in no output.
inline constexpr Cell kSharedCells[] = {Cell(CellType::None),          Cell(CellType::Wall),
                                        Cell(CellType::PushableUnlit), Cell(CellType::PushableLit),
                                        Cell(CellType::Tile),          Cell(CellType::Player)};

inline CellRef SharedCell(CellType kind) { return CellRef(CellRef(), &kSharedCells[size_t(kind)]); }

// Reads the exact record layout the writer gives a level (see NrbfLayoutReader.cpp). True
// with the level in result when the stream has that layout; false leaves result untouched,
// and the general reader decides.
bool ReadWriterLayout(std::span<const uint8_t> bytes, NrbfReadResult& result);

}  // namespace lamplight::nrbf
