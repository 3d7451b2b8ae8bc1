// The page's localStorage under the web backend's stores. Every call is guarded because a
// browser may refuse it.
#include <emscripten.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/storage/WebStorage.h"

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

namespace engine::local_storage {

std::optional<std::string> Get(const std::string& key) {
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
}

bool Set(const std::string& key, const std::string& value) { return ll_storage_set(key.c_str(), value.c_str()) != 0; }

bool Remove(const std::string& keyOrPrefix, bool exact) {
    return ll_storage_remove_prefix(keyOrPrefix.c_str(), exact ? 1 : 0) != 0;
}

}  // namespace engine::local_storage
