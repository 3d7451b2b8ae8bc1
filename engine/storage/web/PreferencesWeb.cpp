// The preferences' storage operations in the browser: each value is one localStorage
// entry holding the integer in decimal.
#include <cerrno>
#include <cstdlib>
#include <limits>

#include "engine/core/Log.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/StoreCommon.h"

namespace engine {
namespace {
// The whole text as a 32-bit integer, or nothing.
std::optional<int32_t> ParseInt32(const std::string& text) {
    if (text.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < std::numeric_limits<int32_t>::min() ||
        v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int32_t(v);
}
}  // namespace

int32_t Preferences::GetInt(std::string_view key, int32_t defaultValue) {
    auto text = db_.Get(key);
    if (!text) return defaultValue;
    if (auto v = ParseInt32(*text)) return *v;
    bool kept = db_.SetAside(key, "not a 32-bit integer");
    Log::Warning("preferences " + Path() + ": " + storage::Quoted(key) + " does not hold a 32-bit integer; " +
                 (kept ? "set aside; " : "") + "using the default");
    return defaultValue;
}

bool Preferences::SetInt(std::string_view key, int32_t value) {
    bool saved = db_.Set(key, std::to_string(value));
    if (!saved) Log::Error("preferences " + Path() + ": could not save " + storage::Quoted(key));
    return saved;
}

bool Preferences::HasKey(std::string_view key) { return db_.Get(key).has_value(); }

bool Preferences::DeleteAll() { return db_.RemoveAll(); }

}  // namespace engine
