#pragma once
// Stand-ins for the three analytics services: each writes what it receives to the
// local event log as one line {"service", "event", "value", "parameters"}; "value" and
// "parameters" are left out when the call carried none.
#include <memory>

#include "services/AttributionSdk.h"
#include "services/EngineAnalytics.h"
#include "services/SocialSdk.h"
#include "services/local/EventLog.h"

namespace lamplight {

class LocalSocialSdk final : public SocialSdk {
public:
    explicit LocalSocialSdk(std::shared_ptr<EventLog> log) : log_(std::move(log)) {}
    bool IsInitialized() override { return initialized_; }
    // Initialises at once and calls the completion callback before returning.
    void Init(InitCompleteCallback onInitComplete, HideCallback onHideApp) override;
    void ActivateApp() override { activated_ = true; }
    void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                     const std::optional<AnalyticsObjectMap>& parameters) override;
    bool activated() const { return activated_; }
    // Plays the SDK hiding (false) or showing (true) the game.
    void SetGameShown(bool isGameShown);

private:
    std::shared_ptr<EventLog> log_;
    HideCallback onHideApp_;
    bool initialized_ = false;
    bool activated_ = false;
};

class LocalAttributionSdk final : public AttributionSdk {
public:
    explicit LocalAttributionSdk(std::shared_ptr<EventLog> log) : log_(std::move(log)) {}
    void SetDevKey(const std::string& devKey) override { devKey_ = devKey; }
    void SetAppId(const std::string& appId) override { appId_ = appId; }
    void Init(const std::string& devKey, const std::string& callbackObjectName) override;
    void TrackAppLaunch() override { launched_ = true; }
    void TrackRichEvent(const std::string& name, const AnalyticsStringMap& values) override;
    const std::string& appId() const { return appId_; }
    bool launched() const { return launched_; }

private:
    std::shared_ptr<EventLog> log_;
    std::string devKey_, appId_, callbackObject_;
    bool launched_ = false;
};

class LocalEngineAnalytics final : public EngineAnalytics {
public:
    explicit LocalEngineAnalytics(std::shared_ptr<EventLog> log) : log_(std::move(log)) {}
    // Ok once the line is written; NotInitialized when the log cannot be written.
    AnalyticsResult CustomEvent(const std::string& name, const std::optional<AnalyticsObjectMap>& parameters) override;

private:
    std::shared_ptr<EventLog> log_;
};

}  // namespace lamplight
