#pragma once
// Installs the local stand-ins for every outside service: the analytics services write
// to the local event log, the ad SDK serves house adverts (drawn by HouseAds).
#include <memory>
#include <string>

#include "services/local/LocalAdSdk.h"

namespace lamplight {

struct LocalServiceSettings {
    std::string eventLogPath;  // empty: events.jsonl in the data folder
    HouseAdSettings ads;
};

// Returns the ad stand-in so that the runner can change its settings later.
std::shared_ptr<LocalAdSdk> InstallLocalServices(const LocalServiceSettings& settings = {});

}  // namespace lamplight
