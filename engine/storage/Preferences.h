#pragma once
// Integer preferences kept between runs, under text keys, in <folder>/prefs.db: a file
// of its own, so deleting or damaging one of preferences and save store leaves the
// other whole. Same durability and damage handling as the save store.
#include <cstdint>
#include <string>
#include <string_view>

#include "StorageBackend.h"  // Database natively, WebStorage in the browser (chosen by the build)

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
    StorageBackend db_;
};

}  // namespace engine
