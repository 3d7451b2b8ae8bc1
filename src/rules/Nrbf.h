#pragma once
// The level file format: one LevelData object graph in MS-NRBF (.NET Remoting Binary Format).
// The writer produces the byte layout the standard serializer gives for this graph; the reader
// accepts the general record forms such a graph may use and treats its input as untrusted.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rules/LevelData.h"

namespace lamplight {

enum class NrbfOutcome {
    Ok,         // the root is a LevelData; level holds it
    NotALevel,  // a well-formed stream whose root is of another class
    Malformed,  // truncated or damaged stream, or level classes of the wrong shape
};

struct NrbfReadResult {
    NrbfOutcome outcome = NrbfOutcome::Malformed;
    std::optional<LevelData> level;  // set only when outcome is Ok
    std::string message;             // NotALevel: the root's class name; Malformed: the reason (escaped)
};

// Decodes a level file. Never throws; the bytes are only read during the call.
NrbfReadResult ReadLevelNrbf(std::span<const uint8_t> bytes);
// The same decoding without the shortcut for the writer's own layout: every stream takes the
// general record reader. Gives the same result as ReadLevelNrbf; the tests, the fuzz target and
// the benchmarks compare them.
NrbfReadResult ReadLevelNrbfGeneral(std::span<const uint8_t> bytes);

// The full library name written into level files: the build's LAMPLIGHT_LIBRARY_NAME
// followed by ", Version=0.0.0.0, Culture=neutral, PublicKeyToken=null".
const std::string& LevelLibraryName();

// Encodes a level: one Cell object per non-empty element (shared cells are written once per
// element), width and height taken from the grid's extents (the record's own fields when it
// has no grid).
std::vector<uint8_t> WriteLevelNrbf(const LevelData& level);
std::vector<uint8_t> WriteLevelNrbf(const LevelData& level, std::string_view libraryName);

}  // namespace lamplight
