#pragma once
// The local event log: one JSON object per line, appended and flushed line by line.
#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace lamplight {

class EventLog {
public:
    explicit EventLog(std::string path) : path_(std::move(path)) {}
    // False, with one error in the engine log per run of failures, when the line cannot be written.
    bool Append(const nlohmann::json& line);
    const std::string& path() const { return path_; }

private:
    bool Open();
    std::string path_;
    struct CloseFile {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, CloseFile> out_;  // C stdio: file streams would pull the locale machinery in
    bool failing_ = false;
};

}  // namespace lamplight
