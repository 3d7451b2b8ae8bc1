#include "engine/storage/WebStorage.h"

#include <ctime>

#include "engine/core/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <cstdlib>

// The page's localStorage; every call is guarded because a browser may refuse it.
// ll_storage_get returns a malloc'd copy (the caller frees it) or 0 when absent; when the
// read throws it sets *failed and returns the error's text instead.
// The formatter would split JavaScript's === and !==, so it keeps off these blocks.
// clang-format off
EM_JS(char*, ll_storage_get, (const char* key, int* failed), {
    var copy = function(v) {
        var n = lengthBytesUTF8(v) + 1;
        var p = _malloc(n);
        stringToUTF8(v, p, n);
        return p;
    };
    try {
        var v = window.localStorage.getItem(UTF8ToString(key));
        if (v === null) return 0;
        return copy(v);
    } catch (e) {
        HEAP32[failed >> 2] = 1;
        return copy(String(e));
    }
});
EM_JS(int, ll_storage_set, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) { return 0; }
});
EM_JS(int, ll_storage_remove_prefix, (const char* prefix, int exact), {
    try {
        var p = UTF8ToString(prefix), s = window.localStorage, doomed = [];
        if (exact) {
            s.removeItem(p);
            return 1;
        }
        for (var i = 0; i < s.length; ++i) {
            var k = s.key(i);
            if (k !== null && k.startsWith(p)) doomed.push(k);
        }
        doomed.forEach(function(k) { s.removeItem(k); });
        return 1;
    } catch (e) { return 0; }
});
// clang-format on
#else
#include <map>
#endif

namespace engine {
namespace {

#ifndef __EMSCRIPTEN__
// Outside a browser a process-wide map stands in for localStorage (tests of this layer).
std::map<std::string, std::string>& LocalArea() {
    static std::map<std::string, std::string> area;
    return area;
}
#endif

std::optional<std::string> RawGet(const std::string& key) {
#ifdef __EMSCRIPTEN__
    int failed = 0;
    char* v = ll_storage_get(key.c_str(), &failed);
    if (failed) {
        std::string why = v ? v : "";
        std::free(v);
        Log::Warning("browser storage: cannot read \"" + key + "\" (" + why + "); treated as absent");
        return std::nullopt;
    }
    if (!v) return std::nullopt;
    std::string text(v);
    std::free(v);
    return text;
#else
    auto it = LocalArea().find(key);
    if (it == LocalArea().end()) return std::nullopt;
    return it->second;
#endif
}

bool RawSet(const std::string& key, const std::string& value) {
#ifdef __EMSCRIPTEN__
    return ll_storage_set(key.c_str(), value.c_str()) != 0;
#else
    LocalArea()[key] = value;
    return true;
#endif
}

bool RawRemove(const std::string& keyOrPrefix, bool exact) {
#ifdef __EMSCRIPTEN__
    return ll_storage_remove_prefix(keyOrPrefix.c_str(), exact ? 1 : 0) != 0;
#else
    auto& area = LocalArea();
    if (exact) {
        area.erase(keyOrPrefix);
        return true;
    }
    for (auto it = area.lower_bound(keyOrPrefix); it != area.end() && it->first.rfind(keyOrPrefix, 0) == 0;)
        it = area.erase(it);
    return true;
#endif
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

WebStorage::WebStorage(std::string path, const DatabaseSchema& schema) : path_(std::move(path)), label_(schema.label) {}

std::string WebStorage::EntryKey(std::string_view key) const { return path_ + ":" + std::string(key); }

std::optional<std::string> WebStorage::Get(std::string_view key) const { return RawGet(EntryKey(key)); }

bool WebStorage::Set(std::string_view key, std::string_view value) {
    if (RawSet(EntryKey(key), std::string(value))) return true;
    Log::Error(label_ + " " + path_ + ": the browser refused to store \"" + std::string(key) +
               "\" (storage full or switched off)");
    return false;
}

void WebStorage::Remove(std::string_view key) { RawRemove(EntryKey(key), true); }

bool WebStorage::SetAside(std::string_view key, std::string_view reason) {
    auto value = Get(key);
    if (!value) return false;
    // One set-aside entry per key and moment: "<path>.damaged:<key>:<unix time>".
    std::string aside = path_ + ".damaged:" + std::string(key) + ":" + std::to_string(long(std::time(nullptr)));
    if (!RawSet(aside, std::string(reason) + "\n" + *value)) return false;
    Remove(key);
    return true;
}

bool WebStorage::RemoveAll() { return RawRemove(path_ + ":", false) && RawRemove(path_ + ".damaged:", false); }

std::string EncodeWebValue(std::string_view typeName, const std::vector<uint8_t>& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string text(typeName);
    text.reserve(text.size() + 1 + bytes.size() * 2);
    text += ':';
    for (uint8_t b : bytes) text += kHex[b >> 4], text += kHex[b & 15];
    return text;
}

std::optional<WebValue> DecodeWebValue(std::string_view text, std::string* reason) {
    size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) {
        *reason = "no type name";
        return std::nullopt;
    }
    std::string_view hex = text.substr(colon + 1);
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
