/*
 * Runs a breadth-first search that can pause: the constructor settles hopeless boards or seeds the
 * start state, and Step resumes at head_ until its budget is spent or Finish is called. A state is
 * one integer, place << lampBits_ | lit, where place is arrangement * cells + cell. keys_ is both
 * the queue and the visited list, counts_ runs parallel to it, and slots_ maps a key back to its
 * index. No depth is stored per state; layerEnd_ marks where the next layer begins.
 */
#include "rules/SolveJob.h"

#include <bit>

namespace lamplight {
namespace {
constexpr size_t kNone = ~size_t(0);

size_t HashOf(uint64_t key, size_t mask) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return size_t(key) & mask;
}

// The cap sticks: once a count is 2^62, adding more leaves it there. sum < a catches unsigned
// wraparound.
uint64_t AddCapped(uint64_t a, uint64_t b) {
    const uint64_t sum = a + b;
    return sum < a || sum > SolveJob::kCountCap ? SolveJob::kCountCap : sum;
}
}  // namespace

SolveJob::SolveJob(const BoardModel& model, size_t stateLimit) : model_(model), limit_(stateLimit) {
    if (!model_.problem.empty()) {
        Finish(SolveStatus::Invalid, model_.problem);
        return;
    }
    if (model_.start < 0) {
        Finish(SolveStatus::Invalid, "no Player cell");
        return;
    }
    if (model_.LampCount() == 0) {
        Finish(SolveStatus::Invalid, "no lamp");
        return;
    }
    if (model_.initialLit == model_.allLamps) {
        Finish(SolveStatus::Invalid, "every lamp starts lit");
        return;
    }
    if (model_.transformers.empty())
        if (std::string why = UnsolvableReason(model_); !why.empty()) {
            Finish(SolveStatus::NoSolution, why);
            return;
        }
    const int places = model_.arrangementCount * model_.CellCount();
    lampBits_ = model_.LampCount();
    // bit_width takes the number of places, not the largest one: 64 places count as 7 bits, so 56
    // lamps pass and 57 do not.
    if (lampBits_ + std::bit_width(unsigned(places)) > 63) {
        Finish(SolveStatus::LimitReached, "the state does not fit 63 bits");
        return;
    }
    goalLit_ = model_.allLamps;
    // The size must stay a power of two, since HashOf and the probing wrap with size - 1.
    slots_.assign(size_t(1) << 12, 0);
    bool added = false;
    const size_t start = Find((uint64_t(model_.start) << lampBits_) | model_.initialLit, &added);
    // Find adds states with count 0; the start has one path, the empty one.
    counts_[start] = 1;
    layerEnd_ = keys_.size();
}

void SolveJob::Finish(SolveStatus status, std::string reason) {
    done_ = true;
    status_ = status;
    reason_ = std::move(reason);
    // The tables are not needed for the verdict; a finished job holds no memory.
    visited_ = keys_.size();
    // Swapping with a temporary gives the capacity back, which clear() need not do.
    std::vector<uint64_t>().swap(keys_);
    std::vector<uint32_t>().swap(slots_);
    std::vector<uint64_t>().swap(counts_);
}

// Keys keep their indices and are distinct, so entries are re-placed without comparing keys.
void SolveJob::Grow() {
    std::vector<uint32_t> bigger(slots_.size() * 2, 0);
    const size_t mask = bigger.size() - 1;
    for (uint32_t s : slots_) {
        if (!s) continue;
        size_t i = HashOf(keys_[s - 1], mask);
        while (bigger[i]) i = (i + 1) & mask;
        bigger[i] = s;
    }
    slots_.swap(bigger);
}

size_t SolveJob::Find(uint64_t key, bool* added) {
    *added = false;
    const size_t mask = slots_.size() - 1;
    size_t i = HashOf(key, mask);
    for (; slots_[i]; i = (i + 1) & mask)
        if (keys_[slots_[i] - 1] == key) return slots_[i] - 1;
    // Tested after the lookup, so a known state is still found when the limit is met.
    if (keys_.size() >= limit_) return kNone;
    keys_.push_back(key);
    counts_.push_back(0);
    slots_[i] = uint32_t(keys_.size());
    *added = true;
    // At most half the slots are filled, so every probe ends at an empty one. The first growth
    // comes with key 2049 of 4096 slots.
    if (keys_.size() * 2 > slots_.size()) Grow();
    return keys_.size() - 1;
}

bool SolveJob::Step(size_t budget) {
    const int cells = model_.CellCount();
    const uint64_t litMask = (uint64_t(1) << lampBits_) - 1;
    const bool turns = !model_.transformers.empty();
    for (size_t expanded = 0; !done_ && expanded < budget;) {
        if (head_ == layerEnd_) {
            // found_ is acted on only once the layer is fully expanded, because later states in it
            // can still add shortest paths.
            if (found_) {
                // Every state of the new layer was reached in depth + 1 moves; the lit ones end
                // shortest solutions.
                uint64_t total = 0;
                for (size_t i = layerEnd_; i < keys_.size(); ++i)
                    if ((keys_[i] & litMask) == goalLit_) total = AddCapped(total, counts_[i]);
                // A goal one move from the start is found at depth_ 0, giving 1.
                par_ = depth_ + 1;
                solutions_ = total;
                Finish(SolveStatus::Solved);
                break;
            }
            if (layerEnd_ == keys_.size()) {
                Finish(SolveStatus::NoSolution, "every reachable state searched");
                break;
            }
            layerEnd_ = keys_.size();
            ++depth_;
            continue;
        }
        const uint64_t key = keys_[head_];
        const uint64_t lit = key & litMask;
        const int place = int(key >> lampBits_);
        const int arrangement = place / cells, cell = place % cells;
        // Copied out because Find may reallocate counts_.
        const uint64_t paths = counts_[head_];
        // If states with 2 and 3 paths both lead to one new state, it ends with 5. Reaching an
        // earlier or the current layer changes nothing.
        const auto reach = [&](int toPlace, uint64_t toLit) {
            bool added = false;
            const size_t i = Find((uint64_t(toPlace) << lampBits_) | toLit, &added);
            if (i == kNone) {
                Finish(SolveStatus::LimitReached, "stopped after " + std::to_string(keys_.size()) + " states");
                return;
            }
            // A state of the layer being built gains every shortest path through this one.
            if (i >= layerEnd_) counts_[i] = AddCapped(counts_[i], paths);
            if (added && toLit == goalLit_) found_ = true;
        };
        for (const Direction& d : kDirections) {
            const MoveResult r = ApplyMoveIn(model_, arrangement, cell, lit, d.move);
            if (r.moved) reach(arrangement * cells + r.cell, r.lit);
            // Finish has emptied the tables, so the loop must not go on.
            if (done_) return true;
        }
        if (turns)
            for (int k = 0; k < model_.TransformerCount(); ++k)
                for (bool right : {true, false}) {
                    const TurnResult t = ApplyTurn(model_, arrangement, cell, k, right);
                    reach(t.arrangement * cells + t.cell, lit);
                    if (done_) return true;
                }
        // Advanced only after all successors are recorded, so a pause never splits a state or
        // counts its paths twice.
        ++head_;
        ++expanded;
    }
    return done_;
}

}  // namespace lamplight
