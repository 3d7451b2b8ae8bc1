/*
 * Packs a program binary behind a 20-byte header and unpacks it after checking that header. Both
 * directions rely on the same field order and on Put and Get for the byte order. Fnv serves the
 * checksum here and also ProgramHash.
 */
#include "engine/gl/ProgramBinary.h"

#include <cstring>

namespace engine::gl {

namespace {

constexpr char kMagic[4] = {'L', 'P', 'B', '1'};
// Magic at 0, format at 4, length at 8, checksum at 12. ReadProgramBinary uses these offsets as
// plain numbers, so a layout change must be made there too.
constexpr size_t kHeader = 4 + 4 + 4 + 8;

// FNV-1a. Passing the previous result as h continues a hash, so hashing in pieces equals hashing
// the joined bytes.
uint64_t Fnv(uint64_t h, const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ULL;
    }
    return h;
}

constexpr uint64_t kFnvStart = 0xcbf29ce484222325ULL;

void Put(std::vector<uint8_t>& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

uint64_t Get(const uint8_t* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t(p[i]) << (8 * i);
    return v;
}

}  // namespace

std::vector<uint8_t> WriteProgramBinary(const ProgramBinary& bin) {
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    out.reserve(kHeader + bin.bytes.size());
    Put(out, bin.format, 4);
    Put(out, bin.bytes.size(), 4);
    Put(out, Fnv(kFnvStart, bin.bytes.data(), bin.bytes.size()), 8);
    out.insert(out.end(), bin.bytes.begin(), bin.bytes.end());
    return out;
}

std::optional<ProgramBinary> ReadProgramBinary(const std::vector<uint8_t>& file) {
    // The size test must come first: it keeps the header reads below inside the buffer and the
    // subtraction from wrapping.
    if (file.size() < kHeader || std::memcmp(file.data(), kMagic, 4) != 0) return std::nullopt;
    const uint8_t* p = file.data();
    const uint64_t length = Get(p + 8, 4);
    // An empty binary is refused here even though WriteProgramBinary can write one.
    if (length == 0 || length != file.size() - kHeader) return std::nullopt;
    if (Get(p + 12, 8) != Fnv(kFnvStart, p + kHeader, size_t(length))) return std::nullopt;
    ProgramBinary bin;
    bin.format = uint32_t(Get(p + 4, 4));
    bin.bytes.assign(file.begin() + long(kHeader), file.end());
    return bin;
}

uint64_t ProgramHash(const std::vector<std::string>& parts) {
    uint64_t h = kFnvStart;
    for (const std::string& s : parts) {
        uint8_t len[8];
        // Widened to 64 bits before shifting, because a shift by 32 or more is undefined where
        // size_t has 32 bits.
        for (int i = 0; i < 8; ++i) len[i] = uint8_t(uint64_t(s.size()) >> (8 * i));
        h = Fnv(h, len, 8);
        h = Fnv(h, reinterpret_cast<const uint8_t*>(s.data()), s.size());
    }
    return h;
}

}  // namespace engine::gl
