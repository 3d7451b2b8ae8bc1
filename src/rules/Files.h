#pragma once
// Whole-file reads and writes for the level tools and tests, on the standard library alone.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lamplight {

using Bytes = std::vector<uint8_t>;

bool IsRegularFile(const std::string& path);
// The file's bytes, or nothing when it cannot be opened or read.
std::optional<Bytes> ReadFileBytes(const std::string& path);
// Writes through a temporary file beside the target, then renames it over the target.
// Returns an error text on failure.
std::optional<std::string> WriteFileAtomic(const std::string& path, const Bytes& data);

}  // namespace lamplight
