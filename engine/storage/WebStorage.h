#pragma once
// The browser's local storage as the backing of one store (save store, preferences): the
// store's entries live under "<path>:" and values set aside under "<path>.damaged:", so
// stores never see each other's keys. Values are text. Nothing throws; a browser that
// refuses its storage (private mode, full quota, storage switched off) is logged with the
// store's path and reads as empty.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/Database.h"

namespace engine {

class WebStorage {
public:
    // Takes the label from the schema so log lines name the store as the native one does.
    WebStorage(std::string path, const DatabaseSchema& schema);

    const std::string& Path() const { return path_; }
    const std::string& Label() const { return label_; }

    std::optional<std::string> Get(std::string_view key) const;
    // False (logged) when the browser refuses the write.
    bool Set(std::string_view key, std::string_view value);
    void Remove(std::string_view key);
    // Moves the value of key to the set-aside area with the reason; false if it could not.
    bool SetAside(std::string_view key, std::string_view reason);
    // Removes every entry of this store and its set-aside values.
    bool RemoveAll();

private:
    std::string EntryKey(std::string_view key) const;

    std::string path_;
    std::string label_;
};

// Text form of a stored record: its type name, a colon, the record's bytes in hex.
std::string EncodeWebValue(std::string_view typeName, const std::vector<uint8_t>& bytes);
// The type and bytes, or nothing (with *reason) when the text is not in that form.
struct WebValue {
    std::string type;
    std::vector<uint8_t> bytes;
};
std::optional<WebValue> DecodeWebValue(std::string_view text, std::string* reason);

// The page's localStorage itself (web/WebStorageBrowser.cpp in the browser; a map in the
// native tests of this layer). Remove takes one key (exact) or every key with the prefix.
namespace local_storage {
std::optional<std::string> Get(const std::string& key);
bool Set(const std::string& key, const std::string& value);
bool Remove(const std::string& keyOrPrefix, bool exact);
}  // namespace local_storage

}  // namespace engine
