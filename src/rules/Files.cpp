/*
 * Reads and writes whole files and hands failures back as return values; the filesystem calls take
 * an error_code so that file errors do not throw.
 */
#include "rules/Files.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace lamplight {

namespace fs = std::filesystem;

bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// C stdio rather than file streams: the browser build then carries no stream library.
std::optional<Bytes> ReadFileBytes(const std::string& path) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f) return std::nullopt;
    Bytes data;
    unsigned char chunk[8192];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0;) data.insert(data.end(), chunk, chunk + n);
    // fread returns a short count at the end of the file and on an error alike; ferror tells them
    // apart.
    if (std::ferror(f.get())) return std::nullopt;
    return data;
}

std::optional<std::string> WriteFileAtomic(const std::string& path, const Bytes& data) {
    const std::string tmp = path + ".tmp";
    {
        std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(tmp.c_str(), "wb"), &std::fclose);
        if (!f) return "cannot create " + tmp;
        if (!data.empty() && std::fwrite(data.data(), 1, data.size(), f.get()) != data.size())
            return "cannot write " + tmp;
        // Buffered bytes may reach the file only at close, so its result counts; release gives up
        // ownership, which prevents a second close.
        if (std::fclose(f.release()) != 0) return "cannot write " + tmp;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) return "cannot replace " + path + ": " + ec.message();
    return std::nullopt;
}

}  // namespace lamplight
