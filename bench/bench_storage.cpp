// Cost of one durable save of PlayerData (one transaction, WAL synced with
// synchronous=FULL) on a file in the temporary folder; the target is at most 5 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/storage/Preferences.h"
#include "engine/storage/SaveStore.h"
#include "level/PlayerData.h"

namespace {

// Each benchmark run gets its own folder, deleted at scope end. path stays empty when mkdtemp
// fails, and the destructor then deletes nothing.
struct TempFolder {
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "lamplight-bench-XXXXXX").string();
        // mkdtemp fills in the X characters in place, so it needs the writable buffer of pattern.
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

void BM_SaveStoreSavePlayerData(benchmark::State& state) {
    // Declared before the store, so it is destroyed after it: the store is gone by the time its
    // folder is removed.
    TempFolder folder;
    engine::SaveStore store(folder.path);
    lamplight::RegisterSaveTypes(store);
    lamplight::PlayerData data;
    for (auto _ : state) {
        // Changes the data on each pass, so no save repeats the previous value.
        ++data.lastLevel;
        if (!store.Save("PlayerData", data)) state.SkipWithError("save failed");
    }
}
// Measures wall-clock time, because waiting for the disk uses no CPU time.
BENCHMARK(BM_SaveStoreSavePlayerData)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveStoreLoadPlayerData(benchmark::State& state) {
    TempFolder folder;
    engine::SaveStore store(folder.path);
    lamplight::RegisterSaveTypes(store);
    store.Save("PlayerData", lamplight::PlayerData{false, 12});
    for (auto _ : state) benchmark::DoNotOptimize(store.Load<lamplight::PlayerData>("PlayerData"));
}
BENCHMARK(BM_SaveStoreLoadPlayerData)->Unit(benchmark::kMicrosecond);

void BM_PreferencesSetInt(benchmark::State& state) {
    TempFolder folder;
    engine::Preferences prefs(folder.path);
    int32_t value = 0;
    for (auto _ : state) prefs.SetInt("didRate", ++value);
}
BENCHMARK(BM_PreferencesSetInt)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
