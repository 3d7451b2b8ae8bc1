#include "rules/Solver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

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

    std::vector<uint64_t> states;
    std::vector<uint32_t> parent;
    std::vector<uint8_t> via;  // 0..3 swipes, 4 + 2k right turn of k, 5 + 2k left turn
    VisitedSet visited(uint64_t(model.arrangementCount) << (cellBits + lamps));
    const uint64_t startKey = key(0, uint64_t(model.start), model.initialLit);
    visited.Insert(startKey);
    states.push_back(startKey);
    parent.push_back(0);
    via.push_back(0);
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
            if (states.size() >= options.stateLimit)
                return Fail(SolveStatus::LimitReached, "stopped after " + std::to_string(states.size()) + " states",
                            states.size());
            states.push_back(k);
            parent.push_back(uint32_t(head));
            via.push_back(uint8_t(m));
            if (nextLit == model.allLamps) {
                Solution s;
                s.status = SolveStatus::Solved;
                s.statesVisited = states.size();
                for (size_t i = states.size() - 1; i != 0; i = parent[i]) {
                    const int v = via[i];
                    s.steps.push_back(v < 4 ? Step{false, Move(v), -1, true}
                                            : Step{true, Move::Right, (v - 4) / 2, (v - 4) % 2 == 0});
                }
                std::reverse(s.steps.begin(), s.steps.end());
                for (const Step& st : s.steps)
                    if (!st.turn) s.moves.push_back(st.move);
                return s;
            }
        }
    }
    return Fail(SolveStatus::NoSolution, "every reachable state searched", states.size());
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
    if (!model.transformers.empty()) return SolveWithTurns(model, options);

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
    std::vector<uint64_t> states;
    std::vector<uint32_t> parent;
    std::vector<uint8_t> via;
    const auto key = [&](uint64_t node, uint64_t lit) { return (node << lampBits) | lit; };
    VisitedSet visited(uint64_t(nodes.size()) << lampBits);
    const uint64_t startKey = key(0, Compress(model.initialLit, switchable));
    visited.Insert(startKey);
    states.push_back(startKey);
    parent.push_back(0);
    via.push_back(0);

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
            if (states.size() >= options.stateLimit)
                return Fail(SolveStatus::LimitReached, "stopped after " + std::to_string(states.size()) + " states",
                            states.size());
            states.push_back(k);
            parent.push_back(uint32_t(head));
            via.push_back(uint8_t(m));
            if (next == goal) {
                Solution s;
                s.status = SolveStatus::Solved;
                s.statesVisited = states.size();
                for (size_t i = states.size() - 1; i != 0; i = parent[i]) s.moves.push_back(Move(via[i]));
                std::reverse(s.moves.begin(), s.moves.end());
                for (Move mv : s.moves) s.steps.push_back({false, mv, -1, true});
                return s;
            }
        }
    }
    return Fail(SolveStatus::NoSolution, "every reachable state searched", states.size());
}

}  // namespace lamplight
