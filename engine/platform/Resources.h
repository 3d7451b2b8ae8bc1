#pragma once
// Read-only app resources, looked up by name without extension ("Levels/Level12"
// gives the bytes of Levels/Level12.bytes under the resource folder).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

using Bytes = std::vector<uint8_t>;

class Resources {
public:
    // The folder that holds the packed resources (Levels/, Scenes/, ...).
    static void SetRoot(std::string dir);
    static const std::string& Root();
    // Serves names under prefix ("Levels/") from dir instead of the root.
    static void SetOverride(std::string prefix, std::string dir);
    static void ClearOverrides();
    // Makes the resources named under prefix ("Levels/") with provider instead of reading
    // them from files: Load and LoadText take its answer (nothing: no such resource). The
    // provider may read the files behind other names itself (PathOf, LookupBase).
    using Provider = std::function<std::optional<Bytes>(std::string_view name)>;
    static void SetProvider(std::string prefix, Provider provider);
    static void ClearProviders();

    // The bytes of the resource, or nothing when it does not exist or the name is not a
    // plain relative name (no "..", no absolute path, no backslash).
    static std::optional<Bytes> Load(std::string_view name);
    static std::optional<std::string> LoadText(std::string_view name);
    static bool Exists(std::string_view name);
    // The file that backs a resource, if any (for diagnostics and tools).
    static std::optional<std::string> PathOf(std::string_view name);
    // Where a resource is looked for: the path before its extension (for diagnostics).
    static std::optional<std::string> LookupBase(std::string_view name);
};

// The application's data folder (save store, preferences, event log).
class Paths {
public:
    // Default: $XDG_DATA_HOME/lamplight, or ~/.local/share/lamplight.
    static const std::string& DataFolder();
    static void SetDataFolder(std::string dir);
    // Creates the folder (and parents) if missing; false with a logged error on failure.
    static bool EnsureDataFolder();
};

bool FileExists(const std::string& path);
std::optional<Bytes> ReadFile(const std::string& path);
// Writes atomically (temporary file, then rename). Returns an error text on failure.
std::optional<std::string> WriteFile(const std::string& path, const Bytes& data);

}  // namespace engine
