/*
 * Saves the player record as two bare values, written without names or a version, so Write and
 * Read must change together and keep the same order and types.
 */
#include "level/PlayerData.h"

#include <memory>

#include "engine/storage/SaveStore.h"

namespace lamplight {

void PlayerDataSerializer::Write(const PlayerData& obj, engine::SaveWriter& writer) const {
    writer.WriteBool(obj.showAds);
    writer.WriteInt32(obj.lastLevel);
}

void PlayerDataSerializer::Read(engine::SaveReader& reader, PlayerData& c) const {
    c.showAds = reader.ReadBool();
    c.lastLevel = reader.ReadInt32();
}

void RegisterSaveTypes(engine::SaveStore& store) {
    store.RegisterAdapter<PlayerData>("PlayerData", std::make_unique<PlayerDataSerializer>());
}

}  // namespace lamplight
