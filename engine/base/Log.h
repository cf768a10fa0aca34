#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string tag;
    std::string text;
};

// Printf-style logging. Lines go to standard error unless a capture is on.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));  // debug level
void logInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logTagged(LogLevel level, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void logText(LogLevel level, const std::string& tag, const std::string& text);

namespace Log {
// Tests: keep lines in memory instead of printing them.
void setCapture(bool on);
bool isCapturing();
// Also echo to standard error while capturing (off by default).
void setEcho(bool on);
// Lowest level that is printed to standard error when not capturing.
void setPrintLevel(LogLevel level);
std::vector<LogLine> lines();
void clear();
bool contains(const std::string& fragment);
size_t count(LogLevel level);
const char* levelName(LogLevel level);
}  // namespace Log

}  // namespace engine
