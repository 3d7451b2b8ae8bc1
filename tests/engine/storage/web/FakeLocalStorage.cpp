// A map standing in for the page's localStorage, so the browser backend's logic runs in
// native tests.
#include <map>

#include "FakeLocalStorage.h"
#include "engine/storage/WebStorage.h"

namespace web_test {
std::map<std::string, std::string>& LocalStorage() {
    // Built on first use and shared by reference, so entries outlive a single test until someone
    // clears them.
    static std::map<std::string, std::string> area;
    return area;
}
bool& LocalStorageRefuses() {
    static bool refuses = false;
    return refuses;
}
}  // namespace web_test

namespace engine::local_storage {

std::optional<std::string> Get(const std::string& key) {
    auto& area = web_test::LocalStorage();
    auto it = area.find(key);
    if (it == area.end()) return std::nullopt;
    return it->second;
}

bool Set(const std::string& key, const std::string& value) {
    // Checked before the map is touched, so a refused write leaves the old value readable.
    if (web_test::LocalStorageRefuses()) return false;
    web_test::LocalStorage()[key] = value;
    return true;
}

// Removal ignores the refusal flag and also succeeds when nothing matches.
bool Remove(const std::string& keyOrPrefix, bool exact) {
    auto& area = web_test::LocalStorage();
    if (exact) {
        area.erase(keyOrPrefix);
        return true;
    }
    // The map is sorted, so keys sharing a prefix lie side by side from lower_bound on, and the
    // loop ends at the first key without it.
    for (auto it = area.lower_bound(keyOrPrefix); it != area.end() && it->first.rfind(keyOrPrefix, 0) == 0;)
        it = area.erase(it);
    return true;
}

}  // namespace engine::local_storage
