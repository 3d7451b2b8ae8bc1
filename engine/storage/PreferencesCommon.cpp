// What the preferences do on every backend: the file's schema and the game's preferences.
// The storage operations are in the backend's file.
#include "engine/storage/Preferences.h"

#include "engine/storage/StoreCommon.h"

namespace engine {
namespace {
constexpr int32_t kPreferencesId = 0x4C4C5046;  // "LLPF"

DatabaseSchema PreferencesSchema() {
    return {.label = "preferences",
            .applicationId = kPreferencesId,
            .version = 1,
            .createSql =
                "CREATE TABLE IF NOT EXISTS preferences("
                "key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID"};
}
}  // namespace

Preferences::Preferences(const std::string& folder) : db_(folder + "/" + kFileName, PreferencesSchema()) {}

Preferences& Preferences::Default() { return storage::DefaultStore<Preferences>::Get(); }

void Preferences::ResetDefault() { storage::DefaultStore<Preferences>::Reset(); }

}  // namespace engine
