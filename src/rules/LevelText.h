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
//
// Figures and transformers, which the level file has no kinds for, are key lines of the
// text form before "grid" (cells in grid coordinates, y = 0 the bottom row):
//   transformer X Y [reach R]     a transformer block on the tile at (X, Y), reach 1 by default
//   walker X Y                    a wandering figure standing on (X, Y)
//   patrol X1 Y1 X2 Y2 ...        a patrolling figure starting on (X1, Y1), visiting the cells in turn
//   passenger X Y                 a passenger standing on (X, Y)
// The build writes them to the level's companion resource "Levels/LevelN-extras" (JSON,
// see WriteLevelExtrasJson) beside "Levels/LevelN".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/LevelData.h"

namespace lamplight {

struct GridCell {
    int x = 0, y = 0;
    bool operator==(const GridCell&) const = default;
};

struct TransformerPlacement {
    int x = 0, y = 0;
    int reach = 1;  // half the side of the turned square
    bool operator==(const TransformerPlacement&) const = default;
};

// What a level places on its board besides tiles and lamps.
struct LevelExtras {
    std::vector<TransformerPlacement> transformers;
    std::vector<GridCell> walkers;
    std::vector<std::vector<GridCell>> patrols;  // each: the cells in visiting order, the first is the start
    std::vector<GridCell> passengers;
    bool empty() const { return transformers.empty() && walkers.empty() && patrols.empty() && passengers.empty(); }
    bool operator==(const LevelExtras&) const = default;
};

struct LevelSource {
    LevelData level;
    std::optional<int> moves;  // recorded shortest solution length, when known
    LevelExtras extras;
};

// Error texts of the parsers and readers below quote the file only through EscapeText, so they
// are safe to log or print as they are.
//
// Parses the text format; on error returns nullopt and sets *error to "FILE:LINE:COL: message".
// The level number defaults to N of a file name LevelN.txt. Only the form is checked, not
// the level's invariants (one player, a lamp).
std::optional<LevelSource> ParseLevelText(std::string_view text, std::string_view fileName, std::string* error);
// The text form, with "level" and, when known, "moves". A record without a grid (or with
// zero extents) has no rows, which the parser does not accept back.
std::string WriteLevelText(const LevelData& level, std::optional<int> moves, const LevelExtras& extras = {});

// The companion resource: {"transformers":[{"x":X,"y":Y,"reach":R}],"walkers":[[X,Y]],
// "patrols":[[[X,Y],...]],"passengers":[[X,Y]]}; every key is optional.
std::string WriteLevelExtrasJson(const LevelExtras& extras);
std::optional<LevelExtras> ParseLevelExtrasJson(std::string_view text, std::string* error);
// The companion file of a level file: "dir/Level12.bytes" -> "dir/Level12-extras.json".
std::string ExtrasPathFor(const std::string& levelPath);

std::optional<LevelData> ParseLevelJson(std::string_view text, std::string* error);
std::string WriteLevelJson(const LevelData& level);

// Reads a LevelN.txt / .json / .bytes file by its extension; *error names the file. A .bytes
// file takes its extras from the companion file beside it, when there is one.
std::optional<LevelSource> ReadLevelFile(const std::string& path, std::string* error);

// The grid character of an element (nullptr = empty element), and back.
char CellChar(const Cell* cell);
std::optional<std::optional<CellType>> CellFromChar(char c);  // outer nullopt: not a grid character

}  // namespace lamplight
