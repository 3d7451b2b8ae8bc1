#include "rules/Solver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>

namespace lamplight {
namespace {

// Visited states as a flat bitset when the key space is small, else an open-addressing
// hash set of keys (a key is never ~0).
class VisitedSet {
public:
    static constexpr uint64_t kBitsetLimit = uint64_t(1) << 28;

    explicit VisitedSet(uint64_t keySpace) : useBits_(keySpace <= kBitsetLimit) {
        if (useBits_) bits_.assign(size_t((keySpace + 63) / 64), 0);
        else slots_.assign(size_t(1) << 16, kEmpty);
    }

    // Adds the key; false if it was already there.
    bool Insert(uint64_t key) {
        if (useBits_) {
            uint64_t& word = bits_[size_t(key >> 6)];
            const uint64_t bit = uint64_t(1) << (key & 63);
            if (word & bit) return false;
            word |= bit;
            return true;
        }
        if ((count_ + 1) * 2 > slots_.size()) Grow();
        if (!Place(slots_, key)) return false;
        ++count_;
        return true;
    }

private:
    static constexpr uint64_t kEmpty = ~uint64_t(0);

    static size_t Hash(uint64_t key, size_t mask) {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        return size_t(key) & mask;
    }
    static bool Place(std::vector<uint64_t>& slots, uint64_t key) {
        const size_t mask = slots.size() - 1;
        for (size_t i = Hash(key, mask);; i = (i + 1) & mask) {
            if (slots[i] == key) return false;
            if (slots[i] == kEmpty) {
                slots[i] = key;
                return true;
            }
        }
    }
    void Grow() {
        std::vector<uint64_t> bigger(slots_.size() * 2, kEmpty);
        for (uint64_t k : slots_)
            if (k != kEmpty) Place(bigger, k);
        slots_.swap(bigger);
    }

    bool useBits_;
    std::vector<uint64_t> bits_;
    std::vector<uint64_t> slots_;
    size_t count_ = 0;
};

// Keeps the bits of `value` selected by `mask`, packed to the low end.
uint64_t Compress(uint64_t value, uint64_t mask) {
    uint64_t out = 0;
    int j = 0;
    for (uint64_t m = mask; m; m &= m - 1, ++j)
        if (value & (m & -m)) out |= uint64_t(1) << j;
    return out;
}

// True if target is a sum (xor) of some of the vectors.
bool InSpan(const std::vector<LampBits>& vectors, LampBits target) {
    std::array<LampBits, 64> basis{};  // basis[i]: a vector whose highest bit is i
    const auto reduce = [&](LampBits v) {
        while (v) {
            const int top = 63 - std::countl_zero(v);
            if (!basis[size_t(top)]) return v;
            v ^= basis[size_t(top)];
        }
        return v;
    };
    for (LampBits v : vectors)
        if (LampBits r = reduce(v)) basis[size_t(63 - std::countl_zero(r))] = r;
    return reduce(target) == 0;
}

Solution Fail(SolveStatus status, std::string reason, size_t visited = 0) {
    Solution s;
    s.status = status;
    s.reason = std::move(reason);
    s.statesVisited = visited;
    return s;
}

Solution LimitReached(size_t visited) {
    return Fail(SolveStatus::LimitReached, "stopped after " + std::to_string(visited) + " states", visited);
}

// A move as the search records it: 0..3 swipes, 4 + 2k right turn of k, 5 + 2k left turn.
Step StepOf(uint8_t v) {
    return v < 4 ? Step{false, Move(v), -1, true} : Step{true, Move::Right, (v - 4) / 2, (v - 4) % 2 == 0};
}

// A breadth-first search's states in the order found, with the parent table the path is
// read back through and the move that reached each state.
struct SearchTree {
    std::vector<uint64_t> states;
    std::vector<uint32_t> parent;
    std::vector<uint8_t> via;

    void Add(uint64_t key, uint32_t from, uint8_t move) {
        states.push_back(key);
        parent.push_back(from);
        via.push_back(move);
    }
    // Appends the steps from the root to state i, in playing order.
    void AppendPathTo(size_t i, std::vector<Step>& steps) const {
        const size_t first = steps.size();
        for (; i != 0; i = parent[i]) steps.push_back(StepOf(via[i]));
        std::reverse(steps.begin() + long(first), steps.end());
    }
};

// A solution of steps (turns and swipes); its moves are the swipes among them.
Solution Solved(std::vector<Step> steps, size_t visited) {
    Solution s;
    s.status = SolveStatus::Solved;
    s.statesVisited = visited;
    s.steps = std::move(steps);
    for (const Step& st : s.steps)
        if (!st.turn) s.moves.push_back(st.move);
    return s;
}

// Breadth-first search over (arrangement, cell, lamps) for a board with turning squares.
Solution SolveWithTurns(const BoardModel& model, const SolveOptions& options) {
    const int cells = model.CellCount();
    const int lamps = model.LampCount();
    const int T = model.TransformerCount();
    const int cellBits = std::bit_width(unsigned(cells - 1));
    const int arrBits = 2 * T;
    if (lamps + cellBits + arrBits > 63) return Fail(SolveStatus::LimitReached, "the state does not fit 63 bits");
    const uint64_t litMask = (uint64_t(1) << lamps) - 1;
    const auto key = [&](uint64_t arr, uint64_t cell, uint64_t lit) {
        return (((arr << cellBits) | cell) << lamps) | lit;
    };

    SearchTree tree;
    const std::vector<uint64_t>& states = tree.states;
    VisitedSet visited(uint64_t(model.arrangementCount) << (cellBits + lamps));
    const uint64_t startKey = key(0, uint64_t(model.start), model.initialLit);
    visited.Insert(startKey);
    tree.Add(startKey, 0, 0);
    const int moveCount = 4 + 2 * T;
    for (size_t head = 0; head < states.size(); ++head) {
        const uint64_t lit = states[head] & litMask;
        const int cell = int((states[head] >> lamps) & ((uint64_t(1) << cellBits) - 1));
        const int arr = int(states[head] >> (lamps + cellBits));
        for (int m = 0; m < moveCount; ++m) {
            int nextArr = arr, nextCell = cell;
            LampBits nextLit = lit;
            if (m < 4) {
                const MoveResult r = ApplyMoveIn(model, arr, cell, lit, Move(m));
                if (!r.moved) continue;
                nextCell = r.cell;
                nextLit = r.lit;
            } else {
                const TurnResult r = ApplyTurn(model, arr, cell, (m - 4) / 2, (m - 4) % 2 == 0);
                nextArr = r.arrangement;
                nextCell = r.cell;
            }
            const uint64_t k = key(uint64_t(nextArr), uint64_t(nextCell), nextLit);
            if (!visited.Insert(k)) continue;
            if (states.size() >= options.stateLimit) return LimitReached(states.size());
            tree.Add(k, uint32_t(head), uint8_t(m));
            if (nextLit == model.allLamps) {
                std::vector<Step> steps;
                tree.AppendPathTo(states.size() - 1, steps);
                return Solved(std::move(steps), states.size());
            }
        }
    }
    return Fail(SolveStatus::NoSolution, "every reachable state searched", states.size());
}

// One side of a search from both ends: its search tree (each move recorded as the player
// makes it) and a bitset of the keys it has seen.
struct SearchSide : SearchTree {
    std::vector<uint64_t> seen;

    void Add(uint64_t key, uint32_t from, uint8_t move) {
        seen[size_t(key >> 6)] |= uint64_t(1) << (key & 63);
        SearchTree::Add(key, from, move);
    }
    bool Seen(uint64_t key) const { return (seen[size_t(key >> 6)] >> (key & 63)) & 1; }
    size_t IndexOf(uint64_t key) const { return size_t(std::find(states.begin(), states.end(), key) - states.begin()); }
};

// The largest key space the search from both ends keeps as bitsets: 4 MB a side, which a
// browser's heap affords as well.
constexpr uint64_t kBothEndsKeyLimit = uint64_t(1) << 25;

// Breadth-first from the start and, backwards, from every board with all lamps lit, one
// whole layer of the smaller frontier at a time. A state first generated on one side that
// the other has seen closes a shortest path: had a shorter one existed, a state on it would
// lie within both searched depths and would have been met a layer earlier. Slides are not
// invertible, so the backward side walks precomputed lists of the cells a slide can come
// from. Empty when the state does not fit the bitsets (the caller searches from the start).
std::optional<Solution> SolveFromBothEnds(const BoardModel& model, const SolveOptions& options) {
    const bool turns = !model.transformers.empty();
    const int cells = model.CellCount();
    const int T = model.TransformerCount();
    const int lamps = model.LampCount();
    const uint64_t places = uint64_t(turns ? model.arrangementCount : 1) * uint64_t(cells);
    if (lamps > 40 || (places << lamps) > kBothEndsKeyLimit) return std::nullopt;
    const int* ends = turns ? model.turnSlideEnd.data() : model.slideEnd.data();
    const LampBits* toggles = turns ? model.turnStopToggles.data() : model.stopToggles.data();
    for (size_t i = 0; i < model.turnRightCell.size(); ++i)
        if (model.turnLeftCell[size_t(i / size_t(cells) * size_t(cells)) + size_t(model.turnRightCell[i])] !=
            int(i % size_t(cells)))
            return std::nullopt;  // a turn the other way does not undo it

    // from[fromBegin[place * 4 + m] ..]: the cells a slide m ends on that place from.
    std::vector<uint32_t> fromBegin(places * 4 + 1, 0);
    for (uint64_t pl = 0; pl < places; ++pl)
        for (int m = 0; m < 4; ++m) {
            const int end = ends[pl * 4 + uint64_t(m)];
            const uint64_t c = pl % uint64_t(cells);
            if (uint64_t(end) != c) ++fromBegin[(pl - c + uint64_t(end)) * 4 + uint64_t(m) + 1];
        }
    for (size_t i = 1; i < fromBegin.size(); ++i) fromBegin[i] += fromBegin[i - 1];
    std::vector<int> from(fromBegin.back());
    {
        std::vector<uint32_t> fill(fromBegin.begin(), fromBegin.end() - 1);
        for (uint64_t pl = 0; pl < places; ++pl)
            for (int m = 0; m < 4; ++m) {
                const int end = ends[pl * 4 + uint64_t(m)];
                const uint64_t c = pl % uint64_t(cells);
                if (uint64_t(end) != c) from[fill[(pl - c + uint64_t(end)) * 4 + uint64_t(m)]++] = int(c);
            }
    }

    // turned[place * 2T + t]: where turn t (a right turn of t / 2 when t is even, else a
    // left one) takes the piece.
    std::vector<uint64_t> turned(places * uint64_t(2 * T));
    for (uint64_t pl = 0; pl < places; ++pl)
        for (int t = 0; t < 2 * T; ++t) {
            const TurnResult r =
                ApplyTurn(model, int(pl / uint64_t(cells)), int(pl % uint64_t(cells)), t / 2, t % 2 == 0);
            turned[pl * uint64_t(2 * T) + uint64_t(t)] = uint64_t(r.arrangement) * uint64_t(cells) + uint64_t(r.cell);
        }

    // The places (arrangement and cell) the piece can reach at all, lamps aside: a state
    // anywhere else lies on no path from the start, so the backward side skips it.
    std::vector<uint8_t> reachable(places, 0);
    {
        std::vector<uint64_t> queue{uint64_t(model.start)};
        reachable[size_t(model.start)] = 1;
        for (size_t i = 0; i < queue.size(); ++i) {
            const uint64_t pl = queue[i];
            const int cell = int(pl % uint64_t(cells));
            const auto visit = [&](uint64_t to) {
                if (!reachable[to]) reachable[to] = 1, queue.push_back(to);
            };
            for (int m = 0; m < 4; ++m) visit(pl - uint64_t(cell) + uint64_t(ends[pl * 4 + uint64_t(m)]));
            for (int t = 0; t < 2 * T; ++t) visit(turned[pl * uint64_t(2 * T) + uint64_t(t)]);
        }
    }

    const uint64_t litMask = (uint64_t(1) << lamps) - 1;
    const auto key = [&](uint64_t place, uint64_t lit) { return (place << lamps) | lit; };
    const size_t words = size_t(((places << lamps) + 63) / 64);
    SearchSide fwd, back;
    fwd.seen.assign(words, 0);
    back.seen.assign(words, 0);
    fwd.Add(key(uint64_t(model.start), model.initialLit), 0, 0);
    for (uint64_t pl = 0; pl < places; ++pl)
        if (reachable[pl] && fromBegin[pl * 4] != fromBegin[pl * 4 + 4]) back.Add(key(pl, model.allLamps), 0, 0);

    const size_t seeds = back.states.size();

    // The path through the start side's state fi, the move from it to the lit side's state
    // bi, and the lit side's moves from there to its seed.
    const auto joined = [&](size_t fi, uint8_t move, size_t bi) {
        std::vector<Step> steps;
        fwd.AppendPathTo(fi, steps);
        steps.push_back(StepOf(move));
        for (size_t i = bi; i >= seeds; i = back.parent[i]) steps.push_back(StepOf(back.via[i]));
        return Solved(std::move(steps), fwd.states.size() + back.states.size());
    };
    const auto limited = [&] { return LimitReached(fwd.states.size() + back.states.size()); };

    size_t fwdLayer = 0, backLayer = 0;  // where each side's frontier begins
    while (fwdLayer < fwd.states.size() && backLayer < back.states.size()) {
        if (fwd.states.size() - fwdLayer <= back.states.size() - backLayer) {
            const size_t layerEnd = fwd.states.size();
            for (size_t head = fwdLayer; head < layerEnd; ++head) {
                const uint64_t lit = fwd.states[head] & litMask;
                const uint64_t place = fwd.states[head] >> lamps;
                const int cell = int(place % uint64_t(cells));
                for (int m = 0; m < 4 + 2 * T; ++m) {
                    uint64_t next;
                    if (m < 4) {
                        const int end = ends[place * 4 + uint64_t(m)];
                        if (end == cell) continue;
                        const uint64_t to = place - uint64_t(cell) + uint64_t(end);
                        next = key(to, lit ^ toggles[to]);
                    } else {
                        next = key(turned[place * uint64_t(2 * T) + uint64_t(m - 4)], lit);
                    }
                    if (fwd.Seen(next)) continue;
                    if (back.Seen(next)) return joined(head, uint8_t(m), back.IndexOf(next));
                    if (fwd.states.size() + back.states.size() >= options.stateLimit) return limited();
                    fwd.Add(next, uint32_t(head), uint8_t(m));
                }
            }
            fwdLayer = layerEnd;
        } else {
            const size_t layerEnd = back.states.size();
            for (size_t head = backLayer; head < layerEnd; ++head) {
                const uint64_t lit = back.states[head] & litMask;
                const uint64_t place = back.states[head] >> lamps;
                const int cell = int(place % uint64_t(cells));
                const auto reach = [&](uint64_t prev, uint8_t m) -> std::optional<Solution> {
                    if (!reachable[prev >> lamps] || back.Seen(prev)) return std::nullopt;
                    if (fwd.Seen(prev)) return joined(fwd.IndexOf(prev), m, head);
                    if (fwd.states.size() + back.states.size() >= options.stateLimit) return limited();
                    back.Add(prev, uint32_t(head), m);
                    return std::nullopt;
                };
                // A slide ending here came from a cell on its list with this stop's lamps
                // switched back.
                const uint64_t before = lit ^ toggles[place];
                for (int m = 0; m < 4; ++m)
                    for (uint32_t i = fromBegin[place * 4 + uint64_t(m)]; i < fromBegin[place * 4 + uint64_t(m) + 1];
                         ++i)
                        if (auto s = reach(key(place - uint64_t(cell) + uint64_t(from[i]), before), uint8_t(m)))
                            return s;
                // A turn one way came from where the turn the other way leads.
                for (int m = 4; m < 4 + 2 * T; ++m)
                    if (auto s = reach(key(turned[place * uint64_t(2 * T) + uint64_t((m - 4) ^ 1)], lit), uint8_t(m)))
                        return s;
            }
            backLayer = layerEnd;
        }
    }
    return Fail(SolveStatus::NoSolution, "every reachable state searched", fwd.states.size() + back.states.size());
}

}  // namespace

std::string StepsText(const BoardModel& model, const std::vector<Step>& steps) {
    std::string out;
    for (const Step& s : steps) {
        if (!out.empty()) out += ' ';
        if (!s.turn) {
            out += DirectionOf(s.move).name;
            continue;
        }
        const bool known = s.transformer >= 0 && s.transformer < model.TransformerCount();
        const TransformerPlacement t = known ? model.transformers[size_t(s.transformer)] : TransformerPlacement{};
        out += "turn " + std::to_string(t.x) + " " + std::to_string(t.y) + (s.right ? " right" : " left");
    }
    return out;
}

const char* SolveStatusName(SolveStatus status) {
    switch (status) {
        case SolveStatus::Solved:
            return "solved";
        case SolveStatus::NoSolution:
            return "no solution";
        case SolveStatus::LimitReached:
            return "limit reached";
        case SolveStatus::Invalid:
            return "invalid level";
    }
    return "?";
}

std::string MovesText(const std::vector<Move>& moves) {
    std::string out;
    for (Move m : moves) {
        if (!out.empty()) out += ' ';
        out += DirectionOf(m).name;
    }
    return out;
}

Solution Solve(const BoardModel& model, const SolveOptions& options) {
    if (!model.problem.empty()) return Fail(SolveStatus::Invalid, model.problem);
    if (model.start < 0) return Fail(SolveStatus::Invalid, "no Player cell");
    if (model.LampCount() == 0) return Fail(SolveStatus::Invalid, "no lamp");
    if (model.initialLit == model.allLamps) return Fail(SolveStatus::Invalid, "every lamp starts lit");
    const bool bothEnds = options.search == SolveSearch::BothEnds;
    if (!model.transformers.empty()) {
        if (bothEnds)
            if (auto s = SolveFromBothEnds(model, options)) return *s;
        return SolveWithTurns(model, options);
    }

    // The cells where the piece can rest: its start and every reachable slide end.
    std::vector<int> nodeOf(model.tile.size(), -1);
    std::vector<int> nodes{model.start};
    nodeOf[size_t(model.start)] = 0;
    LampBits switchable = 0;
    std::vector<LampBits> stopMasks;  // toggles of every cell a slide can end on
    bool startIsEnd = false;
    for (size_t i = 0; i < nodes.size(); ++i) {
        for (const Direction& d : kDirections) {
            const int end = model.slideEnd[size_t(nodes[i]) * 4 + size_t(d.move)];
            if (end == nodes[i]) continue;
            startIsEnd |= end == model.start;
            if (nodeOf[size_t(end)] < 0) {
                nodeOf[size_t(end)] = int(nodes.size());
                nodes.push_back(end);
                stopMasks.push_back(model.stopToggles[size_t(end)]);
            }
            switchable |= model.stopToggles[size_t(end)];
        }
    }
    if (startIsEnd) stopMasks.push_back(model.stopToggles[size_t(model.start)]);

    const LampBits unlit = model.allLamps & ~model.initialLit;
    if (unlit & ~switchable) {
        const int lamp = std::countr_zero(unlit & ~switchable);
        const int cell = model.lampCell[size_t(lamp)];
        return Fail(SolveStatus::NoSolution,
                    "the lamp at (" + std::to_string(model.X(cell)) + ", " + std::to_string(model.Y(cell)) +
                        ") can never be switched");
    }
    // Lamps switch by xor, so the unlit set must be a sum of stop masks whatever the path.
    if (!InSpan(stopMasks, unlit)) return Fail(SolveStatus::NoSolution, "no combination of stops lights every lamp");

    if (bothEnds)
        if (auto s = SolveFromBothEnds(model, options)) return *s;

    // Only switchable lamps are part of the state; the others are lit and stay lit.
    const int lampBits = std::popcount(switchable);
    const int nodeBits = std::bit_width(nodes.size() - 1);
    if (lampBits + nodeBits > 63) return Fail(SolveStatus::LimitReached, "the state does not fit 63 bits");
    const uint64_t goal = (uint64_t(1) << lampBits) - 1;

    struct Edge {
        int node;  // -1: shut
        uint64_t toggles;
    };
    std::vector<Edge> edges(nodes.size() * 4);
    for (size_t i = 0; i < nodes.size(); ++i)
        for (const Direction& d : kDirections) {
            const int end = model.slideEnd[size_t(nodes[i]) * 4 + size_t(d.move)];
            Edge& e = edges[i * 4 + size_t(d.move)];
            e.node = end == nodes[i] ? -1 : nodeOf[size_t(end)];
            e.toggles = end == nodes[i] ? 0 : Compress(model.stopToggles[size_t(end)], switchable);
        }

    // Breadth-first; the queue doubles as the parent table for reading the path back.
    SearchTree tree;
    const std::vector<uint64_t>& states = tree.states;
    const auto key = [&](uint64_t node, uint64_t lit) { return (node << lampBits) | lit; };
    VisitedSet visited(uint64_t(nodes.size()) << lampBits);
    const uint64_t startKey = key(0, Compress(model.initialLit, switchable));
    visited.Insert(startKey);
    tree.Add(startKey, 0, 0);

    const uint64_t litMask = goal;
    for (size_t head = 0; head < states.size(); ++head) {
        const uint64_t node = states[head] >> lampBits;
        const uint64_t lit = states[head] & litMask;
        for (size_t m = 0; m < 4; ++m) {
            const Edge& e = edges[node * 4 + m];
            if (e.node < 0) continue;
            const uint64_t next = lit ^ e.toggles;
            const uint64_t k = key(uint64_t(e.node), next);
            if (!visited.Insert(k)) continue;
            if (states.size() >= options.stateLimit) return LimitReached(states.size());
            tree.Add(k, uint32_t(head), uint8_t(m));
            if (next == goal) {
                std::vector<Step> steps;
                tree.AppendPathTo(states.size() - 1, steps);
                return Solved(std::move(steps), states.size());
            }
        }
    }
    return Fail(SolveStatus::NoSolution, "every reachable state searched", states.size());
}

}  // namespace lamplight
