#pragma once
// What the player earned per level: the best result (fewest moves, most stars, fewest
// hints) of every completed level, saved under its own key beside PlayerData.
#include <cstdint>
#include <map>

#include "engine/storage/SaveAdapter.h"

namespace engine {
class SaveStore;
}

namespace lamplight {

// The save-store key of the best results.
inline constexpr const char* kBestResultsKey = "BestResults";

struct LevelResult {
    int32_t moves = 0;
    int32_t stars = 0;
    int32_t hints = 0;
    bool operator==(const LevelResult&) const = default;
};

struct BestResults {
    std::map<int32_t, LevelResult> levels;  // by level number
    // Keeps the best of each figure: fewer moves, more stars, fewer hints.
    void Record(int32_t levelNum, const LevelResult& result);
    int32_t StarsOf(int32_t levelNum) const;
    bool operator==(const BestResults&) const = default;
};

// 3 stars at par, 2 up to par + max(2, par / 4 rounded up), else 1; 0 without a par.
int StarsFor(int moves, int par);

// Stores the number of levels, then per level its number, moves, stars and hints (int32 each).
class BestResultsSerializer final : public engine::SaveAdapter<BestResults> {
public:
    void Write(const BestResults& obj, engine::SaveWriter& writer) const override;
    BestResults Read(engine::SaveReader& reader) const override;
    void Read(engine::SaveReader& reader, BestResults& c) const override;
};

void RegisterPlayRecordTypes(engine::SaveStore& store);

}  // namespace lamplight
