// The preferences' storage operations on SQLite (the native backend; the browser's are in
// PreferencesWeb.cpp).
#include <limits>
#include <optional>

#include "engine/core/Log.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/StoreCommon.h"

namespace engine {

int32_t Preferences::GetInt(std::string_view key, int32_t defaultValue) {
    std::optional<int32_t> value;
    db_.Read([&](Database& db) {
        auto stmt = db.Prepare("SELECT value FROM preferences WHERE key = ?1");
        // An absent key ends the step with no row and no error, so the body succeeds and value
        // stays empty.
        if (!stmt.Bind(1, key).Step()) return !stmt.Failed();
        int64_t v = stmt.Int(0);
        // A stored 2147483648 is one past the int32_t maximum: it gives the default instead of
        // wrapping to a negative number in the cast.
        if (stmt.IsInteger(0) && v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
            value = int32_t(v);
        else
            Log::Warning("preferences " + Path() + ": " + storage::Quoted(key) +
                         " does not hold a 32-bit integer; using the default");
        return true;
    });
    return value.value_or(defaultValue);
}

bool Preferences::SetInt(std::string_view key, int32_t value) {
    // Write can run this body twice, the second time on a fresh file after a damaged one is set
    // aside, so the statement is prepared inside it.
    bool saved = db_.Write([&](Database& db) {
        return db
            .Prepare(
                "INSERT INTO preferences(key, value) VALUES(?1, ?2) "
                "ON CONFLICT(key) DO UPDATE SET value = excluded.value")
            .Bind(1, key)
            .Bind(2, int64_t(value))
            .Run();
    });
    if (!saved) Log::Error("preferences " + Path() + ": could not save " + storage::Quoted(key));
    return saved;
}

// Tests only for a row, so a key whose value GetInt rejects still counts; an unreadable file gives
// false.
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
    // Write would otherwise create a file just to empty it.
    if (!db_.HasFile()) return true;
    return db_.Write([](Database& db) { return db.Prepare("DELETE FROM preferences").Run(); });
}

}  // namespace engine
