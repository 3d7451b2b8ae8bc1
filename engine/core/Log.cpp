/*
 * Records log lines in memory and passes them to a replaceable sink. Write cleans the text, makes
 * room in the capture, stores the line and then calls the sink with the stored copy, so both see
 * the same text. Contains and Count search that capture, and all calls share one state.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <deque>

namespace engine {
namespace {
struct LogState {
    Log::Sink sink;
    std::vector<LogLine> capture;
    size_t limit = 200000;
};
LogState& State() {
    // The default sink is set while the state is built, so lines written before any SetSink call
    // already reach standard error.
    static LogState s = [] {
        LogState st;
        st.sink = [](LogLevel l, std::string_view t) {
            std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(l), int(t.size()), t.data());
        };
        return st;
    }();
    return s;
}
// A log line is one line: control bytes (which could end it, forge the next one or send
// terminal escapes) are written as \xNN, whatever part of the text they came from.
std::string OneLine(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        // Unsigned, so bytes from 0x80 up, as in UTF-8, compare as large values and pass
        // unchanged. A newline, 0x0A, becomes \x0a.
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x20 && b != 0x7F) {
            out += ch;
            continue;
        }
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    return out;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    // Drops the oldest half at once, 100000 lines at the default limit, so the costly shift of the
    // vector is rare.
    if (s.capture.size() >= s.limit) s.capture.erase(s.capture.begin(), s.capture.begin() + s.limit / 2);
    s.capture.push_back({level, OneLine(text)});
    if (s.sink) s.sink(level, s.capture.back().text);
}

void Log::SetSink(Sink sink) { State().sink = std::move(sink); }
void Log::UseStderr() {
    SetSink([](LogLevel l, std::string_view t) {
        std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(l), int(t.size()), t.data());
    });
}
void Log::UseStdout() {
    SetSink([](LogLevel l, std::string_view t) {
        std::fprintf(stdout, "[%s] %.*s\n", LogLevelName(l), int(t.size()), t.data());
    });
}
const std::vector<LogLine>& Log::Captured() { return State().capture; }
void Log::ClearCapture() { State().capture.clear(); }
bool Log::Contains(std::string_view text, bool prefix) {
    for (auto& l : State().capture)
        if (prefix ? l.text.starts_with(text) : l.text == text) return true;
    return false;
}
size_t Log::Count(std::string_view text) {
    size_t n = 0;
    for (auto& l : State().capture) n += l.text == text;
    return n;
}
// At least 2, so that half the limit is never zero and trimming always removes something.
void Log::SetCaptureLimit(size_t lines) { State().limit = lines < 2 ? 2 : lines; }

}  // namespace engine
