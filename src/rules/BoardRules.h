#pragma once
// The board's rules as plain data and pure functions: which cell can be entered, where a
// slide ends and which lamps a stop switches. The game's pieces, the solver and the tests
// all use these, so they cannot disagree.
//
// Transformer blocks turn a square of the board by a quarter turn. A board with them has
// one arrangement per combination of the squares' orientations; a turn is a move that
// changes the arrangement and carries a piece standing in the square along.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "rules/LevelData.h"
#include "rules/LevelText.h"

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

// A step between cells; BasicOffset<float> for positions between them.
template <typename T>
struct BasicOffset {
    T dx, dy;
};
using Offset = BasicOffset<int>;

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
    std::vector<uint8_t> tile;          // per cell: a tile is present
    std::vector<uint8_t> blocker;       // per cell: the tile is a blocker
    std::vector<int8_t> lamp;           // per cell: lamp index, or -1
    std::vector<int> lampCell;          // per lamp: its cell
    int start = -1;                     // the player's start cell (the last Player cell in build order), -1 if none
    int playerCells = 0;                // number of Player cells
    LampBits initialLit = 0;            // lamps that start lit
    LampBits allLamps = 0;              // one bit per lamp
    std::vector<int> slideEnd;          // [cell * 4 + move]: where a slide from cell ends (the cell itself when shut)
    std::vector<LampBits> stopToggles;  // per cell: the lamps a stop on that cell switches
    std::string problem;                // why the level cannot be modelled (no grid, too many lamps); empty if fine

    // Turning squares (empty on a plain board). Arrangement a gives transformer k the
    // orientation (a / 4^k) % 4, counted in right turns; arrangement 0 is the board as built.
    std::vector<TransformerPlacement> transformers;
    int arrangementCount = 1;
    std::vector<int> turnSlideEnd;          // [(a * cells + cell) * 4 + move], like slideEnd
    std::vector<LampBits> turnStopToggles;  // [a * cells + cell], like stopToggles
    std::vector<int> turnRightCell;         // [k * cells + cell]: where a right turn of k takes that cell
    std::vector<int> turnLeftCell;          // the same for a left turn

    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    int CellAt(int x, int y) const { return x + y * width; }
    int X(int cell) const { return cell % width; }
    int Y(int cell) const { return cell / width; }
    int LampCount() const { return int(lampCell.size()); }
    bool Enterable(int cell) const {
        return CanEnter(tile[size_t(cell)], blocker[size_t(cell)], lamp[size_t(cell)] >= 0);
    }
    int CellCount() const { return width * height; }
    int TransformerCount() const { return int(transformers.size()); }
};

// The most transformers one modelled board may have (4^4 arrangements).
inline constexpr int kMaxTransformers = 4;

// Grid offset (dx, dy) from a square's centre after a quarter turn: (dy, -dx) for a right
// turn (+90 degrees about the vertical), (-dy, dx) for a left one.
template <typename T>
constexpr BasicOffset<T> TurnOffset(BasicOffset<T> o, bool right) {
    return right ? BasicOffset<T>{o.dy, -o.dx} : BasicOffset<T>{-o.dy, o.dx};
}

// Where the board builder puts the level container along x so that a board W cells wide is
// centred: 0.5 - floor(W / 2). The camera frames the board from the same offset.
constexpr float BoardOffsetX(int width) { return float(-((width + 1) / 2)) + (width % 2 != 0 ? 1.5f : 0.5f); }

// Builds the model as the board builder lays the level out: None and Wall cells and empty
// elements give no tile; Tile cells are never blockers; Player and lamp tiles keep the
// template's blocker flag.
BoardModel FromLevel(const LevelData& level, bool templateBlocker = false);
// The same with turning squares. Each transformer stands on a tile, its square lies inside
// the grid and overlaps no other square; otherwise `problem` says why.
BoardModel FromLevel(const LevelData& level, bool templateBlocker,
                     const std::vector<TransformerPlacement>& transformers);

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

// One swipe on the board in an arrangement (on a plain board, ApplyMove).
inline MoveResult ApplyMoveIn(const BoardModel& model, int arrangement, int cell, LampBits lit, Move move) {
    if (model.transformers.empty()) return ApplyMove(model, cell, lit, move);
    const size_t base = size_t(arrangement) * size_t(model.CellCount());
    const int end = model.turnSlideEnd[(base + size_t(cell)) * 4 + size_t(move)];
    if (end == cell) return {cell, lit, false};
    return {end, lit ^ model.turnStopToggles[base + size_t(end)], true};
}

struct TurnResult {
    int arrangement;
    int cell;  // the piece's cell afterwards (turned along when it stood in the square)
};

// A quarter turn of transformer k; lamps keep their states.
TurnResult ApplyTurn(const BoardModel& model, int arrangement, int cell, int transformer, bool right);

}  // namespace lamplight
