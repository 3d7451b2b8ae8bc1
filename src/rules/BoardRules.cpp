/*
 * Turns a level into a BoardModel in which slides and lamp switches are looked up, not walked. The
 * plain FromLevel fills the per-cell arrays and then the tables; the overload with transformers
 * starts from that model, checks the squares and builds the tables again for each arrangement. The
 * tables are snapshots, so a later change to tile, blocker or lamp needs them rebuilt. Failures
 * travel in `problem`, which a caller must test before relying on the model.
 */
#include "rules/BoardRules.h"

#include <algorithm>
#include <cstdlib>

namespace lamplight {
namespace {

// Needs the size, tile, blocker and lamp filled, and reads nothing else, so it also serves a
// rearranged copy. Slots follow the Move values: cell 5 going Up (2) uses slot 5 * 4 + 2 = 22.
// Cells that cannot be entered get entries too, since a piece may start on one.
void BuildTables(BoardModel& m) {
    const size_t cells = size_t(m.CellCount());
    m.slideEnd.resize(cells * 4);
    m.stopToggles.resize(cells);
    for (int c = 0; c < int(cells); ++c) {
        for (const Direction& d : kDirections) m.slideEnd[size_t(c) * 4 + size_t(d.move)] = Slide(m, c, d.move).end;
        m.stopToggles[size_t(c)] = PlusToggles(m, c);
    }
}

bool InSquare(const TransformerPlacement& t, int x, int y) {
    return x >= t.x - t.reach && x <= t.x + t.reach && y >= t.y - t.reach && y <= t.y + t.reach;
}

// The cell a quarter turn of t takes cell c to (c itself outside the square).
int TurnedCell(const BoardModel& m, const TransformerPlacement& t, int c, bool right) {
    // With t at (2, 2) and reach 1, cell (3, 2) has offset (1, 0); a right turn makes it (0, -1),
    // so the answer is cell (2, 1).
    const int x = m.X(c), y = m.Y(c);
    if (!InSquare(t, x, y)) return c;
    const Offset o = TurnOffset(Offset{x - t.x, y - t.y}, right);
    return m.CellAt(t.x + o.dx, t.y + o.dy);
}

std::string SquareProblem(const BoardModel& m, const std::vector<TransformerPlacement>& ts) {
    if (int(ts.size()) > kMaxTransformers) return "more than " + std::to_string(kMaxTransformers) + " transformers";
    for (size_t k = 0; k < ts.size(); ++k) {
        const TransformerPlacement& t = ts[k];
        const std::string name = "the transformer at (" + std::to_string(t.x) + ", " + std::to_string(t.y) + ")";
        if (t.reach < 0) return name + " has a negative reach";
        if (!m.Inside(t.x, t.y) || !m.tile[size_t(m.CellAt(t.x, t.y))]) return name + " stands on no tile";
        // Two opposite corners inside put the whole square inside, so TurnedCell cannot leave the
        // grid.
        if (!m.Inside(t.x - t.reach, t.y - t.reach) || !m.Inside(t.x + t.reach, t.y + t.reach))
            return name + ": its square reaches past the grid";
        for (size_t j = 0; j < k; ++j) {
            const TransformerPlacement& o = ts[j];
            // Squares share a cell when the centres are no further apart than the summed reaches
            // on both axes: with reach 1 each, 2 apart overlaps and 3 apart does not.
            if (std::abs(o.x - t.x) <= o.reach + t.reach && std::abs(o.y - t.y) <= o.reach + t.reach)
                return name + ": its square overlaps the square of the transformer at (" + std::to_string(o.x) + ", " +
                    std::to_string(o.y) + ")";
        }
    }
    return {};
}

}  // namespace

BoardModel FromLevel(const LevelData& level, bool templateBlocker,
                     const std::vector<TransformerPlacement>& transformers) {
    BoardModel m = FromLevel(level, templateBlocker);
    if (!m.problem.empty() || transformers.empty()) return m;
    // Tested before anything is stored, so a rejected model still has no transformers and keeps
    // arrangementCount 1.
    if (std::string p = SquareProblem(m, transformers); !p.empty()) {
        m.problem = p;
        return m;
    }
    m.transformers = transformers;
    const int T = int(transformers.size());
    const size_t cells = size_t(m.CellCount());
    m.turnRightCell.resize(size_t(T) * cells);
    m.turnLeftCell.resize(size_t(T) * cells);
    for (int k = 0; k < T; ++k)
        for (int c = 0; c < int(cells); ++c) {
            m.turnRightCell[size_t(k) * cells + size_t(c)] = TurnedCell(m, transformers[size_t(k)], c, true);
            m.turnLeftCell[size_t(k) * cells + size_t(c)] = TurnedCell(m, transformers[size_t(k)], c, false);
        }
    // Two bits per transformer: two of them give 16 arrangements, the limit of four gives 256.
    m.arrangementCount = 1 << (2 * T);
    m.turnSlideEnd.resize(size_t(m.arrangementCount) * cells * 4);
    m.turnStopToggles.resize(size_t(m.arrangementCount) * cells);
    BoardModel turned = m;
    for (int a = 0; a < m.arrangementCount; ++a) {
        // What stands on cell c in arrangement a came from the cell that the square's turns
        // (as many right turns as its orientation) brought to c.
        for (int c = 0; c < int(cells); ++c) {
            int from = c;
            // Left turns undo right turns and so lead back to the source cell. Arrangement 6 means
            // two turns for transformer 0 (6 & 3) and one for transformer 1 (6 >> 2 & 3). The
            // squares are disjoint, so the order of k does not matter.
            for (int k = 0; k < T; ++k)
                for (int q = (a >> (2 * k)) & 3; q > 0; --q) from = m.turnLeftCell[size_t(k) * cells + size_t(from)];
            turned.tile[size_t(c)] = m.tile[size_t(from)];
            turned.blocker[size_t(c)] = m.blocker[size_t(from)];
            turned.lamp[size_t(c)] = m.lamp[size_t(from)];
        }
        BuildTables(turned);
        std::copy(turned.slideEnd.begin(), turned.slideEnd.end(),
                  m.turnSlideEnd.begin() + ptrdiff_t(size_t(a) * cells * 4));
        std::copy(turned.stopToggles.begin(), turned.stopToggles.end(),
                  m.turnStopToggles.begin() + ptrdiff_t(size_t(a) * cells));
    }
    return m;
}

// Changes one base-4 digit of the arrangement; adding 3 modulo 4 is a left turn. Arrangement 6
// with transformer 1 turned right: its digit goes from 1 to 2, giving 10. The cell lookup needs no
// arrangement, because a quarter turn moves positions alike whatever stands on them.
TurnResult ApplyTurn(const BoardModel& model, int arrangement, int cell, int transformer, bool right) {
    const int shift = 2 * transformer;
    const int o = (arrangement >> shift) & 3;
    const int turned = (o + (right ? 1 : 3)) & 3;
    const size_t at = size_t(transformer) * size_t(model.CellCount()) + size_t(cell);
    return {(arrangement & ~(3 << shift)) | (turned << shift),
            right ? model.turnRightCell[at] : model.turnLeftCell[at]};
}

BoardModel FromLevel(const LevelData& level, bool templateBlocker) {
    BoardModel m;
    if (!level.levelLayout) {
        m.problem = "the level has no grid";
        return m;
    }
    const CellGrid& grid = *level.levelLayout;
    m.width = grid.width();
    m.height = grid.height();
    if (m.width <= 0 || m.height <= 0) {
        m.problem = "the grid is empty";
        m.width = m.height = 0;
        return m;
    }
    const size_t cells = size_t(m.width) * size_t(m.height);
    m.tile.assign(cells, 0);
    m.blocker.assign(cells, 0);
    m.lamp.assign(cells, -1);

    // Build order: y outer, x inner, so the last Player cell in that order is where the piece starts.
    for (int y = 0; y < m.height; ++y) {
        for (int x = 0; x < m.width; ++x) {
            const Cell* c = grid.at(x, y).get();
            if (!c) continue;
            const size_t i = size_t(m.CellAt(x, y));
            switch (c->myType) {
                case CellType::None:
                case CellType::Wall:
                    break;
                case CellType::Tile:
                    m.tile[i] = 1;
                    break;
                case CellType::Player:
                    m.tile[i] = 1;
                    // The flag closes this tile to slides that would enter it; the piece can still
                    // leave, since Slide does not test its start cell.
                    m.blocker[i] = templateBlocker;
                    m.start = int(i);
                    ++m.playerCells;
                    break;
                case CellType::PushableUnlit:
                case CellType::PushableLit: {
                    m.tile[i] = 1;
                    m.blocker[i] = templateBlocker;
                    const int index = m.LampCount();
                    if (index >= kMaxLamps) {
                        m.problem = "more than " + std::to_string(kMaxLamps) + " lamps";
                        // Leaves only the switch: the scan goes on and the tile stays, but this
                        // lamp gets no index, so shifts of LampBits stay below 64.
                        break;
                    }
                    m.lamp[i] = int8_t(index);
                    m.lampCell.push_back(int(i));
                    m.allLamps |= LampBits(1) << index;
                    if (c->myType == CellType::PushableLit) m.initialLit |= LampBits(1) << index;
                    break;
                }
            }
        }
    }

    BuildTables(m);
    return m;
}

SlideResult Slide(const BoardModel& model, int start, Move move) {
    const Direction& d = DirectionOf(move);
    int x = model.X(start), y = model.Y(start);
    bool moved = false;
    while (model.Inside(x + d.dx, y + d.dy) && model.Enterable(model.CellAt(x + d.dx, y + d.dy))) {
        x += d.dx;
        y += d.dy;
        moved = true;
    }
    return {model.CellAt(x, y), moved};
}

LampBits PlusToggles(const BoardModel& model, int cell) {
    // A lamp already changing colour ignores a second switch, so the centre counts once.
    LampBits bits = 0;
    const int cx = model.X(cell), cy = model.Y(cell);
    for (const Offset& o : kPlusOffsets) {
        const int x = cx + o.dx, y = cy + o.dy;
        if (!model.Inside(x, y)) continue;
        const int lamp = model.lamp[size_t(model.CellAt(x, y))];
        if (lamp >= 0) bits |= LampBits(1) << lamp;
    }
    return bits;
}

}  // namespace lamplight
