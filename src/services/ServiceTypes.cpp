/*
 * Ties each service component's text name to its C++ type in the engine's registry; PlayerSettings
 * is registered here along with the other three.
 */
#include "services/ServiceTypes.h"

#include "services/AdManager.h"
#include "services/AnalyticsManager.h"
#include "services/PlayerSettings.h"
#include "services/local/HouseAds.h"

namespace lamplight {

void RegisterServiceTypes() {
    auto& r = engine::Registry::Get();
    r.Register<AdManager>("AdManager");
    r.Register<AnalyticsManager>("AnalyticsManager");
    r.Register<HouseAds>("HouseAds");
    r.Register<PlayerSettings>("PlayerSettings");
}

}  // namespace lamplight
