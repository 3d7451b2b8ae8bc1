#pragma once
// The file a linked program is kept in between starts: the driver's binary with its format,
// guarded by a length and a checksum so a damaged file is refused before the driver sees it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::gl {

struct ProgramBinary {
    uint32_t format = 0;         // the driver's binary format
    std::vector<uint8_t> bytes;  // the binary as the driver handed it out
};

// The file's contents: "LPB1", format, length, checksum (all little-endian), the binary.
std::vector<uint8_t> WriteProgramBinary(const ProgramBinary& bin);
// The binary a file holds; nothing when it is not one, is cut short, longer than it says, or
// its checksum does not match.
std::optional<ProgramBinary> ReadProgramBinary(const std::vector<uint8_t>& file);
// A 64-bit hash of the parts, each part's length included (so moving text from one part to
// the next changes it): names a program's file after its sources and its driver.
uint64_t ProgramHash(const std::vector<std::string>& parts);

}  // namespace engine::gl
