/*
 * Packs the list of level codes into int32 values and rebuilds it from them. Both directions step
 * through a code four characters at a time and must agree on the byte order within a word.
 */
#include "game/SavedLevels.h"

#include <algorithm>
#include <memory>

#include "engine/storage/SaveStore.h"

namespace lamplight {

void SavedLevelsSerializer::Write(const SavedLevels& obj, engine::SaveWriter& writer) const {
    // Codes past the limit are dropped from the end, which keeps the oldest ones.
    const size_t count = std::min(obj.codes.size(), size_t(SavedLevels::kMaxLevels));
    writer.WriteInt32(int32_t(count));
    for (size_t i = 0; i < count; ++i) {
        const std::string& code = obj.codes[i];
        const size_t length = std::min(code.size(), size_t(SavedLevels::kMaxCodeLength));
        writer.WriteInt32(int32_t(length));
        for (size_t at = 0; at < length; at += 4) {
            uint32_t word = 0;
            // The first character goes into the lowest byte: "ABCDE" becomes 0x44434241 and
            // 0x00000045. The uint8_t cast stops a negative char from setting the higher bytes
            // through sign extension.
            for (size_t k = 0; k < 4 && at + k < length; ++k) word |= uint32_t(uint8_t(code[at + k])) << (8 * k);
            writer.WriteInt32(int32_t(word));
        }
    }
}

void SavedLevelsSerializer::Read(engine::SaveReader& reader, SavedLevels& c) const {
    // A damaged count or length runs out of values (or leaves some over), which the store
    // notices and sets the record aside.
    const int count = engine::ReadCount(reader, SavedLevels::kMaxLevels);
    c.codes.clear();
    for (int i = 0; i < count; ++i) {
        const int length = engine::ReadCount(reader, SavedLevels::kMaxCodeLength);
        std::string code;
        for (int at = 0; at < length; at += 4) {
            const uint32_t word = uint32_t(reader.ReadInt32());
            // Stopping at length keeps the zero padding of the last word out of the code.
            for (int k = 0; k < 4 && at + k < length; ++k) code += char((word >> (8 * k)) & 0xff);
        }
        c.codes.push_back(std::move(code));
    }
}

void RegisterSavedLevelsType(engine::SaveStore& store) {
    store.RegisterAdapter<SavedLevels>("SavedLevels", std::make_unique<SavedLevelsSerializer>());
}

}  // namespace lamplight
