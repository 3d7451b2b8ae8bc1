#pragma once
// A shortest-solution search that runs a slice at a time, so a screen can ask for a verdict
// on every edit without holding up a frame. Breadth-first over (arrangement, piece cell,
// lamps), layer by layer; besides the length of a shortest solution it counts how many
// distinct move sequences of that length light every lamp.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "rules/BoardRules.h"
#include "rules/Solver.h"

namespace lamplight {

class SolveJob {
public:
    // Counts of shortest solutions stop growing here (the verdict then says "or more").
    static constexpr uint64_t kCountCap = uint64_t(1) << 62;

    SolveJob() = default;
    // Checks the board at once (an unplayable board or one that provably has no solution
    // is decided here); the search itself runs in Step.
    explicit SolveJob(const BoardModel& model, size_t stateLimit = 1'000'000);

    // Expands at most `budget` states; true once the verdict is known.
    bool Step(size_t budget);
    bool done() const { return done_; }

    // Solved, NoSolution, LimitReached or Invalid once done.
    SolveStatus status() const { return status_; }
    int par() const { return par_; }                       // for Solved: the fewest moves
    uint64_t solutionCount() const { return solutions_; }  // for Solved: distinct shortest solutions
    size_t statesVisited() const { return done_ ? visited_ : keys_.size(); }
    const std::string& reason() const { return reason_; }

private:
    void Finish(SolveStatus status, std::string reason = {});
    // The index of a state, adding it (with count 0) when new; ~0 when the limit is met.
    size_t Find(uint64_t key, bool* added);
    void Grow();

    BoardModel model_;
    size_t limit_ = 0;
    int lampBits_ = 0;
    uint64_t goalLit_ = 0;
    std::vector<uint64_t> keys_;    // states in the order found; layers are runs of it
    std::vector<uint64_t> counts_;  // shortest paths from the start to each state
    std::vector<uint32_t> slots_;   // open addressing over keys_, index + 1 (0 empty)
    size_t head_ = 0, layerEnd_ = 0;
    size_t visited_ = 0;  // the states searched, once done
    int depth_ = 0;       // moves to reach the layer being expanded
    bool found_ = false;
    bool done_ = false;
    SolveStatus status_ = SolveStatus::Invalid;
    int par_ = 0;
    uint64_t solutions_ = 0;
    std::string reason_;
};

}  // namespace lamplight
