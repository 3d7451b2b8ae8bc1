#pragma once
// The key-value save store: values of registered types under text keys, each saved as
// one durable SQLite transaction in <folder>/save.db. Every value is stored as its
// type's registered name beside the record its adapter wrote (see SaveBlob.h).
//
// Damage never stops the game: a damaged file is renamed to save.db.damaged-<time>
// (with its -wal/-shm) and a fresh store is created by the next save; a record that
// cannot be read is moved to the table damaged_values (raw bytes, reason, time) and
// loads as absent. A sound file that cannot be written (read-only folder or file, full
// disk, a log that cannot be made) is read as it stands: saves fail with a warning that
// says why, change nothing on disk, and are tried again. A value of another type than the one asked for is logged and loads
// as absent but stays in place, since it is intact for the right reader. Everything
// is logged through engine::Log with the file and the reason; nothing throws.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

#include "StorageBackend.h"  // Database natively, WebStorage in the browser (chosen by the build)
#include "engine/storage/SaveAdapter.h"
#include "engine/storage/SaveBlob.h"

namespace engine {

class SaveStore {
public:
    static constexpr const char* kFileName = "save.db";

    // The store of <folder>/save.db. An existing file is checked now; a missing one is
    // created by the first save, so reads alone write nothing.
    explicit SaveStore(const std::string& folder);

    // The game's store, on Paths::DataFolder(), opened on first use. ResetDefault closes
    // it; the next Default() opens it again without adapters (register them again).
    static SaveStore& Default();
    static void ResetDefault();

    // Registers the adapter of T under typeName, the name stored beside its records.
    // False (logged) when the name or the type is already taken by another registration.
    template <class T>
    bool RegisterAdapter(std::string typeName, std::unique_ptr<SaveAdapter<T>> adapter) {
        return Register(typeid(T), std::move(typeName), std::move(adapter));
    }

    bool Exists(std::string_view key);

    // Replaces the value under key; false (logged) if T has no adapter or the save failed.
    template <class T>
    bool Save(std::string_view key, const T& value) {
        const Registration* reg = Find(typeid(T), key);
        if (!reg) return false;
        BlobWriter writer;
        static_cast<const SaveAdapter<T>&>(*reg->adapter).Write(value, writer);
        return Store(key, reg->name, writer.Finish());
    }

    // The value under key, or nothing when it is absent, of another type or unreadable.
    template <class T>
    std::optional<T> Load(std::string_view key) {
        const Registration* reg = Find(typeid(T), key);
        if (!reg) return std::nullopt;
        auto stored = Fetch(key);
        if (!stored || !TypeMatches(key, *stored, reg->name)) return std::nullopt;
        BlobReader reader(stored->data);
        T value = static_cast<const SaveAdapter<T>&>(*reg->adapter).Read(reader);
        if (auto problem = reader.Problem()) {
            SetValueAside(key, *problem);
            return std::nullopt;
        }
        return value;
    }

    bool SaveBool(std::string_view key, bool value) { return Save(key, value); }
    std::optional<bool> LoadBool(std::string_view key) { return Load<bool>(key); }
    bool SaveInt32(std::string_view key, int32_t value) { return Save(key, value); }
    std::optional<int32_t> LoadInt32(std::string_view key) { return Load<int32_t>(key); }

    // Removes every stored value (and the set-aside records); the file stays.
    bool DeleteAll();

    const std::string& Path() const { return db_.Path(); }

private:
    struct Registration {
        std::string name;
        std::unique_ptr<SaveAdapterBase> adapter;
    };
    struct StoredValue {
        std::string type;
        SaveBlob data;
    };

    bool Register(std::type_index type, std::string name, std::unique_ptr<SaveAdapterBase> adapter);
    const Registration* Find(std::type_index type, std::string_view key) const;
    // Put, logging a failure.
    bool Store(std::string_view key, const std::string& typeName, const SaveBlob& blob);
    std::optional<StoredValue> Fetch(std::string_view key);
    bool TypeMatches(std::string_view key, const StoredValue& stored, const std::string& wanted) const;
    // PutAside, logging where the unreadable value went.
    void SetValueAside(std::string_view key, std::string_view reason);
    // The backend's own writes (SaveStore.cpp natively, web/SaveStoreWeb.cpp in the
    // browser): Put replaces the record under key; PutAside moves it out of the store's
    // way and says where to (for the log line), or nullptr when it was left in place.
    bool Put(std::string_view key, const std::string& typeName, const SaveBlob& blob);
    const char* PutAside(std::string_view key, std::string_view reason);

    StorageBackend db_;
    std::map<std::type_index, Registration> adapters_;
};

}  // namespace engine
