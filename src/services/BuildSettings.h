#pragma once
// Settings of the build that the services need, passed in as compile definitions
// (see the cache variables in CMakeLists.txt). Checked here so a bad value fails the build.
#include <string_view>

namespace lamplight::build {

inline constexpr std::string_view kAdAppKey = LAMPLIGHT_AD_APP_KEY;
inline constexpr std::string_view kAttributionDevKey = LAMPLIGHT_ATTRIBUTION_DEV_KEY;
inline constexpr std::string_view kAttributionCallbackObject = LAMPLIGHT_ATTRIBUTION_CALLBACK_OBJECT;
inline constexpr std::string_view kAppId = LAMPLIGHT_APP_ID;

constexpr bool IsAdAppKey(std::string_view key) {
    if (key.size() != 8) return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

constexpr bool IsAttributionDevKey(std::string_view key) {
    if (key.size() != 22) return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    return true;
}

static_assert(IsAdAppKey(kAdAppKey), "LAMPLIGHT_AD_APP_KEY must be 8 hexadecimal characters");
static_assert(IsAttributionDevKey(kAttributionDevKey), "LAMPLIGHT_ATTRIBUTION_DEV_KEY must be 22 letters and digits");
static_assert(!kAttributionCallbackObject.empty(), "LAMPLIGHT_ATTRIBUTION_CALLBACK_OBJECT must name a scene object");

}  // namespace lamplight::build
