#pragma once
// The local event log: one JSON object per line, appended and flushed line by line.
#include <fstream>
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
    std::ofstream out_;
    bool failing_ = false;
};

}  // namespace lamplight
