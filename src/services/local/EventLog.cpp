/*
 * Appends JSON lines to a file that is opened at the first write and, after a failed write, closed
 * and opened again at the next. Open and Append share failing_, so a run of failures logs one
 * error.
 */
#include "services/local/EventLog.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace lamplight {

bool EventLog::Open() {
    if (out_) return true;
    std::error_code ec;
    auto parent = std::filesystem::path(path_).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // Cleared first, since fopen need not set errno and an old value would give a false reason.
    errno = 0;
    out_.reset(std::fopen(path_.c_str(), "a"));
    if (out_) return true;
    if (!failing_)
        engine::Log::Error("Event log: cannot open " + path_ + ": " + (errno ? std::strerror(errno) : "unknown error"));
    failing_ = true;
    return false;
}

bool EventLog::Append(const nlohmann::json& line) {
    if (!Open()) return false;
    std::string text = line.dump() + '\n';
    bool written = std::fwrite(text.data(), 1, text.size(), out_.get()) == text.size();
    if (std::fflush(out_.get()) == 0 && written) {
        // Cleared only after a full write and flush, not after opening, so a file that opens but
        // cannot be written does not log an error for each line.
        failing_ = false;
        return true;
    }
    if (!failing_) engine::Log::Error("Event log: cannot write " + path_);
    failing_ = true;
    out_.reset();  // reopened at the next line
    return false;
}

}  // namespace lamplight
