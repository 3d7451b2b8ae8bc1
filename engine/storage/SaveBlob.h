#pragma once
// The stored form of a record: a format version byte, then each value as a tag byte
// and its bytes (bool: 1 byte 0/1; int32: 4 bytes little-endian), then a CRC-32 of
// everything before it. Tags let a read in the wrong order be told from a good one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/SaveAdapter.h"

namespace engine {

using SaveBlob = std::vector<uint8_t>;

class BlobWriter final : public SaveWriter {
public:
    BlobWriter();
    void WriteBool(bool value) override;
    void WriteInt32(int32_t value) override;
    // The finished record with its checksum.
    SaveBlob Finish() const;

private:
    SaveBlob bytes_;
};

class BlobReader final : public SaveReader {
public:
    // Checks the version and the checksum up front; a bad blob fails every read.
    explicit BlobReader(const SaveBlob& blob);
    bool ReadBool() override;
    int32_t ReadInt32() override;
    // Why the record cannot be used: a failed read, or values left over after the
    // adapter finished. Nothing when the record was read exactly.
    std::optional<std::string> Problem() const;

private:
    bool Take(uint8_t tag, size_t size);

    const SaveBlob& blob_;
    size_t pos_ = 0;
    size_t end_ = 0;
    std::optional<std::string> problem_;
};

uint32_t Crc32(const uint8_t* data, size_t size);

}  // namespace engine
