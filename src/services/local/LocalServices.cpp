#include "services/local/LocalServices.h"

#include "engine/platform/Resources.h"
#include "services/Services.h"
#include "services/local/LocalAnalytics.h"

namespace lamplight {

std::shared_ptr<LocalAdSdk> InstallLocalServices(const LocalServiceSettings& settings) {
    std::string path = settings.eventLogPath;
    if (path.empty()) path = engine::Paths::DataFolder() + "/events.jsonl";
    auto log = std::make_shared<EventLog>(path);
    Services::InstallSocial(std::make_shared<LocalSocialSdk>(log));
    Services::InstallAttribution(std::make_shared<LocalAttributionSdk>(log));
    Services::InstallEngineAnalytics(std::make_shared<LocalEngineAnalytics>(log));
    // The caller gets the very object installed, so its Configure calls act on the adverts in use.
    auto ads = std::make_shared<LocalAdSdk>(settings.ads);
    Services::InstallAds(ads);
    return ads;
}

}  // namespace lamplight
