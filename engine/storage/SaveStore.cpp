// The save store's storage operations on SQLite (the native backend; the browser's are in
// SaveStoreWeb.cpp).
#include "engine/storage/SaveStore.h"

namespace engine {

bool SaveStore::Exists(std::string_view key) {
    bool found = false;
    db_.Read([&](Database& db) {
        auto stmt = db.Prepare("SELECT 1 FROM save_values WHERE key = ?1");
        found = stmt.Bind(1, key).Step();
        // No matching row is an ordinary answer; only a failed statement is passed to db_.Read as
        // false.
        return !stmt.Failed();
    });
    return found;
}

bool SaveStore::Put(std::string_view key, const std::string& typeName, const SaveBlob& blob) {
    return db_.Write([&](Database& db) {
        // One upsert covers new and existing keys. On a conflict, type and data are replaced
        // together, so a record never ends up beside the type name of the value it replaced.
        return db
            .Prepare(
                "INSERT INTO save_values(key, type, data) VALUES(?1, ?2, ?3) "
                "ON CONFLICT(key) DO UPDATE SET type = excluded.type, data = excluded.data")
            .Bind(1, key)
            .Bind(2, typeName)
            .Bind(3, blob)
            .Run();
    });
}

std::optional<SaveStore::StoredValue> SaveStore::Fetch(std::string_view key) {
    std::optional<StoredValue> value;
    db_.Read([&](Database& db) {
        auto stmt = db.Prepare("SELECT type, data FROM save_values WHERE key = ?1");
        // Parameters are numbered from 1 but result columns from 0. Without a row, value stays
        // empty and the caller sees the key as absent.
        if (stmt.Bind(1, key).Step()) value = StoredValue{stmt.Text(0), stmt.Blob(1)};
        return !stmt.Failed();
    });
    return value;
}

const char* SaveStore::PutAside(std::string_view key, std::string_view reason) {
    // Copy first, delete second: the && skips the DELETE when the INSERT fails, so the record is
    // not removed without its copy. The noted_at column is left out and filled by its default.
    const bool kept = db_.Write([&](Database& db) {
        return db.Prepare(
                     "INSERT INTO damaged_values(key, type, data, reason) "
                     "SELECT key, type, data, ?2 FROM save_values WHERE key = ?1")
                   .Bind(1, key)
                   .Bind(2, reason)
                   .Run() &&
            db.Prepare("DELETE FROM save_values WHERE key = ?1").Bind(1, key).Run();
    });
    return kept ? "moved to damaged_values" : nullptr;
}

bool SaveStore::DeleteAll() {
    if (!db_.HasFile()) return true;  // nothing stored yet: do not create the file
    return db_.Write([](Database& db) {
        // A failure of the first DELETE skips the second and is returned as false.
        return db.Prepare("DELETE FROM save_values").Run() && db.Prepare("DELETE FROM damaged_values").Run();
    });
}

}  // namespace engine
