/*
 * Turns a level into a compact checksummed text and back. Encoding checks that everything fits the
 * board, packs the fields into a bit list, maps each six bits to a character and appends the
 * checksum. Decoding reverses this: characters become six-bit values, version and checksum are
 * tested, and only then are the fields read. Both directions must handle the fields in the same
 * order and with the same widths and group sizes, because the stream carries no tags.
 */
#include "rules/ShareCode.h"

#include <array>
#include <cstdint>
#include <vector>

namespace lamplight {
namespace {

// A character's index is its six-bit value; CharValue is the inverse and must change along with
// it.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr size_t kChecksumChars = 4;  // 24 bits
constexpr int kCoordBits = 4;
// Upper bounds a decoder trusts: nothing in a code may make it allocate or loop more.
constexpr uint32_t kMaxPatrolLength = 256;
constexpr uint32_t kMaxReach = kShareCodeMaxSide;

int CharValue(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

// The top eight bits of the hash are folded into the low ones before the cut to 24, so they still
// influence the result.
uint32_t Checksum(std::string_view text) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (char c : text) h = (h ^ uint8_t(c)) * 16777619u;
    return (h ^ (h >> 24)) & 0xFFFFFFu;
}

// Collects the stream with one vector entry per bit, lowest bit of each value first; Text packs
// them into characters.
class BitWriter {
public:
    // Bits of value above the given width are dropped silently, so callers must pass values that
    // fit.
    void Put(uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i) bits_.push_back((value >> i) & 1u);
    }
    // Groups of (group - 1) value bits, each followed by a bit saying whether more follow.
    void PutVar(uint32_t value, int group) {
        // With group 4, the value 9 is written as 1 with the more bit set, then 1 with it clear:
        // eight bits in all. Zero still takes one group.
        const int data = group - 1;
        do {
            Put(value & ((1u << data) - 1), data);
            value >>= data;
            Put(value != 0, 1);
        } while (value != 0);
    }
    std::string Text() const {
        std::string out;
        // The last character may have fewer than six bits to hold; its upper bits stay zero, which
        // AtPaddedEnd relies on.
        for (size_t i = 0; i < bits_.size(); i += 6) {
            int v = 0;
            for (size_t b = 0; b < 6 && i + b < bits_.size(); ++b) v |= bits_[i + b] << b;
            out.push_back(kAlphabet[v]);
        }
        return out;
    }

private:
    std::vector<uint8_t> bits_;
};

class BitReader {
public:
    explicit BitReader(std::vector<uint8_t> values) : values_(std::move(values)) {}
    // Returns false when the stream runs out, leaving *out unchanged. The position may have moved
    // by then, so a failed read cannot be retried.
    bool Get(int bits, uint32_t* out) {
        uint32_t v = 0;
        for (int i = 0; i < bits; ++i, ++pos_) {
            if (pos_ >= values_.size() * 6) return false;
            v |= uint32_t((values_[pos_ / 6] >> (pos_ % 6)) & 1u) << i;
        }
        *out = v;
        return true;
    }
    bool GetVar(int group, uint32_t* out) {
        const int data = group - 1;
        uint32_t v = 0;
        for (int shift = 0; shift < 32; shift += data) {
            uint32_t part = 0, more = 0;
            if (!Get(data, &part) || !Get(1, &more)) return false;
            v |= part << shift;
            if (!more) {
                // Without this test, 5 followed by a zero group would read as 5 too, giving the
                // same number a second spelling.
                if (shift > 0 && part == 0) return false;  // not the shortest form: one code per level
                *out = v;
                return true;
            }
        }
        return false;  // longer than any 32-bit number
    }
    // Only the zero bits that round the stream up to whole characters may be left over.
    bool AtPaddedEnd() {
        const size_t total = values_.size() * 6;
        // Six or more bits left means at least one whole character that no field used.
        if (total - pos_ >= 6) return false;
        uint32_t rest = 0;
        return Get(int(total - pos_), &rest) && rest == 0;
    }

private:
    std::vector<uint8_t> values_;
    size_t pos_ = 0;
};

bool InBoard(const GridCell& c, int w, int h) { return c.x >= 0 && c.y >= 0 && c.x < w && c.y < h; }

void PutCell(BitWriter& out, const GridCell& c) {
    out.Put(uint32_t(c.x), kCoordBits);
    out.Put(uint32_t(c.y), kCoordBits);
}

// Four bits can express up to 15 whatever the board's size, so on a 7-wide board an x of 9 reads
// well but is refused here.
bool GetCell(BitReader& in, int w, int h, GridCell* c) {
    uint32_t x = 0, y = 0;
    if (!in.Get(kCoordBits, &x) || !in.Get(kCoordBits, &y)) return false;
    *c = {int(x), int(y)};
    return InBoard(*c, w, h);
}

}  // namespace

std::optional<std::string> EncodeShareCode(const LevelSource& src, std::string* error) {
    const auto& grid = src.level.levelLayout;
    if (!grid || grid->width() < 1 || grid->height() < 1) {
        *error = "the level has no board";
        return std::nullopt;
    }
    const int w = grid->width(), h = grid->height();
    if (w > kShareCodeMaxSide || h > kShareCodeMaxSide) {
        *error = "a level code holds boards of up to 16 x 16 cells, this one is " + std::to_string(w) + " x " +
            std::to_string(h);
        return std::nullopt;
    }
    const LevelExtras& ex = src.extras;
    auto outside = [&](const GridCell& c) { return !InBoard(c, w, h); };
    bool bad = false;
    // Testing reach below 1 first keeps negative values away from the unsigned comparison.
    for (auto& t : ex.transformers) bad |= outside({t.x, t.y}) || t.reach < 1 || uint32_t(t.reach) > kMaxReach;
    for (auto& c : ex.walkers) bad |= outside(c);
    for (auto& c : ex.passengers) bad |= outside(c);
    for (auto& p : ex.patrols) {
        bad |= p.empty() || p.size() > kMaxPatrolLength;
        for (auto& c : p) bad |= outside(c);
    }
    if (bad) {
        *error = "a transformer or figure lies outside the board";
        return std::nullopt;
    }

    BitWriter out;
    // Six bits fill exactly one character, which is what lets the decoder check the version on its
    // own; version 1 gives "B".
    out.Put(kShareCodeVersion, 6);
    // Storing the side less one makes 1 to 16 fit in four bits.
    out.Put(uint32_t(w - 1), 4);
    out.Put(uint32_t(h - 1), 4);
    // The shift by one keeps an empty element (0) distinct from a cell whose kind has the value 0
    // (1).
    for (const CellRef& cell : grid->elements()) out.Put(cell ? uint32_t(cell->myType) + 1 : 0, 3);
    // A level number of 0 costs just this flag bit.
    out.Put(src.level.levelNum != 0, 1);
    if (src.level.levelNum != 0) out.PutVar(uint32_t(src.level.levelNum), 8);
    out.PutVar(uint32_t(ex.transformers.size()), 4);
    for (auto& t : ex.transformers) {
        PutCell(out, {t.x, t.y});
        out.PutVar(uint32_t(t.reach), 4);
    }
    out.PutVar(uint32_t(ex.walkers.size()), 4);
    for (auto& c : ex.walkers) PutCell(out, c);
    out.PutVar(uint32_t(ex.patrols.size()), 4);
    for (auto& p : ex.patrols) {
        out.PutVar(uint32_t(p.size()), 4);
        for (auto& c : p) PutCell(out, c);
    }
    out.PutVar(uint32_t(ex.passengers.size()), 4);
    for (auto& c : ex.passengers) PutCell(out, c);

    // The checksum covers the finished characters, version and padding included, and is appended
    // lowest six bits first.
    std::string code = out.Text();
    uint32_t sum = Checksum(code);
    for (size_t i = 0; i < kChecksumChars; ++i, sum >>= 6) code.push_back(kAlphabet[sum & 63u]);
    return code;
}

std::optional<LevelSource> DecodeShareCode(std::string_view code, std::string* error) {
    auto fail = [&](const char* why) {
        *error = why;
        return std::nullopt;
    };
    if (code.empty()) return fail("This level code is empty.");
    std::vector<uint8_t> values;
    values.reserve(code.size());
    for (char c : code) {
        const int v = CharValue(c);
        if (v < 0) return fail("This level code holds characters that do not belong in a level code.");
        values.push_back(uint8_t(v));
    }
    // The version comes first so that a newer format is named as such, whatever follows.
    if (values[0] > kShareCodeVersion) return fail("This level code was made by a newer version of Lamplight.");
    if (values[0] == 0) return fail("This level code is damaged.");
    // Version, the two sides, at least one element and the checksum.
    if (code.size() < 3 + kChecksumChars) return fail("This level code is cut short.");
    const std::string_view body = code.substr(0, code.size() - kChecksumChars);
    uint32_t sum = 0;
    for (size_t i = 0; i < kChecksumChars; ++i) sum |= uint32_t(values[body.size() + i]) << (6 * i);
    if (sum != Checksum(body)) return fail("This level code is damaged or cut short.");
    // Dropping the checksum characters makes the reader end where the body ends; otherwise
    // AtPaddedEnd would see them as leftovers.
    values.resize(body.size());

    BitReader in(std::move(values));
    uint32_t version = 0, wm1 = 0, hm1 = 0;
    // Cannot fail after the length test; it is read to move past the version, already checked
    // above.
    in.Get(6, &version);
    if (!in.Get(4, &wm1) || !in.Get(4, &hm1)) return fail("This level code is cut short.");
    const int w = int(wm1) + 1, h = int(hm1) + 1;
    LevelSource src;
    CellGrid grid(w, h);
    for (CellRef& cell : grid.elements()) {
        uint32_t v = 0;
        if (!in.Get(3, &v)) return fail("This level code is cut short.");
        if (v == 0) continue;
        // Three bits can also hold values that stand for no kind, so the conversion is checked
        // before a cell is made.
        auto kind = CellTypeFromValue(int32_t(v) - 1);
        if (!kind) return fail("This level code is damaged.");
        cell = std::make_shared<const Cell>(*kind);
    }
    src.level.levelLayout = std::move(grid);
    src.level.width = w;
    src.level.height = h;
    uint32_t hasNumber = 0, number = 0;
    if (!in.Get(1, &hasNumber) || (hasNumber && !in.GetVar(8, &number))) return fail("This level code is cut short.");
    // The encoder writes the flag only for a non-zero number, so a flagged zero would be a second
    // code for the same level.
    if (hasNumber && number == 0) return fail("This level code is damaged.");
    src.level.levelNum = int32_t(number);

    // At most 256, and the limit on each list except a patrol's own steps, so a huge count is
    // refused before its loop starts.
    const uint32_t cells = uint32_t(w * h);
    auto count = [&](uint32_t limit, uint32_t* n) { return in.GetVar(4, n) && *n <= limit; };
    LevelExtras& ex = src.extras;
    uint32_t n = 0;
    if (!count(cells, &n)) return fail("This level code is damaged.");
    for (uint32_t i = 0; i < n; ++i) {
        GridCell c;
        uint32_t reach = 0;
        if (!GetCell(in, w, h, &c) || !in.GetVar(4, &reach) || reach < 1 || reach > kMaxReach)
            return fail("This level code is damaged.");
        ex.transformers.push_back({c.x, c.y, int(reach)});
    }
    auto cellList = [&](std::vector<GridCell>* list, uint32_t limit) {
        uint32_t k = 0;
        if (!count(limit, &k)) return false;
        for (uint32_t i = 0; i < k; ++i) {
            GridCell c;
            if (!GetCell(in, w, h, &c)) return false;
            list->push_back(c);
        }
        return true;
    };
    if (!cellList(&ex.walkers, cells) || !count(cells, &n)) return fail("This level code is damaged.");
    for (uint32_t i = 0; i < n; ++i) {
        std::vector<GridCell> patrol;
        // An empty patrol is refused here just as it is when encoding.
        if (!cellList(&patrol, kMaxPatrolLength) || patrol.empty()) return fail("This level code is damaged.");
        ex.patrols.push_back(std::move(patrol));
    }
    // The end test comes last, once every field has been consumed, and rejects extra data even
    // when the checksum matches.
    if (!cellList(&ex.passengers, cells) || !in.AtPaddedEnd()) return fail("This level code is damaged.");
    return src;
}

}  // namespace lamplight
