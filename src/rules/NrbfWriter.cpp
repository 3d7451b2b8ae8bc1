/*
 * Serialises a level into one NRBF byte stream, in a single forward pass over a growing buffer.
 * WriteLevelNrbf first counts the non-empty elements, since both the size estimate and the object
 * ids depend on that number. It then emits the header, the library, the root object, the grid of
 * references and finally the cells those references name. Ids are handed out by position, so the
 * loop that writes references and the loop that writes cells must visit the elements in the same
 * order.
 */
#include <algorithm>
#include <cstring>

#include "rules/Nrbf.h"
#include "rules/NrbfRecords.h"

namespace lamplight {
namespace {

using namespace nrbf;

// Little-endian values and length-prefixed strings appended to a byte buffer.
class Writer {
public:
    // The buffer is sized up front and n_ marks how much of it is filled; expected is an estimate,
    // not a limit.
    explicit Writer(size_t expected) : out_(expected) {}

    void U8(uint8_t v) {
        *Room(1) = v;
        ++n_;
    }
    void I32(int32_t v) {
        uint8_t* p = Room(4);
        const uint32_t u = uint32_t(v);
        p[0] = uint8_t(u), p[1] = uint8_t(u >> 8), p[2] = uint8_t(u >> 16), p[3] = uint8_t(u >> 24);
        n_ += 4;
    }
    // The length prefix holds seven bits per byte, low bits first, with the top bit set while more
    // follow: 200 becomes C8 01. The do-while gives an empty string its single zero byte.
    void Str(std::string_view s) {
        uint32_t n = uint32_t(s.size());
        do {
            uint8_t b = n & 0x7F;
            n >>= 7;
            U8(n ? b | 0x80 : b);
        } while (n);
        if (s.empty()) return;
        std::memcpy(Room(s.size()), s.data(), s.size());
        n_ += s.size();
    }
    std::vector<uint8_t> Finish() {
        out_.resize(n_);
        return std::move(out_);
    }

private:
    // The buffer starts at the expected size, so growing it is the rare case.
    uint8_t* Room(size_t k) {
        // Makes space but leaves n_ alone, so each caller must advance n_ by what it wrote. The
        // pointer is good only until the next call, which may reallocate.
        if (out_.size() - n_ < k) Grow(k);
        return out_.data() + n_;
    }
    [[gnu::noinline]] void Grow(size_t k) { out_.resize(std::max(2 * out_.size(), n_ + k)); }
    std::vector<uint8_t> out_;
    size_t n_ = 0;
};

}  // namespace

const std::string& LevelLibraryName() {
    static const std::string name =
        std::string(LAMPLIGHT_LIBRARY_NAME) + ", Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    return name;
}

std::vector<uint8_t> WriteLevelNrbf(const LevelData& level) { return WriteLevelNrbf(level, LevelLibraryName()); }

std::vector<uint8_t> WriteLevelNrbf(const LevelData& level, std::string_view libraryName) {
    constexpr int32_t kLibrary = 2, kRoot = 1, kGrid = 3, kFirstCell = 4;
    const CellGrid* grid = level.levelLayout ? &*level.levelLayout : nullptr;
    int32_t cells = 0;
    if (grid)
        for (auto& e : grid->elements()) cells += e != nullptr;

    // The fixed records, then five bytes per element and 22 per later cell (the first has more).
    Writer w(256 + libraryName.size() + size_t(grid ? grid->elements().size() : 0) * 5 + size_t(cells) * 22);
    // SerializationHeaderRecord
    w.U8(kHeader), w.I32(kRoot), w.I32(-1), w.I32(1), w.I32(0);
    // BinaryLibrary
    w.U8(kBinaryLibrary), w.I32(kLibrary), w.Str(libraryName);
    // The root LevelData
    w.U8(kClassWithMembersAndTypes), w.I32(kRoot), w.Str("LevelData"), w.I32(4);
    // Names, type codes, extra type information and values are four parallel runs in the same
    // member order; a new member must be added to each, and to the count above.
    w.Str("levelNum"), w.Str("levelLayout"), w.Str("width"), w.Str("height");
    w.U8(kBtPrimitive), w.U8(kBtClass), w.U8(kBtPrimitive), w.U8(kBtPrimitive);
    w.U8(kPtInt32), w.Str("Cell[,]"), w.I32(kLibrary), w.U8(kPtInt32), w.U8(kPtInt32);
    w.I32(kLibrary);
    w.I32(level.levelNum);
    // The reference points forward: object 3 is written after the root record is complete.
    if (grid) w.U8(kMemberReference), w.I32(kGrid);
    else w.U8(kObjectNull);
    w.I32(grid ? grid->width() : level.width);
    w.I32(grid ? grid->height() : level.height);

    if (grid) {
        // BinaryArray: rectangular, rank 2, elements [0,0], [0,1], ... (second index fastest)
        w.U8(kBinaryArray), w.I32(kGrid), w.U8(kArrayRectangular), w.I32(2);
        w.I32(grid->width()), w.I32(grid->height());
        w.U8(kBtClass), w.Str("Cell"), w.I32(kLibrary);
        // Ids are used up by non-empty elements only. With three cells they are 4, 5 and 6, and
        // the enum values below get -7, -8 and -9.
        int32_t id = kFirstCell;
        for (auto& e : grid->elements()) {
            if (e) w.U8(kMemberReference), w.I32(id++);
            else w.U8(kObjectNull);
        }
        // The cells in element order, each with its kind as a nested enum value.
        const int32_t firstKind = -(cells + kFirstCell);
        int32_t k = 0;
        for (auto& e : grid->elements()) {
            if (!e) continue;
            if (k == 0) {
                w.U8(kClassWithMembersAndTypes), w.I32(kFirstCell), w.Str("Cell"), w.I32(1), w.Str("myType");
                w.U8(kBtClass), w.Str("Cell+CellType"), w.I32(kLibrary), w.I32(kLibrary);
                w.U8(kClassWithMembersAndTypes), w.I32(firstKind), w.Str("Cell+CellType"), w.I32(1), w.Str("value__");
                w.U8(kBtPrimitive), w.U8(kPtInt32), w.I32(kLibrary);
            } else {
                // Later cells name the first cell and the first enum value as the source of their
                // class layout, so those two must have been written in full.
                w.U8(kClassWithId), w.I32(kFirstCell + k), w.I32(kFirstCell);
                w.U8(kClassWithId), w.I32(firstKind - k), w.I32(firstKind);
            }
            w.I32(int32_t(e->myType));
            ++k;
        }
    }
    w.U8(kMessageEnd);
    return w.Finish();
}

}  // namespace lamplight
