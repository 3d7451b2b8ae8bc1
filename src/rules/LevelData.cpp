/*
 * Converts cell kinds to and from their names and stored numbers through one name table.
 */
#include "rules/LevelData.h"

#include <cstring>

namespace lamplight {
namespace {
// Indexed by the enum's value, so the order must follow CellType from None to Player.
constexpr const char* kNames[] = {"None", "Wall", "PushableUnlit", "PushableLit", "Tile", "Player"};
}

const char* CellTypeName(CellType type) {
    auto v = int32_t(type);
    return v >= 0 && v < 6 ? kNames[v] : "Unknown";
}

std::optional<CellType> CellTypeFromName(const char* name) {
    for (int i = 0; i < 6; ++i)
        if (std::strcmp(name, kNames[i]) == 0) return CellType(i);
    return std::nullopt;
}

std::optional<CellType> CellTypeFromValue(int32_t value) {
    if (value < 0 || value > 5) return std::nullopt;
    return CellType(value);
}

}  // namespace lamplight
