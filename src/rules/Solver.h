#pragma once
// Shortest solutions: the fewest moves that leave every lamp lit, by breadth-first search
// over (piece cell, lamp states) and, on a board with transformers, the arrangement of
// the turning squares. A turn of a transformer is one move, like a swipe.
#include <cstddef>
#include <string>
#include <vector>

#include "rules/BoardRules.h"

namespace lamplight {

enum class SolveStatus {
    Solved,        // moves holds a shortest solution
    NoSolution,    // no sequence of swipes lights every lamp
    LimitReached,  // the search met the state limit before it could decide
    Invalid,       // not a playable level (see reason)
};

// How the search runs. Both give a shortest solution; they may pick different ones of the
// same length and visit different numbers of states.
enum class SolveSearch {
    FromStart,  // breadth-first from the start; statesVisited measures a level's difficulty
    BothEnds,   // breadth-first from the start and back from the lit boards until they meet
};

struct SolveOptions {
    size_t stateLimit = 4'000'000;  // distinct states the search may visit
    SolveSearch search = SolveSearch::FromStart;
};

// One move of a solution: a swipe, or a quarter turn of a transformer.
struct Step {
    bool turn = false;
    Move move = Move::Right;  // the swipe, when not a turn
    int transformer = -1;     // index in BoardModel::transformers, for a turn
    bool right = true;        // a right (+90 degrees) or a left turn
    bool operator==(const Step&) const = default;
};

struct Solution {
    SolveStatus status = SolveStatus::Invalid;
    std::vector<Move> moves;  // the swipes, in order
    std::vector<Step> steps;  // every move in order, turns included; its size is the solution's length
    size_t statesVisited = 0;
    std::string reason;  // for NoSolution, LimitReached and Invalid
};

Solution Solve(const BoardModel& model, const SolveOptions& options = {});

// Why a board without transformers can never be solved, judged by its lamps alone: a lamp
// that no stop switches, or no combination of stops that lights every lamp. Empty when these
// checks do not rule it out (a search must then decide).
std::string UnsolvableReason(const BoardModel& model);

const char* SolveStatusName(SolveStatus status);
// "right up left"; the empty string for no moves.
std::string MovesText(const std::vector<Move>& moves);
// "right turn 3 2 right up": a turn names its transformer's cell and its direction.
std::string StepsText(const BoardModel& model, const std::vector<Step>& steps);

}  // namespace lamplight
