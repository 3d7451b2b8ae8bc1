#pragma once
// The level set: seeded generation of candidate levels of rising difficulty, the symmetry
// canonical form that keeps the set free of repeats, and the check of a shipped set.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "rules/LevelData.h"
#include "rules/LevelText.h"

namespace lamplight {

// One of the 8 symmetries of the grid: bit 0 mirrors x, bit 1 mirrors y, bit 2 then swaps
// x and y (so W and H swap). Cells keep their kinds.
LevelData TransformLevel(const LevelData& level, int symmetry);

// A text that is equal for two levels exactly when they play the same up to rotation and
// mirroring: cells without a tile are alike and border rows or columns without tiles are dropped.
std::string CanonicalKey(const LevelData& level);
// The same for a board with transformers: their cells and reaches are part of the key, so
// such a board never equals one without them.
std::string CanonicalKey(const LevelData& level, const std::vector<TransformerPlacement>& transformers);

// The shortest solution aimed at for a level number: rising from 4 at `first` toward 18 and
// more at `last`, in cycles with an easier breather level.
int TargetMoves(int levelNum, int first, int last);

struct GeneratorOptions {
    uint64_t seed = 1;
    int first = 11;                // number of the first generated level
    int count = 320;               // levels to generate
    int curveFrom = 0;             // the difficulty curve starts here (0: first) ...
    int curveTo = 0;               // ... and peaks here (0: first + count - 1)
    int maxWidth = 7;              // columns (a phone held upright)
    int maxHeight = 10;            // rows
    int attempts = 2000;           // candidates tried per level before taking the closest
    size_t stateLimit = 400'000;   // solver states per candidate; bigger ones are dropped
    std::vector<LevelData> avoid;  // levels that must not be repeated (e.g. the hand-made ones)
    // Transformers (reach 1) per level; with any, every level needs at least one turn:
    // it has no solution by swipes alone.
    int transformers = 0;
    std::function<void(int done, int total, int levelNum)> progress;  // called after each level
};

struct GeneratedLevel {
    LevelData level;
    LevelExtras extras;  // the transformers, when asked for
    int moves = 0;       // shortest solution length
    int target = 0;      // what the curve asked for
};

// The same options give the same levels. Each level's candidates come from its own
// std::mt19937_64 seeded from the seed and the level number.
std::vector<GeneratedLevel> GenerateLevels(const GeneratorOptions& options);

struct LevelSetReport {
    int levelCount = 0;               // levels 1..levelCount are present
    std::vector<std::string> faults;  // one line per fault; empty when the set is good
    std::map<int, int> histogram;     // shortest solution length -> number of levels
    size_t statesVisited = 0;
};

// Verifies the LevelN.txt files of a folder: numbering 1..N without gaps, well-formed records
// (a grid, exactly one Player cell, an unlit lamp), solvable, recorded moves equal to the
// shortest solution (turns included), and no two levels alike up to symmetry. A level with
// transformers must need a turn, and its figures must stand on tiles.
LevelSetReport CheckLevelSet(const std::string& dir);

}  // namespace lamplight
