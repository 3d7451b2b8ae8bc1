#pragma once
// Shortest solutions: the fewest swipes that leave every lamp lit, by breadth-first search
// over (piece cell, lamp states).
#include <cstddef>
#include <string>
#include <vector>

#include "board/BoardRules.h"

namespace lamplight {

enum class SolveStatus {
    Solved,        // moves holds a shortest solution
    NoSolution,    // no sequence of swipes lights every lamp
    LimitReached,  // the search met the state limit before it could decide
    Invalid,       // not a playable level (see reason)
};

struct SolveOptions {
    size_t stateLimit = 4'000'000;  // distinct states the search may visit
};

struct Solution {
    SolveStatus status = SolveStatus::Invalid;
    std::vector<Move> moves;
    size_t statesVisited = 0;
    std::string reason;  // for NoSolution, LimitReached and Invalid
};

Solution Solve(const BoardModel& model, const SolveOptions& options = {});

const char* SolveStatusName(SolveStatus status);
// "right up left"; the empty string for no moves.
std::string MovesText(const std::vector<Move>& moves);

}  // namespace lamplight
