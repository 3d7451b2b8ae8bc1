// Building a board, and headless frames over a 12 x 12 board, in the real main scene.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "AppSetup.h"
#include "board/Pushable.h"
#include "engine/core/Log.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/SaveStore.h"
#include "game/GameManager.h"
#include "rules/LevelText.h"
#include "rules/Nrbf.h"

namespace {

using namespace lamplight;

// A session on a temp folder whose level 1 is a 12 x 12 board with `lamps` lamps.
struct BenchGame {
    std::string root;
    std::unique_ptr<app::Session> session;

    // Writes the level file, boots a session on it and runs a few frames, so a benchmark starts on
    // a board that is already up. At most 48 lamps fit the pattern below; a larger count places
    // 48.
    explicit BenchGame(int lamps, bool lit = false) {
        char tmpl[] = "/tmp/lamplight-bench-XXXXXX";
        // mkdtemp fills in the X characters in place, which is why the template is a writable
        // array.
        root = mkdtemp(tmpl);
        std::filesystem::create_directories(root + "/levels");
        std::string rows;
        int placed = 0;
        // Rows are written from y = 11 down to 0, so the player at (0, 0) ends up first in the
        // last line of text.
        for (int y = 11; y >= 0; --y) {
            for (int x = 0; x < 12; ++x) {
                char c = '.';
                if (x == 0 && y == 0) c = 'P';
                else if ((x + y) % 3 == 1 && placed < lamps) {
                    c = lit ? '*' : 'o';
                    ++placed;
                }
                rows += c;
            }
            rows += '\n';
        }
        std::string err;
        auto src = ParseLevelText("level 1\ngrid\n" + rows, "bench", &err);
        auto bytes = WriteLevelNrbf(src->level);
        // The stream is a temporary, closed at the end of this statement, so the whole file is on
        // disk before Boot.
        std::ofstream(root + "/levels/Level1.bytes", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        app::AppOptions o;
        o.headless = true;
        o.scene = "main";
        o.seed = 1;
        o.dataDir = root + "/data";
        o.levelsDir = root + "/levels";
        o.resourceDir = LAMPLIGHT_RESOURCE_DIR;
        engine::Log::SetSink(nullptr);
        session = std::make_unique<app::Session>(o);
        session->Boot(&err);
        engine::Log::SetSink(nullptr);
        engine::Log::SetCaptureLimit(1000);
        for (int i = 0; i < 5; ++i) session->Frame(1.0 / 60);
    }
    ~BenchGame() {
        // The session must go first: as a member it would otherwise outlive this body, and still
        // be alive while the stores are reset and its folder is deleted.
        session.reset();
        engine::SaveStore::ResetDefault();
        engine::Preferences::ResetDefault();
        std::filesystem::remove_all(root);
    }
};

void BM_BuildBoard12x12(benchmark::State& state) {
    BenchGame g(20);
    auto& gm = *GameManager::Instance;
    for (auto _ : state) {
        gm.LoadLevel(1);
        state.PauseTiming();
        g.session->Frame(1.0 / 60);  // the old board's destruction belongs to the frame, not the build
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildBoard12x12)->Unit(benchmark::kMicrosecond);

void BM_HeadlessFrame12x12(benchmark::State& state) {
    BenchGame g(20);
    // Two simulated seconds pass untimed, so the loop measures a board that has been running for a
    // while.
    for (int i = 0; i < 120; ++i) g.session->Frame(1.0 / 60);
    for (auto _ : state) g.session->Frame(1.0 / 60);
}
BENCHMARK(BM_HeadlessFrame12x12)->Unit(benchmark::kMicrosecond);

// 40 lit lamps spinning, all switched every 0.3 s so their colour changes never stop.
void BM_HeadlessFrame40LampsChanging(benchmark::State& state) {
    BenchGame g(40, /*lit=*/true);
    auto lamps = g.session->world().FindObjectsOfType<Pushable>();
    long frame = 0;
    for (auto _ : state) {
        // The count starts at 0, so the first timed frame switches the lamps, then frames 18, 36
        // and so on. The switching itself is part of the measured time.
        if (frame++ % 18 == 0)
            for (auto& l : lamps) l->ToggleLight();
        g.session->Frame(1.0 / 60);
    }
    state.counters["lamps"] = double(lamps.size());
}
BENCHMARK(BM_HeadlessFrame40LampsChanging)->Unit(benchmark::kMicrosecond);

}  // namespace
