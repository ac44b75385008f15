/*
 * Formats printf-style lines and hands them to an installed sink or, without one, to stderr. One
 * mutex guards the sink and the level. The level filters stderr output only; a sink gets lines of
 * every level.
 */
#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {

std::mutex gLogMutex;
LogSink gSink;
LogLevel gLevel = LogLevel::Info;

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "D";
        case LogLevel::Info:
            return "I";
        case LogLevel::Warning:
            return "W";
        case LogLevel::Error:
            return "E";
    }
    return "?";
}

}  // namespace

LogSink SetLogSink(LogSink sink) {
    std::lock_guard lock(gLogMutex);
    LogSink old = std::move(gSink);
    gSink = std::move(sink);
    return old;
}

void SetLogLevel(LogLevel level) {
    std::lock_guard lock(gLogMutex);
    gLevel = level;
}

void LogMessage(LogLevel level, const char* tag, const char* fmt, ...) {
    {
        std::lock_guard lock(gLogMutex);
        if (level < gLevel && !gSink)
            return;
    }
    // Longer text is cut to 2047 characters plus the terminator.
    char buffer[2048];
    va_list args;
    va_start(args, fmt);
    vsnprintf(buffer, sizeof(buffer), fmt, args);
    va_end(args);

    // Checked again because the sink and level may have changed while formatting ran unlocked.
    std::lock_guard lock(gLogMutex);
    if (gSink) {
        // Runs under the non-recursive lock, so a sink must not log.
        gSink(level, tag, buffer);
        return;
    }
    if (level < gLevel)
        return;
    std::fprintf(stderr, "[%s][%s] %s\n", LevelName(level), tag, buffer);
}

}  // namespace engine
