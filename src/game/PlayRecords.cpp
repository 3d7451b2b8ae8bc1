/*
 * Merges each finished play into the stored records and turns a move count into stars. A level's
 * record improves figure by figure, while the daily record follows the last completed date and
 * derives the streak from it. Each serializer writes bare int32 values without names or tags, so
 * its Write and Read must keep the same order.
 */
#include "game/PlayRecords.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "engine/storage/SaveStore.h"

namespace lamplight {

namespace {
// More entries than levels could ever exist: a record claiming them is damaged.
constexpr int32_t kMaxEntries = 100000;
}  // namespace

// try_emplace leaves an existing entry alone, so a first result is stored whole and later ones are
// merged per figure. The record can therefore mix several plays: 10 moves, 2 stars, 0 hints
// followed by 8, 3, 2 gives 8, 3, 0.
void BestResults::Record(int32_t levelNum, const LevelResult& result) {
    auto [it, fresh] = levels.try_emplace(levelNum, result);
    if (fresh) return;
    LevelResult& best = it->second;
    best.moves = std::min(best.moves, result.moves);
    best.stars = std::max(best.stars, result.stars);
    best.hints = std::min(best.hints, result.hints);
}

int32_t BestResults::StarsOf(int32_t levelNum) const {
    auto it = levels.find(levelNum);
    return it == levels.end() ? 0 : it->second.stars;
}

int StarsFor(int moves, int par) {
    if (par <= 0) return 0;
    if (moves <= par) return 3;
    // Adding 3 before the integer division rounds up. For par 10 the slack is 3, so 11 to 13 moves
    // earn two stars and 14 earns one; for par 3 the minimum of 2 applies.
    const int slack = std::max(2, (par + 3) / 4);
    return moves <= par + slack ? 2 : 1;
}

void BestResultsSerializer::Write(const BestResults& obj, engine::SaveWriter& writer) const {
    writer.WriteInt32(int32_t(obj.levels.size()));
    for (const auto& [num, r] : obj.levels) {
        writer.WriteInt32(num);
        writer.WriteInt32(r.moves);
        writer.WriteInt32(r.stars);
        writer.WriteInt32(r.hints);
    }
}

void BestResultsSerializer::Read(engine::SaveReader& reader, BestResults& c) const {
    const int32_t n = engine::ReadCount(reader, kMaxEntries);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t num = reader.ReadInt32();
        LevelResult r;
        r.moves = reader.ReadInt32();
        r.stars = reader.ReadInt32();
        r.hints = reader.ReadInt32();
        // A level number that occurs twice keeps the later entry.
        c.levels[num] = r;
    }
}

int DaysOf(int32_t date) {
    using namespace std::chrono;
    // Splits the decimal digits: 20240229 gives year 2024, month 202402 % 100 = 2 and day 29.
    const year_month_day d{year(date / 10000), month(unsigned(date / 100 % 100)), day(unsigned(date % 100))};
    return int(sys_days(d).time_since_epoch().count());
}

void DailyRecord::Complete(int32_t date, int32_t moves, int32_t stars) {
    if (date == lastDate) {
        lastMoves = std::min(lastMoves, moves);
        lastStars = std::max(lastStars, stars);
        return;
    }
    // Compares day counts because the dates themselves jump at a month's end: 20240229 and
    // 20240301 are neighbours but differ by 72. A lastDate of 0 means no completion yet and is
    // tested first, so it never reaches DaysOf. An earlier date also restarts the streak at 1.
    streak = lastDate != 0 && DaysOf(date) == DaysOf(lastDate) + 1 ? streak + 1 : 1;
    bestStreak = std::max(bestStreak, streak);
    lastDate = date;
    lastMoves = moves;
    lastStars = stars;
}

void DailyRecordSerializer::Write(const DailyRecord& obj, engine::SaveWriter& writer) const {
    for (int32_t v : {obj.lastDate, obj.lastMoves, obj.lastStars, obj.streak, obj.bestStreak}) writer.WriteInt32(v);
}

void DailyRecordSerializer::Read(engine::SaveReader& reader, DailyRecord& c) const {
    c.lastDate = reader.ReadInt32();
    c.lastMoves = reader.ReadInt32();
    c.lastStars = reader.ReadInt32();
    c.streak = reader.ReadInt32();
    c.bestStreak = reader.ReadInt32();
}

void RegisterPlayRecordTypes(engine::SaveStore& store) {
    store.RegisterAdapter<BestResults>("BestResults", std::make_unique<BestResultsSerializer>());
    store.RegisterAdapter<DailyRecord>("DailyRecord", std::make_unique<DailyRecordSerializer>());
}

}  // namespace lamplight
