// The one engine logger. Every line carries a level and a subsystem tag;
// tests can install a sink to see what was logged.
#pragma once

#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3 };

using LogSink = std::function<void(LogLevel, const std::string& tag, const std::string& message)>;

// Replaces the sink (nullptr restores the default stderr sink). Returns the previous one.
LogSink SetLogSink(LogSink sink);
// Lines below this level are dropped before formatting.
void SetLogLevel(LogLevel level);

void LogMessage(LogLevel level, const char* tag, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

}  // namespace engine

#define LOG_DEBUG(tag, ...) ::engine::LogMessage(::engine::LogLevel::Debug, tag, __VA_ARGS__)
#define LOG_INFO(tag, ...) ::engine::LogMessage(::engine::LogLevel::Info, tag, __VA_ARGS__)
#define LOG_WARN(tag, ...) ::engine::LogMessage(::engine::LogLevel::Warning, tag, __VA_ARGS__)
#define LOG_ERROR(tag, ...) ::engine::LogMessage(::engine::LogLevel::Error, tag, __VA_ARGS__)
