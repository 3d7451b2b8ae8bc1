// What the save store does on every backend: its adapters, the store of the game, the
// type check of a stored value and the log lines of its writes. The storage operations
// are in the backend's file.
#include "engine/storage/SaveStore.h"

#include "engine/core/Log.h"
#include "engine/storage/StoreCommon.h"

namespace engine {
using storage::Quoted;

namespace {
constexpr int32_t kSaveStoreId = 0x4C4C5356;  // "LLSV"

// In save_values the key is the primary key, so there is one record per key. In damaged_values
// each row has its own id, so the same key can be set aside again and again without a conflict. IF
// NOT EXISTS lets the script run over tables that are already there.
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

// Needs no error check of its own: a failed ReadBool returns false, and SaveStore::Load asks the
// reader for its problem before it hands the value out.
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

}  // namespace

// The two built-in adapters back SaveBool, LoadBool, SaveInt32 and LoadInt32. Their names are
// stored beside each record, so renaming one here would make TypeMatches reject the values already
// saved.
SaveStore::SaveStore(const std::string& folder) : db_(folder + "/" + kFileName, SaveSchema()) {
    RegisterAdapter<bool>("bool", std::make_unique<BoolAdapter>());
    RegisterAdapter<int32_t>("int32", std::make_unique<Int32Adapter>());
}

SaveStore& SaveStore::Default() { return storage::DefaultStore<SaveStore>::Get(); }

// Destroys the store, so a reference obtained earlier from Default must not be used afterwards.
void SaveStore::ResetDefault() { storage::DefaultStore<SaveStore>::Reset(); }

bool SaveStore::Register(std::type_index type, std::string name, std::unique_ptr<SaveAdapterBase> adapter) {
    for (const auto& [otherType, reg] : adapters_) {
        // Type and name must match an existing entry together or not at all. With bool registered
        // as "bool", adding int32_t as "int32" passes (neither matches), while bool as "flag" or
        // another type as "bool" is refused (only one matches). The whole map is checked before
        // anything changes.
        if ((otherType == type) != (reg.name == name)) {
            Log::Error("save store: cannot register type name " + Quoted(name) + ": " +
                       (otherType == type ? "the type is registered as " + Quoted(reg.name)
                                          : std::string("the name belongs to another type")));
            return false;
        }
    }
    // Registering the same pair again gets here too and replaces the adapter.
    adapters_[type] = Registration{std::move(name), std::move(adapter)};
    return true;
}

// The pointer refers to the entry inside adapters_; std::map does not move its entries when others
// are added, so later registrations leave it valid.
const SaveStore::Registration* SaveStore::Find(std::type_index type, std::string_view key) const {
    auto it = adapters_.find(type);
    if (it != adapters_.end()) return &it->second;
    Log::Error("save store " + Path() + ": no adapter registered for the value of " + Quoted(key) + " (" + type.name() +
               ")");
    return nullptr;
}

bool SaveStore::Store(std::string_view key, const std::string& typeName, const SaveBlob& blob) {
    const bool saved = Put(key, typeName, blob);
    if (!saved) Log::Error("save store " + Path() + ": could not save " + Quoted(key));
    return saved;
}

void SaveStore::SetValueAside(std::string_view key, std::string_view reason) {
    // A null result means the record is still under its key, so the next load meets it again and
    // logs again.
    const char* where = PutAside(key, reason);
    Log::Warning("save store " + Path() + ": " + Quoted(key) + " cannot be read (" + std::string(reason) + "); " +
                 (where ? where : "left in place") + "; treated as absent");
}

// Load calls this before it decodes the record, so a value of another type is never run through
// the wrong adapter and set aside as damaged.
bool SaveStore::TypeMatches(std::string_view key, const StoredValue& stored, const std::string& wanted) const {
    if (stored.type == wanted) return true;
    Log::Warning("save store " + Path() + ": " + Quoted(key) + " holds a " + Quoted(stored.type) + " value, not " +
                 Quoted(wanted) + "; treated as absent");
    return false;
}

}  // namespace engine
