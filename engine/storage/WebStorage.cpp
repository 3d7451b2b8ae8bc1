/*
 * Maps one store's keys onto prefixed localStorage entries and converts records to and from text.
 * Reads and writes go through EntryKey, which puts the store's path before the key; SetAside moves
 * a value under a second prefix, which RemoveAll clears as well. EncodeWebValue and DecodeWebValue
 * are independent of the class and undo each other.
 */
#include "engine/storage/WebStorage.h"

#include <ctime>

#include "engine/core/Log.h"

namespace engine {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

WebStorage::WebStorage(std::string path, const DatabaseSchema& schema) : path_(std::move(path)), label_(schema.label) {}

std::string WebStorage::EntryKey(std::string_view key) const { return path_ + ":" + std::string(key); }

std::optional<std::string> WebStorage::Get(std::string_view key) const { return local_storage::Get(EntryKey(key)); }

bool WebStorage::Set(std::string_view key, std::string_view value) {
    if (local_storage::Set(EntryKey(key), std::string(value))) return true;
    Log::Error(label_ + " " + path_ + ": the browser refused to store \"" + std::string(key) +
               "\" (storage full or switched off)");
    return false;
}

void WebStorage::Remove(std::string_view key) { local_storage::Remove(EntryKey(key), true); }

bool WebStorage::SetAside(std::string_view key, std::string_view reason) {
    auto value = Get(key);
    if (!value) return false;
    // One set-aside entry per key and moment: "<path>.damaged:<key>:<unix time>".
    std::string aside = path_ + ".damaged:" + std::string(key) + ":" + std::to_string(long(std::time(nullptr)));
    // The copy is written before the original is removed, so a refused write leaves the value
    // where it was. The reason goes on the first line, the untouched text after it.
    if (!local_storage::Set(aside, std::string(reason) + "\n" + *value)) return false;
    Remove(key);
    return true;
}

bool WebStorage::RemoveAll() {
    // Two prefixes are needed: "save.db:" does not match "save.db.damaged:", since a dot follows
    // the path there.
    return local_storage::Remove(path_ + ":", false) && local_storage::Remove(path_ + ".damaged:", false);
}

std::string EncodeWebValue(std::string_view typeName, const std::vector<uint8_t>& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string text(typeName);
    text.reserve(text.size() + 1 + bytes.size() * 2);
    text += ':';
    for (uint8_t b : bytes) text += kHex[b >> 4], text += kHex[b & 15];
    return text;
}

std::optional<WebValue> DecodeWebValue(std::string_view text, std::string* reason) {
    // Hex digits contain no colon, so the last one is the separator even if the type name has
    // colons: "a:b:01ff" gives type "a:b" and bytes 01 ff.
    size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) {
        *reason = "no type name";
        return std::nullopt;
    }
    std::string_view hex = text.substr(colon + 1);
    // Empty hex passes: "bool:" decodes to no bytes, and BlobReader then rejects the record as too
    // short.
    if (hex.size() % 2 != 0) {
        *reason = "odd number of hex digits";
        return std::nullopt;
    }
    WebValue value{std::string(text.substr(0, colon)), {}};
    value.bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) {
            *reason = "not hex digits";
            return std::nullopt;
        }
        value.bytes.push_back(uint8_t(hi * 16 + lo));
    }
    return value;
}

}  // namespace engine
