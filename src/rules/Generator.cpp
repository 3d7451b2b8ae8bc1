/*
 * Makes random levels near a wanted solution length and checks a folder of finished ones. For each
 * level number GenerateLevels seeds a stream, and MakeCandidate draws a shape, places the pieces,
 * picks the lamp states by a random walk and has the solver measure the result; the closest
 * candidate is kept. CheckLevelSet reads files instead and puts them through the same model and
 * solver. Both detect repeated boards by CanonicalKey. The random stream is shared state: adding,
 * dropping or reordering a draw changes what a seed yields.
 */
#include "rules/Generator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <optional>
#include <random>
#include <unordered_map>
#include <unordered_set>

#include "rules/BoardRules.h"
#include "rules/EscapeText.h"
#include "rules/LevelText.h"
#include "rules/Solver.h"

namespace lamplight {
namespace {

// Board-equivalent character of a cell: the cells without a tile are all alike.
char BoardChar(const Cell* c) {
    if (!c) return ' ';
    switch (c->myType) {
        case CellType::None:
        case CellType::Wall:
            return ' ';
        case CellType::Tile:
            return '.';
        case CellType::Player:
            return 'P';
        case CellType::PushableUnlit:
            return 'o';
        case CellType::PushableLit:
            return '*';
    }
    return ' ';
}

// Mixes the seed with a level number so that each level has its own stream.
uint64_t LevelSeed(uint64_t seed, int levelNum) {
    // The level number enters as a multiple of an odd constant and is then mixed, so neighbouring
    // levels get unlike seeds and a level's stream does not depend on how many levels were
    // generated before it.
    uint64_t z = seed + 0x9e3779b97f4a7c15ULL * uint64_t(uint32_t(levelNum) + 1);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// The draws are written out rather than taken from the standard distributions, whose
// results differ between standard libraries: the same seed gives the same level in the
// native game and in the browser (the daily puzzle depends on it).
int Uniform(std::mt19937_64& rng, int lo, int hi) {  // both ends included
    // An inverted range collapses to lo. A draw is taken even when only one value is possible, so
    // the stream advances by one in each call.
    if (hi < lo) hi = lo;
    return lo + int(rng() % (uint64_t(hi - lo) + 1));
}

// The top 53 bits fit a double exactly; scaled by 2^-53 they give a fraction from 0 up to but not
// including 1. Chance relies on that: p = 0 fails every time and p = 1 succeeds every time.
double Real(std::mt19937_64& rng, double lo, double hi) { return lo + (hi - lo) * double(rng() >> 11) * 0x1.0p-53; }

bool Chance(std::mt19937_64& rng, double p) { return Real(rng, 0.0, 1.0) < p; }

template <class T>
void Shuffle(std::vector<T>& v, std::mt19937_64& rng) {
    // Fisher-Yates from the back: each slot swaps with one at or before it. Vectors of zero or one
    // element take no draw.
    for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[size_t(Uniform(rng, 0, int(i - 1)))]);
}

// A candidate grid, x + y * w; nullopt is an empty element.
struct Sketch {
    int w = 0, h = 0;
    std::vector<std::optional<CellType>> cells;
    std::optional<CellType>& at(int x, int y) { return cells[size_t(x + y * w)]; }
    // Player and lamp cells count as tiles here, because those pieces stand on one.
    bool IsTile(int x, int y) const {
        const auto& c = cells[size_t(x + y * w)];
        return c && *c != CellType::None && *c != CellType::Wall;
    }
};

// Drops border rows and columns that hold no tile.
Sketch Trim(const Sketch& s) {
    // The box starts inverted, so the first tile sets all four sides and x1 = -1 still means that
    // no tile was found. Tiles in columns 1 to 3 give x0 = 1, x1 = 3 and a width of 3.
    int x0 = s.w, x1 = -1, y0 = s.h, y1 = -1;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            if (s.IsTile(x, y)) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    Sketch t;
    // An empty 0 x 0 sketch; MakeCandidate rejects it through its tile count.
    if (x1 < 0) return t;
    t.w = x1 - x0 + 1;
    t.h = y1 - y0 + 1;
    t.cells.resize(size_t(t.w * t.h));
    for (int y = 0; y < t.h; ++y)
        for (int x = 0; x < t.w; ++x) t.at(x, y) = s.cells[size_t((x + x0) + (y + y0) * s.w)];
    return t;
}

LevelData ToLevel(const Sketch& s, int levelNum) {
    LevelData level;
    level.levelNum = levelNum;
    level.width = s.w;
    level.height = s.h;
    CellGrid grid(s.w, s.h);
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            if (const auto& c = s.cells[size_t(x + y * s.w)]) grid.at(x, y) = std::make_shared<Cell>(*c);
    level.levelLayout = std::move(grid);
    return level;
}

// The outline and holes of a candidate board, all tiles as plain Tile cells.
Sketch MakeShape(std::mt19937_64& rng, int w, int h) {
    Sketch s;
    s.w = w;
    s.h = h;
    s.cells.assign(size_t(w * h), CellType::Tile);
    // Style 0 cuts corners, 1 makes holes, 2 does both and 3 grows a blob on an emptied grid.
    const int style = Uniform(rng, 0, 3);
    if (style == 0 || style == 2) {
        // Irregular outline: rectangles cut from the corners.
        for (int corner = 0; corner < 4; ++corner) {
            if (!Chance(rng, 0.55)) continue;
            // Bit 0 of corner selects the right side and bit 1 the high y side. A width of 6
            // allows cuts 1 to 3 wide, so cuts from two sides can meet but not cross.
            const int cw = Uniform(rng, 1, std::max(1, w / 2)), ch = Uniform(rng, 1, std::max(1, h / 2));
            for (int y = 0; y < ch; ++y)
                for (int x = 0; x < cw; ++x)
                    s.at(corner & 1 ? w - 1 - x : x, corner & 2 ? h - 1 - y : y) = std::nullopt;
        }
    }
    if (style == 1 || style == 2) {
        // Holes in the floor.
        const double density = Real(rng, 0.06, 0.28);
        // Cells already cut away are skipped without a draw. Wall and None play alike, so the 0.7
        // only varies the stored data.
        for (auto& c : s.cells)
            if (c && Chance(rng, density)) c = Chance(rng, 0.7) ? CellType::Wall : CellType::None;
    }
    if (style == 3) {
        // A blob grown by a random walk; the rest stays empty.
        s.cells.assign(size_t(w * h), std::nullopt);
        int x = Uniform(rng, 0, w - 1), y = Uniform(rng, 0, h - 1);
        const int want = int(std::lround(w * h * Real(rng, 0.5, 0.8)));
        int have = 0;
        // The walk revisits cells, so the step limit guarantees an end even when `want` is not
        // reached. A 5 x 4 grid wants 10 to 16 tiles and allows at most 800 steps.
        for (int steps = 0; have < want && steps < w * h * 40; ++steps) {
            if (!s.at(x, y)) {
                s.at(x, y) = CellType::Tile;
                ++have;
            }
            const Direction& d = kDirections[size_t(Uniform(rng, 0, 3))];
            // A step over the border stays on the border cell. Successive cells are therefore
            // equal or adjacent, which keeps the blob in one piece.
            x = std::clamp(x + d.dx, 0, w - 1);
            y = std::clamp(y + d.dy, 0, h - 1);
        }
        // Inner gaps become walls now and then, so the data shows every kind.
        for (auto& c : s.cells)
            if (!c && Chance(rng, 0.2)) c = CellType::Wall;
    }
    return Trim(s);
}

// A generated level with what GenerateLevels ranks it by: key finds repeats, moves gives the
// distance from the target, and states breaks ties.
struct Candidate {
    LevelData level;
    LevelExtras extras;
    std::string key;
    int moves = 0;
    size_t states = 0;
};

// One random candidate of about `target` swipes, or nullopt when it does not come together.
// The starting lamp states are those that a random walk from the start would switch back on,
// so every candidate is solvable.
std::optional<Candidate> MakeCandidate(std::mt19937_64& rng, int target, const GeneratorOptions& opt, int levelNum) {
    // The grid grows with the target: 12 swipes allow up to 7 x 9 cells, if the options do, and at
    // least 4 x 5. std::clamp needs its low bound not above its high one, so maxWidth must be at
    // least 2 and maxHeight at least 3.
    const int maxW = std::min(opt.maxWidth, 3 + target / 3), maxH = std::min(opt.maxHeight, 3 + target / 2);
    const int w = Uniform(rng, std::clamp(2 + target / 5, 2, maxW), maxW);
    const int h = Uniform(rng, std::clamp(2 + target / 4, 3, maxH), maxH);
    Sketch s = MakeShape(rng, w, h);
    std::vector<int> tiles;
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            if (s.IsTile(x, y)) tiles.push_back(x + y * s.w);
    const int lamps = Uniform(rng, std::max(1, target / 4), std::min(14, 2 + target * 2 / 3));
    // Room for the player, the lamps and at least two plain tiles. For a target of 12 the lamp
    // count is drawn from 3 to 10.
    if (int(tiles.size()) < lamps + 3) return std::nullopt;
    Shuffle(tiles, rng);
    // After the shuffle the first tile is the player's and the next `lamps` tiles hold the lamps,
    // so no tile is used twice.
    s.cells[size_t(tiles[0])] = CellType::Player;
    for (int i = 1; i <= lamps; ++i) s.cells[size_t(tiles[size_t(i)])] = CellType::PushableUnlit;

    LevelData level = ToLevel(s, levelNum);
    std::vector<TransformerPlacement> transformers;
    if (opt.transformers > 0) {
        // Centres whose square lies inside the grid, kept apart so the squares never overlap.
        std::vector<int> centres;
        // The outermost rows and columns are left out because each square has reach 1. A centre
        // may also be the player's or a lamp's tile.
        for (int y = 1; y + 1 < s.h; ++y)
            for (int x = 1; x + 1 < s.w; ++x)
                if (s.IsTile(x, y)) centres.push_back(x + y * s.w);
        Shuffle(centres, rng);
        for (int c : centres) {
            if (int(transformers.size()) == opt.transformers) break;
            const TransformerPlacement t{c % s.w, c / s.w, 1};
            // Distance above 2 on one axis is the negation of the overlap test in SquareProblem
            // for two squares of reach 1.
            const bool apart = std::all_of(
                transformers.begin(), transformers.end(),
                [&](const TransformerPlacement& o) { return std::abs(o.x - t.x) > 2 || std::abs(o.y - t.y) > 2; });
            if (apart) transformers.push_back(t);
        }
        // Centres are taken greedily in shuffled order, so this can fail on a board where another
        // choice would have fitted.
        if (int(transformers.size()) < opt.transformers) return std::nullopt;
    }
    BoardModel model = FromLevel(level, false, transformers);
    if (!model.problem.empty()) return std::nullopt;
    // One bit per lamp, set when the walk has switched that lamp an odd number of times.
    LampBits switched = 0;
    int cell = model.start, arrangement = 0;
    const int walk = Uniform(rng, target, 2 * target + 2);
    // Only turns and swipes that move the piece count towards the walk; `tries` ends it when the
    // piece is shut in.
    for (int i = 0, tries = 0; i < walk && tries < walk * 8; ++tries) {
        if (!transformers.empty() && Chance(rng, 0.3)) {
            const TurnResult r =
                ApplyTurn(model, arrangement, cell, Uniform(rng, 0, int(transformers.size()) - 1), Chance(rng, 0.5));
            arrangement = r.arrangement;
            cell = r.cell;
            ++i;
            continue;
        }
        // Passing 0 as the lamp state makes r.lit exactly the lamps this stop switches, ready to
        // be folded in by XOR.
        const MoveResult r = ApplyMoveIn(model, arrangement, cell, 0, Move(Uniform(rng, 0, 3)));
        if (!r.moved) continue;
        switched ^= r.lit;
        cell = r.cell;
        ++i;
    }
    // With no lamp left switched, every lamp would start lit and there would be nothing to solve.
    if (!switched) return std::nullopt;
    for (int i = 0; i < model.LampCount(); ++i)
        if (!(switched >> i & 1)) {
            // An evenly switched lamp ends the walk as it began, so it must start lit; the others
            // start dark and the walk lights them. With three lamps and switched = 101 in binary,
            // lamps 0 and 2 start dark and lamp 1 lit.
            const int c = model.lampCell[size_t(i)];
            level.levelLayout->at(model.X(c), model.Y(c)) = std::make_shared<Cell>(CellType::PushableLit);
        }
    // The first model was built with all lamps dark; initialLit has to be read again from the
    // changed cells before solving.
    model = FromLevel(level, false, transformers);
    SolveOptions so;
    so.stateLimit = opt.stateLimit;
    Solution sol = Solve(model, so);
    // The walk proves that a solution exists, but the search may still stop without one, for
    // example at the state limit. Such a candidate is dropped because its shortest length is
    // unknown.
    if (sol.status != SolveStatus::Solved) return std::nullopt;
    // A level with transformers must need them.
    if (!transformers.empty() && Solve(FromLevel(level), so).status != SolveStatus::NoSolution) return std::nullopt;
    Candidate c;
    // The key has to be taken before level and transformers are moved from.
    c.key = CanonicalKey(level, transformers);
    c.level = std::move(level);
    c.extras.transformers = std::move(transformers);
    c.moves = int(sol.steps.size());
    c.states = sol.statesVisited;
    return c;
}

std::optional<int> LevelFileNumber(const std::string& name) {
    if (!name.starts_with("Level") || !name.ends_with(".txt")) return std::nullopt;
    // 5 characters for "Level" and 4 for ".txt" make the 9: "Level12.txt" has 11, leaving two
    // digits. The two parts cannot overlap, so the subtraction does not go below zero.
    std::string_view digits(name.data() + 5, name.size() - 9);
    if (digits.empty() || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    int n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // Rejects trailing characters, numbers too large for int, and zero or negative ones. With
    // leading zeros already refused, two different names cannot give the same number.
    if (ec != std::errc() || end != digits.data() + digits.size() || n < 1) return std::nullopt;
    return n;
}

}  // namespace

// Bit 0 mirrors x, bit 1 mirrors y, and bit 2 then swaps the axes, which covers the eight
// symmetries of a rectangle's cells. With symmetry 5 on a 3 x 2 grid, cell (0, 1) is mirrored to
// (2, 1) and swapped to (1, 2) in a 2 x 3 grid. The cells are copied, so the result shares none
// with the source.
LevelData TransformLevel(const LevelData& level, int symmetry) {
    LevelData out = level;
    if (!level.levelLayout) return out;
    const CellGrid& g = *level.levelLayout;
    const int w = g.width(), h = g.height();
    const bool swap = symmetry & 4;
    CellGrid t(swap ? h : w, swap ? w : h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            int nx = symmetry & 1 ? w - 1 - x : x, ny = symmetry & 2 ? h - 1 - y : y;
            if (swap) std::swap(nx, ny);
            if (const auto& c = g.at(x, y)) t.at(nx, ny) = std::make_shared<Cell>(*c);
        }
    out.width = t.width();
    out.height = t.height();
    out.levelLayout = std::move(t);
    return out;
}

std::string CanonicalKey(const LevelData& level) { return CanonicalKey(level, {}); }

// Writes the board, cropped to its tiles, in all eight orientations and returns the smallest text.
// Turned or mirrored boards produce the same eight texts and so the same minimum, while position
// in the grid and the kind of tileless cell drop out. "-" stands for no grid and "0x0" for a grid
// without tiles.
std::string CanonicalKey(const LevelData& level, const std::vector<TransformerPlacement>& transformers) {
    if (!level.levelLayout) return "-";
    const CellGrid& g = *level.levelLayout;
    int x0 = g.width(), x1 = -1, y0 = g.height(), y1 = -1;
    for (int x = 0; x < g.width(); ++x)
        for (int y = 0; y < g.height(); ++y)
            if (BoardChar(g.at(x, y).get()) != ' ') {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0) return "0x0";
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    std::string best;
    for (int sym = 0; sym < 8; ++sym) {
        const bool swap = sym & 4;
        const int tw = swap ? h : w, th = swap ? w : h;
        std::string key = std::to_string(tw) + "x" + std::to_string(th) + ":";
        key.resize(key.size() + size_t(tw * th));
        // Where the cells begin after the size prefix, whose length depends on the digits in it.
        const size_t base = key.size() - size_t(tw * th);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                int nx = sym & 1 ? w - 1 - x : x, ny = sym & 2 ? h - 1 - y : y;
                if (swap) std::swap(nx, ny);
                key[base + size_t(nx + ny * tw)] = BoardChar(g.at(x + x0, y + y0).get());
            }
        // A transformer's cell shows its kind and reach: 'A' + reach * 4 + (tile, player, dark, lit lamp).
        for (const TransformerPlacement& t : transformers) {
            const int x = t.x - x0, y = t.y - y0;
            if (x < 0 || y < 0 || x >= w || y >= h) continue;
            int nx = sym & 1 ? w - 1 - x : x, ny = sym & 2 ? h - 1 - y : y;
            if (swap) std::swap(nx, ny);
            char& k = key[base + size_t(nx + ny * tw)];
            // Reads the piece already written there before the letter replaces it. Reach 1 on the
            // player's cell gives 'A' + 4 + 1 = 'F'.
            const int kind = k == 'P' ? 1 : k == 'o' ? 2 : k == '*' ? 3 : 0;
            k = char('A' + std::clamp(t.reach, 0, 5) * 4 + kind);
        }
        if (best.empty() || key < best) best = std::move(key);
    }
    return best;
}

int TargetMoves(int levelNum, int first, int last) {
    // Progress along the curve, held at 0 before it and at 1 after it; a curve of one level or
    // fewer counts as finished. The base length rises from 4 to 18.
    const double p = last > first ? std::clamp(double(levelNum - first) / double(last - first), 0.0, 1.0) : 1.0;
    const double base = 4.0 + 14.0 * std::pow(p, 0.9);
    // Cycles of six: rising, then an easier breather.
    static constexpr int kStep[6] = {0, 1, -1, 2, 3, 0};
    // The second modulo keeps the phase in 0 to 5 for levels before `first`: an offset of -1 gives
    // 5. The offset test below then keeps such levels from becoming breathers.
    const int phase = ((levelNum - first) % 6 + 6) % 6;
    if (phase == 5 && levelNum - first >= 5) return std::max(2, int(std::lround(base * 0.55)));
    // Early on the steps are halved with truncation, so -1 becomes 0 and 3 becomes 1. At full
    // progress a breather has 18 * 0.55 = 9.9, rounded to 10 swipes.
    return std::max(2, int(std::lround(base)) + (p < 0.08 ? kStep[phase] / 2 : kStep[phase]));
}

std::vector<GeneratedLevel> GenerateLevels(const GeneratorOptions& opt) {
    std::unordered_set<std::string> seen;
    for (const LevelData& l : opt.avoid) seen.insert(CanonicalKey(l));
    // A batch can be a slice of a longer curve; without explicit ends the curve spans just this
    // batch, so first = 11 and count = 10 run from 11 to 20.
    const int from = opt.curveFrom > 0 ? opt.curveFrom : opt.first;
    const int to = opt.curveTo > 0 ? opt.curveTo : opt.first + opt.count - 1;
    std::vector<GeneratedLevel> out;
    for (int i = 0; i < opt.count; ++i) {
        const int n = opt.first + i;
        const int target = TargetMoves(n, from, to);
        std::mt19937_64 rng(LevelSeed(opt.seed, n));
        // The candidate closest to the target length wins; among equals the cheaper to solve.
        Candidate best;
        int bestScore = -1;
        // `attempts` is not an upper limit: the search goes on until one candidate is accepted. A
        // score of 0 hits the target exactly and ends it early.
        for (int a = 0; (a < opt.attempts || bestScore < 0) && bestScore != 0; ++a) {
            std::optional<Candidate> c = MakeCandidate(rng, target, opt, n);
            if (!c || seen.count(c->key)) continue;
            const int score = std::abs(c->moves - target);
            if (bestScore < 0 || score < bestScore || (score == bestScore && c->states < best.states)) {
                best = std::move(*c);
                bestScore = score;
            }
        }
        // Recorded so that later levels of the batch cannot repeat this board.
        seen.insert(best.key);
        out.push_back({std::move(best.level), std::move(best.extras), best.moves, target});
        if (opt.progress) opt.progress(i + 1, opt.count, n);
    }
    return out;
}

LevelSetReport CheckLevelSet(const std::string& dir) {
    LevelSetReport report;
    std::error_code ec;
    std::map<int, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (auto n = LevelFileNumber(name)) files[*n] = entry.path().string();
        else if (name.starts_with("Level") && name.ends_with(".txt"))
            report.faults.push_back(EscapeText(name) +
                                    ": not a level file name (expected LevelN.txt, N from 1 without leading zeros)");
    }
    if (ec) {
        report.faults.push_back(EscapeText(dir) + ": cannot list the folder (" + ec.message() + ")");
        return report;
    }
    while (files.count(report.levelCount + 1)) ++report.levelCount;
    if (report.levelCount == 0) report.faults.push_back(EscapeText(dir) + ": no Level1.txt");
    // levelCount is the end of the unbroken run from Level1. With files 1, 2 and 4 it is 2, and
    // Level4 is reported because Level3 is missing.
    for (const auto& [n, path] : files)
        if (n > report.levelCount)
            report.faults.push_back(std::filesystem::path(path).filename().string() + ": unreachable, Level" +
                                    std::to_string(report.levelCount + 1) + ".txt is missing");

    std::unordered_map<std::string, int> keys;
    for (int n = 1; n <= report.levelCount; ++n) {
        const std::string name = "Level" + std::to_string(n) + ".txt";
        const auto fault = [&](const std::string& what) { report.faults.push_back(name + ": " + what); };
        std::string error;
        std::optional<LevelSource> src = ReadLevelFile(files[n], &error);
        if (!src) {
            report.faults.push_back(error);
            continue;
        }
        const LevelData& level = src->level;
        // A wrong number does not stop the checks, so one pass can report several faults of a
        // level.
        if (level.levelNum != n) fault("records level " + std::to_string(level.levelNum));
        if (!level.levelLayout || level.levelLayout->width() < 1 || level.levelLayout->height() < 1) {
            fault("no grid");
            continue;
        }
        const std::vector<TransformerPlacement>& transformers = src->extras.transformers;
        const BoardModel model = FromLevel(level, false, transformers);
        if (!model.problem.empty()) {
            fault(model.problem);
            continue;
        }
        const auto onTile = [&](const GridCell& c, const char* what) {
            if (!model.Inside(c.x, c.y) || !model.tile[size_t(model.CellAt(c.x, c.y))])
                fault(std::string("the ") + what + " at (" + std::to_string(c.x) + ", " + std::to_string(c.y) +
                      ") stands on no tile");
        };
        for (const GridCell& c : src->extras.walkers) onTile(c, "walker");
        for (const GridCell& c : src->extras.passengers) onTile(c, "passenger");
        for (const auto& route : src->extras.patrols)
            for (const GridCell& c : route) onTile(c, "patrol cell");
        if (model.playerCells != 1) fault(std::to_string(model.playerCells) + " Player cells (expected exactly one)");
        if (model.LampCount() == 0) fault("no lamp");
        else if (model.initialLit == model.allLamps) fault("no unlit lamp");
        // Solving needs one definite start and something left to light. A board without lamps
        // stops here too, since both masks are 0.
        if (model.playerCells != 1 || model.initialLit == model.allLamps) continue;

        const Solution sol = Solve(model);
        // Added before the status is tested, so failed searches count in the total as well.
        report.statesVisited += sol.statesVisited;
        if (sol.status != SolveStatus::Solved) {
            fault(std::string(SolveStatusName(sol.status)) + " (" + sol.reason + ")");
            continue;
        }
        const int moves = int(sol.steps.size());
        ++report.histogram[moves];
        if (!src->moves) fault("no 'moves' line (shortest solution: " + std::to_string(moves) + ")");
        else if (*src->moves != moves)
            fault("records moves " + std::to_string(*src->moves) + ", the shortest solution has " +
                  std::to_string(moves) + ": " + StepsText(model, sol.steps));
        if (!transformers.empty()) {
            // The same level without its transformers: if swipes alone solve it, the turns add
            // nothing.
            const Solution plain = Solve(FromLevel(level));
            report.statesVisited += plain.statesVisited;
            if (plain.status == SolveStatus::Solved)
                fault("its transformers are never needed: " + MovesText(plain.moves) + " solves it without a turn");
        }

        // emplace keeps the first entry, so a third copy is also reported against the earliest
        // level. Levels that failed an earlier check with `continue` are not in the map.
        auto [it, fresh] = keys.emplace(CanonicalKey(level, transformers), n);
        if (!fresh) fault("the same board as Level" + std::to_string(it->second) + ".txt up to rotation and mirroring");
    }
    return report;
}

}  // namespace lamplight
