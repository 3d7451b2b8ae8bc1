#pragma once
// Integer preferences kept between runs, under text keys, in <folder>/prefs.db: a file
// of its own, so deleting or damaging one of preferences and save store leaves the
// other whole. Same durability and damage handling as the save store.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/storage/Database.h"
#ifdef __EMSCRIPTEN__
#include "engine/storage/WebStorage.h"
#endif

namespace engine {

class Preferences {
public:
    static constexpr const char* kFileName = "prefs.db";

    explicit Preferences(const std::string& folder);

    // The game's preferences, on Paths::DataFolder(), opened on first use.
    static Preferences& Default();
    static void ResetDefault();

    // The value under key, or defaultValue when it is absent or unreadable.
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0);
    bool SetInt(std::string_view key, int32_t value);
    bool HasKey(std::string_view key);
    bool DeleteAll();

    const std::string& Path() const { return db_.Path(); }

private:
#ifdef __EMSCRIPTEN__
    WebStorage db_;  // the browser keeps the values (see WebStorage.h)
#else
    Database db_;
#endif
};

}  // namespace engine
