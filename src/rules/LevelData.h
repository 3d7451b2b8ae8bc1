#pragma once
// The level record and its cells, as stored in level files.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace lamplight {

struct Cell {
    enum class CellType : int32_t { None = 0, Wall = 1, PushableUnlit = 2, PushableLit = 3, Tile = 4, Player = 5 };
    CellType myType = CellType::None;
    Cell() = default;
    constexpr explicit Cell(CellType type) : myType(type) {}
};
using CellType = Cell::CellType;
const char* CellTypeName(CellType type);  // "None", "Wall", ...
std::optional<CellType> CellTypeFromName(const char* name);
std::optional<CellType> CellTypeFromValue(int32_t value);  // only the six named kinds

// A shared, read-only cell. Several elements may point at one Cell (a decoded level's
// elements share one Cell per kind), so an element changes by getting a new Cell.
using CellRef = std::shared_ptr<const Cell>;

// A rectangular grid of cell references; an element may be empty. The first index is
// the column (grid x), the second the row (grid y).
class CellGrid {
public:
    CellGrid() = default;
    CellGrid(int width, int height) : w_(width), h_(height), cells_(size_t(width) * size_t(height)) {}
    int width() const { return w_; }   // W, extent of the first index
    int height() const { return h_; }  // H, extent of the second index
    const CellRef& at(int x, int y) const { return cells_[size_t(x) * size_t(h_) + size_t(y)]; }
    CellRef& at(int x, int y) { return cells_[size_t(x) * size_t(h_) + size_t(y)]; }
    // Elements in the file's order: [0,0], [0,1], ..., [0,H-1], [1,0], ...
    const std::vector<CellRef>& elements() const { return cells_; }
    std::vector<CellRef>& elements() { return cells_; }

private:
    int w_ = 0, h_ = 0;
    std::vector<CellRef> cells_;
};

struct LevelData {
    int32_t levelNum = 0;
    std::optional<CellGrid> levelLayout;  // absent when the record has no grid
    int32_t width = 0;
    int32_t height = 0;
};

}  // namespace lamplight
