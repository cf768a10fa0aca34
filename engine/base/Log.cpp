/*
 * Formats log lines and sends them to stderr, to a list in memory, or to both. The logging
 * functions drop an unwanted line before formatting it and pass the rest to logText, which settles
 * the destination under the mutex. The functions in Log switch the destinations and read the list
 * back under that same mutex.
 */
#include "engine/base/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "engine/base/TextUtils.h"

namespace engine {
namespace {

std::mutex gMutex;
// Read without the lock to drop a line early; written under it.
std::atomic<bool> gCapture = false;
// Touched only with gMutex held, so it needs no atomic.
bool gEcho = false;
std::atomic<LogLevel> gPrintLevel = LogLevel::Debug;
std::vector<LogLine> gLines;

}  // namespace

void logText(LogLevel level, const std::string& tag, const std::string& text) {
    std::lock_guard<std::mutex> lock(gMutex);
    if (gCapture) gLines.push_back({level, tag, text});
    // Capture takes lines of every level and silences stderr unless echo is on. Echo ignores the
    // print level: a Debug line is echoed even when that level is Error.
    if ((!gCapture && level >= gPrintLevel) || (gCapture && gEcho)) {
        if (tag.empty())
            std::fprintf(stderr, "%s: %s\n", Log::levelName(level), text.c_str());
        else
            std::fprintf(stderr, "%s/%s: %s\n", Log::levelName(level), tag.c_str(), text.c_str());
    }
}

namespace {
// A line that is neither captured nor printed is not formatted at all: a
// battle with placeholder art warns thousands of times a minute.
bool discarded(LogLevel level) { return !gCapture.load() && level < gPrintLevel.load(); }
}  // namespace

// A macro, because va_start must run in the variadic function itself and the early return must
// leave that function. It expects a parameter named format.
#define ENGINE_LOG_BODY(level, tag)                          \
    if (discarded(level)) return;                            \
    va_list args;                                            \
    va_start(args, format);                                  \
    std::string text = TextUtils::vformat(format, args);     \
    va_end(args);                                            \
    logText(level, tag, text);

void log(const char* format, ...) { ENGINE_LOG_BODY(LogLevel::Debug, "") }
void logInfo(const char* format, ...) { ENGINE_LOG_BODY(LogLevel::Info, "") }
void logWarning(const char* format, ...) { ENGINE_LOG_BODY(LogLevel::Warning, "") }
void logError(const char* format, ...) { ENGINE_LOG_BODY(LogLevel::Error, "") }
void logTagged(LogLevel level, const char* tag, const char* format, ...) {
    // A null tag becomes "", since a std::string must not be built from null.
    ENGINE_LOG_BODY(level, tag ? tag : "")
}

namespace Log {
void setCapture(bool on) {
    std::lock_guard<std::mutex> lock(gMutex);
    gCapture = on;
}
bool isCapturing() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gCapture;
}
void setEcho(bool on) {
    std::lock_guard<std::mutex> lock(gMutex);
    gEcho = on;
}
void setPrintLevel(LogLevel level) {
    std::lock_guard<std::mutex> lock(gMutex);
    gPrintLevel = level;
}
// Returns a copy, so the caller can walk it while other threads log.
std::vector<LogLine> lines() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gLines;
}
void clear() {
    std::lock_guard<std::mutex> lock(gMutex);
    gLines.clear();
}
// Searches the text only, not the tag; an empty fragment matches as soon as one line is held.
bool contains(const std::string& fragment) {
    std::lock_guard<std::mutex> lock(gMutex);
    for (const auto& l : gLines)
        if (l.text.find(fragment) != std::string::npos) return true;
    return false;
}
// Counts exactly this level, not those above it.
size_t count(LogLevel level) {
    std::lock_guard<std::mutex> lock(gMutex);
    size_t n = 0;
    for (const auto& l : gLines)
        if (l.level == level) ++n;
    return n;
}
const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "D";
        case LogLevel::Info: return "I";
        case LogLevel::Warning: return "W";
        case LogLevel::Error: return "E";
    }
    return "?";
}
}  // namespace Log

}  // namespace engine
