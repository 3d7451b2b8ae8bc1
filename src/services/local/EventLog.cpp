#include "services/local/EventLog.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace lamplight {

bool EventLog::Open() {
    if (out_.is_open()) return true;
    std::error_code ec;
    auto parent = std::filesystem::path(path_).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    errno = 0;
    out_.open(path_, std::ios::app);
    if (out_.is_open()) return true;
    if (!failing_)
        engine::Log::Error("Event log: cannot open " + path_ + ": " + (errno ? std::strerror(errno) : "unknown error"));
    failing_ = true;
    return false;
}

bool EventLog::Append(const nlohmann::json& line) {
    if (!Open()) return false;
    out_ << line.dump() << '\n';
    out_.flush();
    if (out_.good()) {
        failing_ = false;
        return true;
    }
    if (!failing_) engine::Log::Error("Event log: cannot write " + path_);
    failing_ = true;
    out_.close();  // reopened at the next line
    out_.clear();
    return false;
}

}  // namespace lamplight
