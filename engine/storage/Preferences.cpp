#include "engine/storage/Preferences.h"

#include <limits>
#include <memory>
#include <optional>

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"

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

std::unique_ptr<Preferences>& DefaultSlot() {
    static std::unique_ptr<Preferences> prefs;
    return prefs;
}
}  // namespace

Preferences::Preferences(const std::string& folder) : db_(folder + "/" + kFileName, PreferencesSchema()) {}

Preferences& Preferences::Default() {
    auto& prefs = DefaultSlot();
    if (!prefs) prefs = std::make_unique<Preferences>(Paths::DataFolder());
    return *prefs;
}

void Preferences::ResetDefault() { DefaultSlot().reset(); }

#ifndef __EMSCRIPTEN__  // the browser's versions are in PreferencesWeb.cpp
int32_t Preferences::GetInt(std::string_view key, int32_t defaultValue) {
    std::optional<int32_t> value;
    db_.Read([&](Database& db) {
        auto stmt = db.Prepare("SELECT value FROM preferences WHERE key = ?1");
        if (!stmt.Bind(1, key).Step()) return !stmt.Failed();
        int64_t v = stmt.Int(0);
        if (stmt.IsInteger(0) && v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
            value = int32_t(v);
        else
            Log::Warning("preferences " + Path() + ": \"" + std::string(key) +
                         "\" does not hold a 32-bit integer; using the default");
        return true;
    });
    return value.value_or(defaultValue);
}

bool Preferences::SetInt(std::string_view key, int32_t value) {
    bool saved = db_.Write([&](Database& db) {
        return db
            .Prepare(
                "INSERT INTO preferences(key, value) VALUES(?1, ?2) "
                "ON CONFLICT(key) DO UPDATE SET value = excluded.value")
            .Bind(1, key)
            .Bind(2, int64_t(value))
            .Run();
    });
    if (!saved) Log::Error("preferences " + Path() + ": could not save \"" + std::string(key) + "\"");
    return saved;
}

bool Preferences::HasKey(std::string_view key) {
    bool found = false;
    db_.Read([&](Database& db) {
        auto stmt = db.Prepare("SELECT 1 FROM preferences WHERE key = ?1");
        found = stmt.Bind(1, key).Step();
        return !stmt.Failed();
    });
    return found;
}

bool Preferences::DeleteAll() {
    if (!db_.HasFile()) return true;
    return db_.Write([](Database& db) { return db.Prepare("DELETE FROM preferences").Run(); });
}
#endif

}  // namespace engine
