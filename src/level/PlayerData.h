#pragma once
// The saved player record and its save-store adapter.
#include <cstdint>

#include "engine/storage/SaveAdapter.h"

namespace engine {
class SaveStore;
}

namespace lamplight {

struct PlayerData {
    bool showAds = true;    // cleared for good by RemoveAds
    int32_t lastLevel = 1;  // the level the next start resumes at
    bool operator==(const PlayerData&) const = default;
};

// Stores a record as showAds (bool), then lastLevel (int32), and reads them back in that order.
class PlayerDataSerializer final : public engine::RecordAdapter<PlayerData> {
public:
    using RecordAdapter::Read;
    void Write(const PlayerData& obj, engine::SaveWriter& writer) const override;
    void Read(engine::SaveReader& reader, PlayerData& c) const override;
};

// Registers the game's saved types with the store; the app calls it during start-up,
// before the game manager's start-up loads the saved values.
void RegisterSaveTypes(engine::SaveStore& store);

}  // namespace lamplight
