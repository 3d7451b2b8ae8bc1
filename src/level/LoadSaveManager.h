#pragma once
// The level store: reads a level by number from the app's resources, and writes level files
// into the data folder for the authoring tools.
#include <cstdint>
#include <optional>
#include <string>

#include "rules/LevelData.h"

namespace lamplight {

// A file's name ("Level12.bytes") and the folder it lives in.
struct FileEntry {
    std::string name;
    std::string location;
    static FileEntry FromPath(const std::string& path);
};

class LoadSaveManager {
public:
    // The level resource "Levels/Level" + n; nothing (plus the "No Level Found : " warning) when
    // it is missing or does not decode, nothing without the warning when its root is another class.
    static std::optional<LevelData> LoadLevel(int32_t levelNum);
    // The resource "Levels/" + the file's name without extension; nothing, without a warning,
    // on any failure.
    static std::optional<LevelData> LoadLevel(const FileEntry& level);
    // Writes data folder + "/Resources/Levels/Level" + levelNum + ".bytes", replacing an existing
    // file. Returns the error text when the file cannot be written (a missing or unwritable
    // folder); the folder is not created here.
    static std::optional<std::string> SaveLevel(const LevelData& levelData);
};

}  // namespace lamplight
