#pragma once
// The authoring forms of a level: the text format of assets/levels/LevelN.txt and a JSON form.
//
// Text format: '#' comment lines and key lines ("level N", "moves N") up to the line "grid";
// after it every non-empty line is one grid row, the first line being the top row (y = H-1)
// and the first character x = 0. Characters: P Player, . Tile, o PushableUnlit,
// * PushableLit, # Wall, x None, _ empty element.
//
// JSON form: {"levelNum":N,"width":W,"height":H,"grid":[[kind or null, ...] per x]},
// grid[x][y], kinds by their CellType names; "grid": null for a record without a grid.
#include <optional>
#include <string>
#include <string_view>

#include "level/LevelData.h"

namespace lamplight {

struct LevelSource {
    LevelData level;
    std::optional<int> moves;  // recorded shortest solution length, when known
};

// Parses the text format; on error returns nullopt and sets *error to "FILE:LINE:COL: message".
// The level number defaults to N of a file name LevelN.txt. Only the form is checked, not
// the level's invariants (one player, a lamp).
std::optional<LevelSource> ParseLevelText(std::string_view text, std::string_view fileName, std::string* error);
// The text form, with "level" and, when known, "moves". A record without a grid (or with
// zero extents) has no rows, which the parser does not accept back.
std::string WriteLevelText(const LevelData& level, std::optional<int> moves);

std::optional<LevelData> ParseLevelJson(std::string_view text, std::string* error);
std::string WriteLevelJson(const LevelData& level);

// Reads a LevelN.txt / .json / .bytes file by its extension; *error names the file.
std::optional<LevelSource> ReadLevelFile(const std::string& path, std::string* error);

// The grid character of an element (nullptr = empty element), and back.
char CellChar(const Cell* cell);
std::optional<std::optional<CellType>> CellFromChar(char c);  // outer nullopt: not a grid character

}  // namespace lamplight
