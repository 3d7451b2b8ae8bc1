#include "level/LoadSaveManager.h"

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "rules/EscapeText.h"
#include "rules/Nrbf.h"

namespace lamplight {
namespace {

std::string LevelFileBase(int32_t levelNum) {
    return engine::Paths::DataFolder() + "/Resources/Levels/Level" + std::to_string(levelNum);
}

enum class Read { Ok, NoResource, NotALevel, Malformed };

// Why a level resource gave no level, with the file it was read from (or looked for).
std::string WhyNoLevel(const std::string& name, Read r, const std::string& detail) {
    const auto path = engine::Resources::PathOf(name);
    if (r == Read::NoResource) {
        const auto base = engine::Resources::LookupBase(name);
        return (base ? *base + ".bytes" : name) + " is missing";
    }
    const std::string file = path ? *path : name;
    if (r == Read::NotALevel) return file + " is not a level (its root object is a " + detail + ")";
    return file + " is damaged (" + detail + ")";
}

// Steps shared by both reads: resource lookup and its log lines, then the decode.
// fileTest, when set, is the level file whose presence is reported (diagnostic only).
// *detail gets the decoder's reason when the bytes give no level.
Read ReadResource(const std::string& name, const std::string* fileTest, std::optional<LevelData>& out,
                  std::string* detail = nullptr) {
    std::optional<engine::Bytes> bytes = engine::Resources::Load(name);
    engine::Log::Info(bytes ? "Text Asset found... so file is in resources"
                            : "Text asset is not found... no file found");
    engine::Log::Info("Looking for the file....");
    if (fileTest && engine::FileExists(*fileTest)) engine::Log::Info("The file is there... but can i deserialize it ?");
    if (!bytes) return Read::NoResource;
    engine::Log::Info("Deserialized it !");
    NrbfReadResult r = ReadLevelNrbf(*bytes);
    if (detail) *detail = r.message;
    if (r.outcome == NrbfOutcome::Malformed) return Read::Malformed;
    engine::Log::Info("Deserializing Level");
    if (r.outcome == NrbfOutcome::NotALevel) return Read::NotALevel;
    out = std::move(r.level);
    return Read::Ok;
}

}  // namespace

FileEntry FileEntry::FromPath(const std::string& path) {
    std::filesystem::path p(path);
    return FileEntry{p.filename().string(), p.parent_path().string()};
}

std::optional<LevelData> LoadSaveManager::LoadLevel(int32_t levelNum) {
    const std::string n = std::to_string(levelNum);
    const std::string file = LevelFileBase(levelNum) + ".bytes";
    std::optional<LevelData> level;
    std::string detail;
    const std::string name = "Levels/Level" + n;
    Read r = ReadResource(name, &file, level, &detail);
    if (r == Read::NoResource || r == Read::Malformed)
        engine::Log::Warning("No Level Found : " + LevelFileBase(levelNum));
    // The line above names the data folder's copy; this one says what was read and why
    // it gave no level.
    if (r != Read::Ok) engine::Log::Info("Level " + n + ": " + EscapeText(WhyNoLevel(name, r, detail)));
    return level;
}

std::optional<LevelData> LoadSaveManager::LoadLevel(const FileEntry& level) {
    const std::string stem = std::filesystem::path(level.name).stem().string();
    std::optional<LevelData> out;
    ReadResource("Levels/" + stem, nullptr, out);
    return out;
}

std::optional<std::string> LoadSaveManager::SaveLevel(const LevelData& levelData) {
    const std::string path = LevelFileBase(levelData.levelNum) + ".bytes";
    if (auto err = engine::WriteFile(path, WriteLevelNrbf(levelData))) return "SaveLevel: " + *err;
    return std::nullopt;
}

}  // namespace lamplight
