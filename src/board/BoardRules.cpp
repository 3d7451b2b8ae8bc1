/*
 * Reduces a level to flat arrays and works out the result of every slide and stop in advance.
 * FromLevel first fills in tiles, blockers and lamps, then calls Slide and PlusToggles for each
 * cell, so that ApplyMove needs only table lookups. The tables hold for the whole game because
 * lamps change their light but not their cell. Callers should check problem before using the
 * model.
 */
#include "board/BoardRules.h"

namespace lamplight {

BoardModel FromLevel(const LevelData& level, bool templateBlocker) {
    BoardModel m;
    // Without a usable grid the model returns early with zero size and empty tables.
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
                    // Only Player and lamp cells take the template's flag; plain tiles stay at 0.
                    m.blocker[i] = templateBlocker;
                    m.start = int(i);
                    ++m.playerCells;
                    break;
                case CellType::PushableUnlit:
                case CellType::PushableLit: {
                    m.tile[i] = 1;
                    m.blocker[i] = templateBlocker;
                    const int index = m.LampCount();
                    // Lamp 65 no longer fits in the 64 bits. Its cell keeps the tile but gets no
                    // lamp, and the build goes on with problem set.
                    if (index >= kMaxLamps) {
                        m.problem = "more than " + std::to_string(kMaxLamps) + " lamps";
                        break;
                    }
                    m.lamp[i] = int8_t(index);
                    m.lampCell.push_back(int(i));
                    // The shift is done in LampBits because a plain int could not reach the higher
                    // lamp indices.
                    m.allLamps |= LampBits(1) << index;
                    if (c->myType == CellType::PushableLit) m.initialLit |= LampBits(1) << index;
                    break;
                }
            }
        }
    }

    // Must follow the full grid pass, since Slide and PlusToggles read neighbouring cells. Each
    // cell has four entries: cell 5 with Up (2) is at 5 * 4 + 2 = 22.
    m.slideEnd.resize(cells * 4);
    m.stopToggles.resize(cells);
    for (int c = 0; c < int(cells); ++c) {
        for (const Direction& d : kDirections) m.slideEnd[size_t(c) * 4 + size_t(d.move)] = Slide(m, c, d.move).end;
        m.stopToggles[size_t(c)] = PlusToggles(m, c);
    }
    return m;
}

// The start cell itself is not tested, so a piece may start on a blocker. In a row of tiles with a
// lamp at x = 4, a slide right from x = 0 ends at x = 3. The loop ends at the grid's edge at the
// latest.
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
        // OR keeps a lamp's bit set once however often it is met; XOR would cancel the centre,
        // which kPlusOffsets lists twice. Lamps 0 and 3 in the plus give binary 1001, which turns
        // lit 0001 into 1000 in ApplyMove.
        if (lamp >= 0) bits |= LampBits(1) << lamp;
    }
    return bits;
}

}  // namespace lamplight
