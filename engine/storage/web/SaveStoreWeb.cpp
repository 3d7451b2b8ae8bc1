// The save store's storage operations in the browser: each value is one localStorage
// entry "<type>:<record in hex>" (the record as SaveBlob writes it, checksum included).
#include "engine/storage/SaveStore.h"

namespace engine {

bool SaveStore::Exists(std::string_view key) { return db_.Get(key).has_value(); }

bool SaveStore::Put(std::string_view key, const std::string& typeName, const SaveBlob& blob) {
    return db_.Set(key, EncodeWebValue(typeName, blob));
}

std::optional<SaveStore::StoredValue> SaveStore::Fetch(std::string_view key) {
    auto text = db_.Get(key);
    if (!text) return std::nullopt;
    std::string reason;
    auto value = DecodeWebValue(*text, &reason);
    if (!value) {
        SetValueAside(key, reason);
        return std::nullopt;
    }
    return StoredValue{std::move(value->type), std::move(value->bytes)};
}

const char* SaveStore::PutAside(std::string_view key, std::string_view reason) {
    return db_.SetAside(key, reason) ? "set aside" : nullptr;
}

bool SaveStore::DeleteAll() { return db_.RemoveAll(); }

}  // namespace engine
