#pragma once
// The player's own levels from the editor, kept as level codes under their own key.
#include <string>
#include <vector>

#include "engine/storage/SaveAdapter.h"

namespace engine {
class SaveStore;
}

namespace lamplight {

// The save-store key of the player's own levels.
inline constexpr const char* kSavedLevelsKey = "SavedLevels";

struct SavedLevels {
    static constexpr int kMaxLevels = 200;     // the record refuses more
    static constexpr int kMaxCodeLength = 96;  // a code is at most 60 characters
    std::vector<std::string> codes;            // oldest first
    bool operator==(const SavedLevels&) const = default;
};

// Stores the number of codes, then per code its length and its characters four to an int32.
// Counts and lengths are bounded as read, so a damaged record never reads long.
class SavedLevelsSerializer final : public engine::RecordAdapter<SavedLevels> {
public:
    using RecordAdapter::Read;
    void Write(const SavedLevels& obj, engine::SaveWriter& writer) const override;
    void Read(engine::SaveReader& reader, SavedLevels& c) const override;
};

void RegisterSavedLevelsType(engine::SaveStore& store);

}  // namespace lamplight
