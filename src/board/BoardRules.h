#pragma once
// The board's rules as plain data and pure functions: which cell can be entered, where a
// slide ends and which lamps a stop switches. The game's pieces, the solver and the tests
// all use these, so they cannot disagree.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "level/LevelData.h"

namespace lamplight {

enum class Move : uint8_t { Right = 0, Left = 1, Up = 2, Down = 3 };

struct Direction {
    Move move;
    int dx, dy;
    const char* name;
};

// The four swipes, indexed by Move.
inline constexpr std::array<Direction, 4> kDirections = {{
    {Move::Right, 1, 0, "right"},
    {Move::Left, -1, 0, "left"},
    {Move::Up, 0, 1, "up"},
    {Move::Down, 0, -1, "down"},
}};

struct Offset {
    int dx, dy;
};

// The area switch visits the plus in this order: left, centre, right, then down, centre, up.
inline constexpr std::array<Offset, 6> kPlusOffsets = {{{-1, 0}, {0, 0}, {1, 0}, {0, -1}, {0, 0}, {0, 1}}};

inline const Direction& DirectionOf(Move m) { return kDirections[size_t(m)]; }

// A cell can be entered when its tile is present, is not a blocker and carries no lamp.
constexpr bool CanEnter(bool tilePresent, bool isBlocker, bool lampPresent) {
    return tilePresent && !isBlocker && !lampPresent;
}

using LampBits = uint64_t;  // bit i set: lamp i is lit
inline constexpr int kMaxLamps = 64;

// A level reduced to what the rules need. Cells are indexed x + y * width.
struct BoardModel {
    int width = 0, height = 0;
    std::vector<uint8_t> tile;     // per cell: a tile is present
    std::vector<uint8_t> blocker;  // per cell: the tile is a blocker
    std::vector<int8_t> lamp;      // per cell: lamp index, or -1
    std::vector<int> lampCell;     // per lamp: its cell
    int start = -1;                // the player's start cell (the last Player cell in build order), -1 if none
    int playerCells = 0;           // number of Player cells
    LampBits initialLit = 0;       // lamps that start lit
    LampBits allLamps = 0;         // one bit per lamp
    std::vector<int> slideEnd;     // [cell * 4 + move]: where a slide from cell ends (the cell itself when shut)
    std::vector<LampBits> stopToggles;  // per cell: the lamps a stop on that cell switches
    std::string problem;           // why the level cannot be modelled (no grid, too many lamps); empty if fine

    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    int CellAt(int x, int y) const { return x + y * width; }
    int X(int cell) const { return cell % width; }
    int Y(int cell) const { return cell / width; }
    int LampCount() const { return int(lampCell.size()); }
    bool Enterable(int cell) const { return CanEnter(tile[size_t(cell)], blocker[size_t(cell)], lamp[size_t(cell)] >= 0); }
};

// Builds the model as the board builder lays the level out: None and Wall cells and empty
// elements give no tile; Tile cells are never blockers; Player and lamp tiles keep the
// template's blocker flag.
BoardModel FromLevel(const LevelData& level, bool templateBlocker = false);

struct SlideResult {
    int end;     // the cell where the piece comes to rest
    bool moved;  // at least one cell was entered
};

// Slides from a cell one cell at a time while the next cell can be entered.
SlideResult Slide(const BoardModel& model, int start, Move move);

// The lamps switched by a stop on a cell: every lamp in its plus, each once.
LampBits PlusToggles(const BoardModel& model, int cell);

struct MoveResult {
    int cell;
    LampBits lit;
    bool moved;
};

// One swipe: a slide that moved switches the plus around its end; a shut swipe changes nothing.
inline MoveResult ApplyMove(const BoardModel& model, int cell, LampBits lit, Move move) {
    const int end = model.slideEnd[size_t(cell) * 4 + size_t(move)];
    if (end == cell) return {cell, lit, false};
    return {end, lit ^ model.stopToggles[size_t(end)], true};
}

}  // namespace lamplight
