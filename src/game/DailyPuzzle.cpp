#include "game/DailyPuzzle.h"

#include <ctime>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/storage/SaveStore.h"
#include "game/GameManager.h"
#include "presentation/LevelSelect.h"
#include "rules/BoardRules.h"
#include "rules/Solver.h"

namespace lamplight {

using namespace engine;

Ref<DailyPuzzle> DailyPuzzle::Instance;

void DailyPuzzle::ResetStatics() { Instance.reset(); }

void DailyPuzzle::Awake() {
    if (!Present(Instance)) Instance = ref<DailyPuzzle>();
}

void DailyPuzzle::Start() {
    auto& store = SaveStore::Default();
    if (store.Exists(kDailyKey)) record_ = store.Load<DailyRecord>(kDailyKey).value_or(DailyRecord{});
}

int DailyPuzzle::Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

std::optional<GeneratedLevel> DailyPuzzle::Make(int forDate) const {
    GeneratorOptions o;
    o.seed = uint64_t(uint32_t(forDate));
    o.first = curveLevel;
    o.count = 1;
    o.curveFrom = curveFrom;
    o.curveTo = curveTo;
    o.attempts = 300;
    o.stateLimit = 200'000;
    auto levels = GenerateLevels(o);
    if (levels.empty()) return std::nullopt;
    GeneratedLevel g = std::move(levels.front());
    g.level.levelNum = 0;
    const Solution s = Solve(FromLevel(g.level));
    if (s.status != SolveStatus::Solved || int(s.steps.size()) != g.moves) {
        Log::Warning("The daily puzzle of " + std::to_string(forDate) + " failed its check: " + s.reason);
        return std::nullopt;
    }
    return g;
}

void DailyPuzzle::Play() {
    auto& gm = GameManager::Instance;
    if (!Present(gm)) return;
    if (auto select = world().FindObjectOfType<LevelSelect>(); select && select->isOpen()) select->Close();
    if (!gm->canMove || gm->levelCompleteRunning()) return;
    const int d = date > 0 ? date : Today();
    auto g = Make(d);
    if (!g) return;
    playingDate_ = d;
    par_ = g->moves;
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d / 10000, d / 100 % 100, d % 100);
    std::string title = titleFormat;
    if (auto at = title.find("{date}"); at != std::string::npos) title.replace(at, 6, text);
    gm->dailyTitle = title;
    gm->LoadDailyLevel(g->level);
}

void DailyPuzzle::NoteComplete(int moves, int stars) {
    record_.Complete(playingDate_, moves, stars);
    SaveStore::Default().Save(kDailyKey, record_);
    Log::Info("Daily puzzle " + std::to_string(playingDate_) + " : " + std::to_string(moves) + " moves, streak " +
              std::to_string(record_.streak));
}

void DailyPuzzle::Reflect(TypeBuilder<DailyPuzzle>& t) {
    t.field("date", &DailyPuzzle::date)
        .field("titleFormat", &DailyPuzzle::titleFormat)
        .field("curveLevel", &DailyPuzzle::curveLevel)
        .field("curveFrom", &DailyPuzzle::curveFrom)
        .field("curveTo", &DailyPuzzle::curveTo);
    t.op("Play", &DailyPuzzle::Play);
}

}  // namespace lamplight
