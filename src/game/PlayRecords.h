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

// The save-store key of the daily puzzle's record.
inline constexpr const char* kDailyKey = "DailyPuzzle";

// The last daily puzzle completed and the run of consecutive days. Dates are yyyymmdd.
struct DailyRecord {
    int32_t lastDate = 0;
    int32_t lastMoves = 0;
    int32_t lastStars = 0;
    int32_t streak = 0;
    int32_t bestStreak = 0;
    // A completion on date: the streak grows on the day after the last one, stays on the
    // same day (the best of the day's results is kept), and starts again after a gap.
    void Complete(int32_t date, int32_t moves, int32_t stars);
    bool operator==(const DailyRecord&) const = default;
};

// Days from 1970-01-01 to a yyyymmdd date.
int DaysOf(int32_t date);

class DailyRecordSerializer final : public engine::RecordAdapter<DailyRecord> {
public:
    using RecordAdapter::Read;
    void Write(const DailyRecord& obj, engine::SaveWriter& writer) const override;
    void Read(engine::SaveReader& reader, DailyRecord& c) const override;
};

// 3 stars at par, 2 up to par + max(2, par / 4 rounded up), else 1; 0 without a par.
int StarsFor(int moves, int par);

// Stores the number of levels, then per level its number, moves, stars and hints (int32 each).
class BestResultsSerializer final : public engine::RecordAdapter<BestResults> {
public:
    using RecordAdapter::Read;
    void Write(const BestResults& obj, engine::SaveWriter& writer) const override;
    void Read(engine::SaveReader& reader, BestResults& c) const override;
};

void RegisterPlayRecordTypes(engine::SaveStore& store);

}  // namespace lamplight
