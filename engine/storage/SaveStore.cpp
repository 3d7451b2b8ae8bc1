#include "engine/storage/SaveStore.h"

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"

namespace engine {
namespace {
constexpr int32_t kSaveStoreId = 0x4C4C5356;  // "LLSV"

DatabaseSchema SaveSchema() {
    return {.label = "save store",
            .applicationId = kSaveStoreId,
            .version = 1,
            .createSql =
                "CREATE TABLE IF NOT EXISTS save_values("
                "key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, data BLOB NOT NULL) WITHOUT ROWID;"
                "CREATE TABLE IF NOT EXISTS damaged_values("
                "id INTEGER PRIMARY KEY, key TEXT NOT NULL, type TEXT, data BLOB, reason TEXT NOT NULL,"
                " noted_at TEXT NOT NULL DEFAULT (datetime('now')))"};
}

class BoolAdapter final : public SaveAdapter<bool> {
public:
    void Write(const bool& value, SaveWriter& writer) const override { writer.WriteBool(value); }
    bool Read(SaveReader& reader) const override { return reader.ReadBool(); }
    void Read(SaveReader& reader, bool& value) const override { value = reader.ReadBool(); }
};

class Int32Adapter final : public SaveAdapter<int32_t> {
public:
    void Write(const int32_t& value, SaveWriter& writer) const override { writer.WriteInt32(value); }
    int32_t Read(SaveReader& reader) const override { return reader.ReadInt32(); }
    void Read(SaveReader& reader, int32_t& value) const override { value = reader.ReadInt32(); }
};

std::unique_ptr<SaveStore>& DefaultSlot() {
    static std::unique_ptr<SaveStore> store;
    return store;
}

std::string Quoted(std::string_view key) {
    std::string text;
    text.reserve(key.size() + 2);
    text.append(1, '"').append(key).append(1, '"');
    return text;
}
}  // namespace

SaveStore::SaveStore(const std::string& folder) : db_(folder + "/" + kFileName, SaveSchema()) {
    RegisterAdapter<bool>("bool", std::make_unique<BoolAdapter>());
    RegisterAdapter<int32_t>("int32", std::make_unique<Int32Adapter>());
}

SaveStore& SaveStore::Default() {
    auto& store = DefaultSlot();
    if (!store) store = std::make_unique<SaveStore>(Paths::DataFolder());
    return *store;
}

void SaveStore::ResetDefault() { DefaultSlot().reset(); }

bool SaveStore::Register(std::type_index type, std::string name, std::unique_ptr<SaveAdapterBase> adapter) {
    for (const auto& [otherType, reg] : adapters_) {
        if ((otherType == type) != (reg.name == name)) {
            Log::Error("save store: cannot register type name " + Quoted(name) + ": " +
                       (otherType == type ? "the type is registered as " + Quoted(reg.name)
                                          : std::string("the name belongs to another type")));
            return false;
        }
    }
    adapters_[type] = Registration{std::move(name), std::move(adapter)};
    return true;
}

const SaveStore::Registration* SaveStore::Find(std::type_index type, std::string_view key) const {
    auto it = adapters_.find(type);
    if (it != adapters_.end()) return &it->second;
    Log::Error("save store " + Path() + ": no adapter registered for the value of " + Quoted(key) + " (" + type.name() +
               ")");
    return nullptr;
}

#ifndef __EMSCRIPTEN__  // the browser's versions are in SaveStoreWeb.cpp
bool SaveStore::Exists(std::string_view key) {
    bool found = false;
    db_.Read([&](Database& db) {
        auto stmt = db.Prepare("SELECT 1 FROM save_values WHERE key = ?1");
        found = stmt.Bind(1, key).Step();
        return !stmt.Failed();
    });
    return found;
}

bool SaveStore::Store(std::string_view key, const std::string& typeName, const SaveBlob& blob) {
    bool saved = db_.Write([&](Database& db) {
        return db
            .Prepare(
                "INSERT INTO save_values(key, type, data) VALUES(?1, ?2, ?3) "
                "ON CONFLICT(key) DO UPDATE SET type = excluded.type, data = excluded.data")
            .Bind(1, key)
            .Bind(2, typeName)
            .Bind(3, blob)
            .Run();
    });
    if (!saved) Log::Error("save store " + Path() + ": could not save " + Quoted(key));
    return saved;
}

std::optional<SaveStore::StoredValue> SaveStore::Fetch(std::string_view key) {
    std::optional<StoredValue> value;
    db_.Read([&](Database& db) {
        auto stmt = db.Prepare("SELECT type, data FROM save_values WHERE key = ?1");
        if (stmt.Bind(1, key).Step()) value = StoredValue{stmt.Text(0), stmt.Blob(1)};
        return !stmt.Failed();
    });
    return value;
}

#endif

bool SaveStore::TypeMatches(std::string_view key, const StoredValue& stored, const std::string& wanted) const {
    if (stored.type == wanted) return true;
    Log::Warning("save store " + Path() + ": " + Quoted(key) + " holds a " + Quoted(stored.type) + " value, not " +
                 Quoted(wanted) + "; treated as absent");
    return false;
}

#ifndef __EMSCRIPTEN__
void SaveStore::SetValueAside(std::string_view key, std::string_view reason) {
    bool kept = db_.Write([&](Database& db) {
        return db.Prepare(
                     "INSERT INTO damaged_values(key, type, data, reason) "
                     "SELECT key, type, data, ?2 FROM save_values WHERE key = ?1")
                   .Bind(1, key)
                   .Bind(2, reason)
                   .Run() &&
            db.Prepare("DELETE FROM save_values WHERE key = ?1").Bind(1, key).Run();
    });
    Log::Warning("save store " + Path() + ": " + Quoted(key) + " cannot be read (" + std::string(reason) + "); " +
                 (kept ? "moved to damaged_values" : "left in place") + "; treated as absent");
}

bool SaveStore::DeleteAll() {
    if (!db_.HasFile()) return true;  // nothing stored yet: do not create the file
    return db_.Write([](Database& db) {
        return db.Prepare("DELETE FROM save_values").Run() && db.Prepare("DELETE FROM damaged_values").Run();
    });
}
#endif

}  // namespace engine
