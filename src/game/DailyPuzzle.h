#pragma once
// The daily puzzle: a board generated on the device from the date (the same date gives
// the same board everywhere), checked by the solver before it is shown, with its par.
// Its result and the streak of consecutive days are saved; it never moves the resume point.
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "game/PlayRecords.h"
#include "rules/Generator.h"

namespace lamplight {

class DailyPuzzle : public engine::Component {
public:
    static engine::Ref<DailyPuzzle> Instance;

    // The date to play (yyyymmdd); 0 plays today's (the device's local date).
    int date = 0;
    std::string titleFormat = "Daily {date}";
    // Where the day's board sits on the generator's difficulty curve.
    int curveLevel = 150, curveFrom = 11, curveTo = 330;

    void Awake() override;
    void Start() override;
    // Builds and shows the puzzle of the date.
    void Play();
    // Called when the daily board on screen is completed.
    void NoteComplete(int moves, int stars);

    // The board of a date, verified solvable in exactly its moves; nothing if generation fails.
    std::optional<GeneratedLevel> Make(int forDate) const;
    static int Today();
    std::optional<int> par() const { return par_; }
    int playingDate() const { return playingDate_; }
    const DailyRecord& record() const { return record_; }

    static void ResetStatics();
    static void Reflect(engine::TypeBuilder<DailyPuzzle>& t);

private:
    std::optional<int> par_;
    int playingDate_ = 0;
    DailyRecord record_;
};

}  // namespace lamplight
