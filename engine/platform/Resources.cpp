/*
 * Turns resource names into bytes and handles the application's data folder, with plain file
 * reading and replacing underneath. Load checks the name, offers it to the providers, and only
 * then goes through PathOf, which takes the base path from LookupBase and tries the extensions on
 * it. Root, overrides, providers and the data folder live in one shared state without locking, so
 * a change affects every later lookup.
 */
#include "engine/platform/Resources.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace engine {
namespace {
struct ResourceState {
    std::string root = ".";
    std::map<std::string, std::string> overrides;
    std::map<std::string, Resources::Provider> providers;
    std::string dataFolder;
};
// Built on first use, so code running during static initialisation can already register folders or
// providers.
ResourceState& State() {
    static ResourceState s;
    return s;
}
// Tried in this order, so X.bytes wins over X.json; the empty entry lets a name that already
// carries its extension match.
constexpr const char* kExtensions[] = {".bytes", ".json", ".txt", ""};

// Keeps names inside the folder they are joined to: each part between slashes must be non-empty
// and neither "." nor "..".
bool PlainName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
    // A path handed to the system as a C string would end at the NUL, differing from the name
    // checked here.
    if (name.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // The <= matters for a trailing slash: "a/" leaves start at 2, equal to the size, and the
    // empty last part is refused.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}
}  // namespace

void Resources::SetRoot(std::string dir) { State().root = std::move(dir); }
const std::string& Resources::Root() { return State().root; }
void Resources::SetOverride(std::string prefix, std::string dir) {
    State().overrides[std::move(prefix)] = std::move(dir);
}
void Resources::ClearOverrides() { State().overrides.clear(); }
void Resources::SetProvider(std::string prefix, Provider provider) {
    State().providers[std::move(prefix)] = std::move(provider);
}
void Resources::ClearProviders() { State().providers.clear(); }

std::optional<std::string> Resources::LookupBase(std::string_view name) {
    if (!PlainName(name)) return std::nullopt;
    std::string base = State().root + "/" + std::string(name);
    // The last match wins. Matching prefixes sort shorter first, so "Levels/Pack/" beats
    // "Levels/", and only the rest of the name is appended to its folder.
    for (auto& [prefix, dir] : State().overrides)
        if (name.starts_with(prefix)) base = dir + "/" + std::string(name.substr(prefix.size()));
    return base;
}

std::optional<std::string> Resources::PathOf(std::string_view name) {
    auto base = LookupBase(name);
    if (!base) return std::nullopt;
    for (const char* ext : kExtensions) {
        std::string p = *base + ext;
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

std::optional<Bytes> Resources::Load(std::string_view name) {
    if (!PlainName(name)) return std::nullopt;
    for (auto& [prefix, provider] : State().providers)
        if (name.starts_with(prefix)) return provider(name);
    auto p = PathOf(name);
    if (!p) return std::nullopt;
    return ReadFile(*p);
}

std::optional<std::string> Resources::LoadText(std::string_view name) {
    auto b = Load(name);
    if (!b) return std::nullopt;
    return std::string(b->begin(), b->end());
}

bool Resources::Exists(std::string_view name) { return PathOf(name).has_value(); }

const std::string& Paths::DataFolder() {
    auto& s = State();
    // Worked out once and kept; setting an empty folder makes the next call read the environment
    // again. Variables that are set but empty count as unset.
    if (s.dataFolder.empty()) {
        if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) s.dataFolder = std::string(xdg) + "/lamplight";
        else if (const char* home = std::getenv("HOME"); home && *home)
            s.dataFolder = std::string(home) + "/.local/share/lamplight";
        else s.dataFolder = "./lamplight-data";
    }
    return s.dataFolder;
}
void Paths::SetDataFolder(std::string dir) { State().dataFolder = std::move(dir); }
bool Paths::EnsureDataFolder() {
    std::error_code ec;
    fs::create_directories(DataFolder(), ec);
    // Judged by the error code, since create_directories also returns false when the folder
    // already exists.
    if (ec) {
        Log::Error("Cannot create the data folder " + DataFolder() + ": " + ec.message());
        return false;
    }
    return true;
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// C stdio rather than file streams: streams bring the whole locale machinery into the
// browser build for two plain byte copies.
namespace {
struct CloseFile {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, CloseFile>;
}  // namespace

std::optional<Bytes> ReadFile(const std::string& path) {
    File in(std::fopen(path.c_str(), "rb"));
    if (!in) return std::nullopt;
    Bytes data;
    unsigned char chunk[16384];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in.get())) > 0;) data.insert(data.end(), chunk, chunk + n);
    // A read error ends the loop just as the end of the file does; this tells them apart and drops
    // partial data. An empty file gives empty bytes, not nothing.
    if (std::ferror(in.get())) return std::nullopt;
    return data;
}

// The old file stays untouched until the rename, so a failed write leaves it intact. The temporary
// file sits beside the target, which keeps the rename within one folder.
std::optional<std::string> WriteFile(const std::string& path, const Bytes& data) {
    std::string tmp = path + ".tmp";
    {
        File out(std::fopen(tmp.c_str(), "wb"));
        if (!out) return "cannot create " + tmp;
        bool written = data.empty() || std::fwrite(data.data(), 1, data.size(), out.get()) == data.size();
        // Closed by hand because buffered data may fail to reach the disk only now; release()
        // keeps the deleter from closing it a second time.
        if (std::fclose(out.release()) != 0 || !written) return "cannot write " + tmp;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) return "cannot replace " + path + ": " + ec.message();
    return std::nullopt;
}

}  // namespace engine
