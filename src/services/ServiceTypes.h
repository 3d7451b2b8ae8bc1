#pragma once
namespace lamplight {
// Registers AdManager, AnalyticsManager and HouseAds with the component registry (once).
void RegisterServiceTypes();
}  // namespace lamplight
