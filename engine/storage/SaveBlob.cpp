/*
 * Builds and parses checksummed byte records. The writer starts with the version byte, appends
 * tagged values, and adds the CRC only to the copy that Finish returns. The reader validates the
 * blob once in its constructor, then sends each read through Take. The first problem is kept and
 * makes later reads return false or 0, so a caller can read everything and ask Problem once at the
 * end.
 */
#include "engine/storage/SaveBlob.h"

#include <array>

namespace engine {
namespace {
constexpr uint8_t kFormatVersion = 1;
constexpr uint8_t kTagBool = 0x01;
constexpr uint8_t kTagInt32 = 0x02;
constexpr size_t kCrcSize = 4;

// Lowest byte first whatever the machine's byte order: 0x01020304 is stored as 04 03 02 01.
void PutU32(SaveBlob& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
}  // namespace

uint32_t Crc32(const uint8_t* data, size_t size) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

BlobWriter::BlobWriter() { bytes_.push_back(kFormatVersion); }

void BlobWriter::WriteBool(bool value) {
    bytes_.push_back(kTagBool);
    bytes_.push_back(value ? 1 : 0);
}

void BlobWriter::WriteInt32(int32_t value) {
    bytes_.push_back(kTagInt32);
    PutU32(bytes_, uint32_t(value));
}

SaveBlob BlobWriter::Finish() const {
    SaveBlob out = bytes_;
    PutU32(out, Crc32(bytes_.data(), bytes_.size()));
    return out;
}

// Keeps a reference to the blob, not a copy, so the blob must outlive the reader.
BlobReader::BlobReader(const SaveBlob& blob) : blob_(blob) {
    if (blob.size() < 1 + kCrcSize) {
        problem_ = "record too short (" + std::to_string(blob.size()) + " bytes)";
        return;
    }
    end_ = blob.size() - kCrcSize;
    // Tested before the checksum, so a record of another format is reported as that and not as
    // damage.
    if (blob[0] != kFormatVersion) {
        problem_ = "unknown record format " + std::to_string(blob[0]);
        return;
    }
    if (Crc32(blob.data(), end_) != GetU32(blob.data() + end_)) {
        problem_ = "record checksum mismatch";
        return;
    }
    pos_ = 1;
}

bool BlobReader::Take(uint8_t tag, size_t size) {
    if (problem_) return false;
    // The tag and its value must both fit before the checksum. A record of one bool has 7 bytes,
    // so end_ is 3: the first read needs 1 + 1 + 1 = 3 and passes, a second needs 3 + 1 + 1 = 5
    // and fails.
    if (pos_ + 1 + size > end_) {
        problem_ = "record ends early at byte " + std::to_string(pos_);
        return false;
    }
    if (blob_[pos_] != tag) {
        problem_ = "value of another kind at byte " + std::to_string(pos_);
        return false;
    }
    ++pos_;
    return true;
}

bool BlobReader::ReadBool() {
    if (!Take(kTagBool, 1)) return false;
    uint8_t v = blob_[pos_++];
    if (v > 1) {
        problem_ = "bool of value " + std::to_string(v);
        return false;
    }
    return v == 1;
}

int32_t BlobReader::ReadInt32() {
    if (!Take(kTagInt32, 4)) return 0;
    uint32_t v = GetU32(blob_.data() + pos_);
    pos_ += 4;
    return int32_t(v);
}

std::optional<std::string> BlobReader::Problem() const {
    if (problem_) return problem_;
    if (pos_ != end_) return "record has " + std::to_string(end_ - pos_) + " bytes left over";
    return std::nullopt;
}

}  // namespace engine
