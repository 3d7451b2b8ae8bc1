#pragma once
// What the save store and the preferences share on every backend: the game's instance of
// each, opened on first use, and how their log lines name a key. Storage sources only.
#include <memory>
#include <string>
#include <string_view>

#include "engine/platform/Resources.h"

namespace engine::storage {

// The key in double quotes. Appended rather than concatenated: GCC 12 warns falsely
// (-Wrestrict) about "\"" + text.
inline std::string Quoted(std::string_view key) {
    std::string text;
    text.reserve(key.size() + 2);
    text.append(1, '"').append(key).append(1, '"');
    return text;
}

// The game's Store, on Paths::DataFolder(), opened by the first Get after start or Reset.
template <class Store>
class DefaultStore {
public:
    static Store& Get() {
        auto& store = Slot();
        if (!store) store = std::make_unique<Store>(Paths::DataFolder());
        return *store;
    }
    static void Reset() { Slot().reset(); }

private:
    static std::unique_ptr<Store>& Slot() {
        static std::unique_ptr<Store> store;
        return store;
    }
};

}  // namespace engine::storage
