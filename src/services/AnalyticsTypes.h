#pragma once
// Parameter maps handed to the analytics services.
#include <map>
#include <string>

namespace lamplight {

using AnalyticsObjectMap = std::map<std::string, float>;        // "map of text to object"
using AnalyticsStringMap = std::map<std::string, std::string>;  // "map of text to text"

}  // namespace lamplight
