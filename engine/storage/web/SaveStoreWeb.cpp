// The save store's storage operations in the browser: each value is one localStorage
// entry "<type>:<record in hex>" (the record as SaveBlob writes it, checksum included).
#include "engine/core/Log.h"
#include "engine/storage/SaveStore.h"

namespace engine {
namespace {
// Appended rather than concatenated: GCC 12 warns falsely (-Wrestrict) about "\"" + text.
std::string Quoted(std::string_view key) {
    std::string text;
    text.reserve(key.size() + 2);
    text.append(1, '"').append(key).append(1, '"');
    return text;
}
}  // namespace

bool SaveStore::Exists(std::string_view key) { return db_.Get(key).has_value(); }

bool SaveStore::Store(std::string_view key, const std::string& typeName, const SaveBlob& blob) {
    bool saved = db_.Set(key, EncodeWebValue(typeName, blob));
    if (!saved) Log::Error("save store " + Path() + ": could not save " + Quoted(key));
    return saved;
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

void SaveStore::SetValueAside(std::string_view key, std::string_view reason) {
    bool kept = db_.SetAside(key, reason);
    Log::Warning("save store " + Path() + ": " + Quoted(key) + " cannot be read (" + std::string(reason) + "); " +
                 (kept ? "set aside" : "left in place") + "; treated as absent");
}

bool SaveStore::DeleteAll() { return db_.RemoveAll(); }

}  // namespace engine
