#include <cstring>
#include <string_view>

#include "rules/NrbfRecords.h"

namespace lamplight::nrbf {
namespace {

// Reads the exact record layout that WriteLevelNrbf and the standard serializer give a level
// graph: header, one library, the typed root, the grid's references and nulls, then one full
// Cell record and ClassWithId cells numbered upwards in element order, their kind values
// numbered downwards. It accepts only streams that the general reader decodes to the same
// level; at the first byte that differs it gives up and the general reader starts over.
class LayoutReader {
public:
    explicit LayoutReader(std::span<const uint8_t> bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    bool Read(NrbfReadResult& result) {
        using namespace std::string_view_literals;
        int32_t rootId = 0, headerId = 0, id = 0, layoutId = 0;
        LevelData level;
        bool hasGrid = false;
        if (!Byte(kHeader) || !I32(rootId) || !I32(headerId) || !Bytes("\x01\0\0\0\0\0\0\0"sv)) return false;
        if (!Byte(kBinaryLibrary) || !I32(lib_) || !LibraryName()) return false;
        if (!Byte(kClassWithMembersAndTypes) || !I32(id) || id != rootId) return false;
        if (!Bytes("\x09"
                   "LevelData"
                   "\x04\0\0\0"
                   "\x08"
                   "levelNum"
                   "\x0b"
                   "levelLayout"
                   "\x05"
                   "width"
                   "\x06"
                   "height"
                   "\0\x04\0\0"
                   "\x08"
                   "\x07"
                   "Cell[,]"sv) ||
            !Lib() || !Bytes("\x08\x08"sv) || !Lib() || !I32(level.levelNum))
            return false;
        if (Byte(kMemberReference)) {
            if (!I32(layoutId)) return false;
            hasGrid = true;
        } else if (!Byte(kObjectNull)) {
            return false;
        }
        if (!I32(level.width) || !I32(level.height)) return false;
        // Like the general reader, nothing after MessageEnd is read.
        if (hasGrid ? !Grid(rootId, layoutId, level) : !Byte(kMessageEnd)) return false;
        result.outcome = NrbfOutcome::Ok;
        result.level = std::move(level);
        return true;
    }

private:
    size_t Left() const { return size_t(end_ - p_); }
    static int32_t Load(const uint8_t* q) {
        const uint32_t u = uint32_t(q[0]) | uint32_t(q[1]) << 8 | uint32_t(q[2]) << 16 | uint32_t(q[3]) << 24;
        int32_t v;
        std::memcpy(&v, &u, 4);
        return v;
    }
    bool Byte(uint8_t b) {
        if (p_ == end_ || *p_ != b) return false;
        ++p_;
        return true;
    }
    bool Bytes(std::string_view s) {
        if (Left() < s.size() || std::memcmp(p_, s.data(), s.size()) != 0) return false;
        p_ += s.size();
        return true;
    }
    bool I32(int32_t& v) {
        if (Left() < 4) return false;
        v = Load(p_);
        p_ += 4;
        return true;
    }
    bool Lib() {
        int32_t v = 0;
        return I32(v) && v == lib_;
    }
    // Any name the general reader takes: a length prefix of at most five bytes, then the bytes.
    bool LibraryName() {
        uint32_t len = 0;
        for (int i = 0;; ++i) {
            if (p_ == end_) return false;
            const uint8_t b = *p_++;
            if (i == 4 && b > 0x07) return false;
            len |= uint32_t(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) break;
        }
        if (Left() < len) return false;
        p_ += len;
        return true;
    }

    bool Grid(int32_t rootId, int32_t layoutId, LevelData& level) {
        using namespace std::string_view_literals;
        int32_t gridId = 0, w = 0, h = 0;
        if (!Byte(kBinaryArray) || !I32(gridId) || gridId != layoutId || gridId == rootId) return false;
        if (!Bytes("\x02\x02\0\0\0"sv) || !I32(w) || !I32(h)) return false;
        if (w < 0 || h < 0 || uint64_t(w) > kMaxArrayElements || uint64_t(w) * uint64_t(h) > kMaxArrayElements)
            return false;
        if (!Bytes("\x04\x04"
                   "Cell"sv) ||
            !Lib())
            return false;

        // Entries: every reference names the next cell id, counting up from the first.
        const size_t count = size_t(w) * size_t(h);
        const uint8_t* entries = p_;
        int64_t firstCell = 0;
        size_t cells = 0;
        for (size_t i = 0; i < count; ++i) {
            if (p_ == end_) return false;
            if (*p_ == kObjectNull) {
                ++p_;
                continue;
            }
            if (*p_ != kMemberReference || Left() < 5) return false;
            const int32_t ref = Load(p_ + 1);
            p_ += 5;
            if (cells == 0) firstCell = ref;
            else if (ref != firstCell + int64_t(cells)) return false;
            ++cells;
        }

        // The cells in element order; their kinds are checked here and taken in the last pass.
        const uint8_t* firstValue = nullptr;  // kind of the first cell
        const uint8_t* later = nullptr;       // the ClassWithId cells, kLater bytes each
        constexpr size_t kLater = 22;         // ClassWithId (id, first cell), ClassWithId (kind id, first kind), value
        int64_t firstKind = 0;
        if (cells) {
            int32_t cellId = 0, kindId = 0, kind = 0;
            if (!Byte(kClassWithMembersAndTypes) || !I32(cellId) || cellId != firstCell) return false;
            if (!Bytes("\x04"
                       "Cell"
                       "\x01\0\0\0"
                       "\x06"
                       "myType"
                       "\x04"
                       "\x0d"
                       "Cell+CellType"sv) ||
                !Lib() || !Lib())
                return false;
            if (!Byte(kClassWithMembersAndTypes) || !I32(kindId)) return false;
            if (!Bytes("\x0d"
                       "Cell+CellType"
                       "\x01\0\0\0"
                       "\x07"
                       "value__"
                       "\0\x08"sv) ||
                !Lib())
                return false;
            firstValue = p_;
            if (!I32(kind) || !KnownKind(kind)) return false;
            firstKind = kindId;
            later = p_;
            if (Left() / kLater < cells - 1) return false;
            for (size_t k = 1; k < cells; ++k, p_ += kLater) {
                if (p_[0] != kClassWithId || Load(p_ + 1) != firstCell + int64_t(k) || Load(p_ + 5) != cellId ||
                    p_[9] != kClassWithId || Load(p_ + 10) != firstKind - int64_t(k) || Load(p_ + 14) != kindId ||
                    !KnownKind(Load(p_ + 18)))
                    return false;
            }
        }
        if (!Byte(kMessageEnd)) return false;

        // Every object id once: root, grid, the run of cell ids and the run of kind ids.
        const int64_t n = int64_t(cells);
        const auto inCells = [&](int64_t v) { return n && v >= firstCell && v < firstCell + n; };
        const auto inKinds = [&](int64_t v) { return n && v <= firstKind && v > firstKind - n; };
        if (inCells(rootId) || inKinds(rootId) || inCells(gridId) || inKinds(gridId)) return false;
        if (n && firstKind >= firstCell && firstKind - n + 1 <= firstCell + n - 1) return false;

        CellGrid grid(w, h);
        auto& elements = grid.elements();
        const uint8_t* q = entries;
        size_t k = 0;
        for (size_t i = 0; i < count; ++i) {
            if (*q == kObjectNull) {
                ++q;
                continue;
            }
            q += 5;
            const uint8_t* value = k == 0 ? firstValue : later + (k - 1) * kLater + 18;
            elements[i] = SharedCell(CellType(Load(value)));
            ++k;
        }
        level.levelLayout = std::move(grid);
        return true;
    }

    static bool KnownKind(int32_t raw) { return raw >= int32_t(CellType::None) && raw <= int32_t(CellType::Player); }

    const uint8_t* p_;
    const uint8_t* end_;
    int32_t lib_ = 0;
};

}  // namespace

bool ReadWriterLayout(std::span<const uint8_t> bytes, NrbfReadResult& result) {
    return LayoutReader(bytes).Read(result);
}

}  // namespace lamplight::nrbf
