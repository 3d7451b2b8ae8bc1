#pragma once
// The engine log: plain lines at three levels. Every line goes to the installed
// sink (standard error by default) and to an in-memory capture that tests read. A line
// stays one line: its control bytes are written as \xNN.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };
const char* LogLevelName(LogLevel level);  // "info", "warning", "error"

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Replaces the output sink; an empty sink silences output (the capture still records).
    static void SetSink(Sink sink);
    static void UseStderr();
    static void UseStdout();  // "[info] TEXT" lines, as the headless runner prints them

    static const std::vector<LogLine>& Captured();
    static void ClearCapture();
    // True if a captured line of the level equals text (or starts with it when prefix is set).
    static bool Contains(std::string_view text, bool prefix = false);
    static size_t Count(std::string_view text);
    // Bounds the capture so long runs do not grow without limit (oldest lines dropped).
    static void SetCaptureLimit(size_t lines);
};

}  // namespace engine
