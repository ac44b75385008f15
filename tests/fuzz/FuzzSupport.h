// Pieces every fuzz target shares: a quiet log, a scratch folder that lives
// for the process, splitting one input into parts, and a check that stops the
// run loudly (libFuzzer and the replay driver both report an abort).
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"

namespace fuzz {

// Millions of runs would bury a finding under refusal messages.
inline void QuietLog() {
    static bool done = [] {
        engine::SetLogSink([](engine::LogLevel, const std::string&, const std::string&) {});
        return true;
    }();
    (void)done;
}

#define FUZZ_CHECK(cond)                                                                      \
    do {                                                                                      \
        if (!(cond)) {                                                                        \
            std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                     \
        }                                                                                     \
    } while (0)

// One folder per process under the temp folder (shared memory when there is
// one: targets that go through files write on every run).
inline const std::filesystem::path& ScratchDir() {
    // Removed with the process's statics (objects built later, such as the App, go first).
    struct Folder {
        std::filesystem::path path;
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder = [] {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        // libFuzzer ends without running exit handlers: clear what earlier runs left.
        for (const auto& entry : std::filesystem::directory_iterator(base, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("doll-fuzz-", 0) != 0)
                continue;
            const long pid = std::strtol(name.c_str() + 10, nullptr, 10);
            if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                std::filesystem::remove_all(entry.path(), ec);
        }
        std::filesystem::path p = base / ("doll-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(p, ec);
        std::filesystem::create_directories(p);
        return Folder{p};
    }();
    return folder.path;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Parts separated by a line holding only "----" (so seeds stay readable text);
// always `count` parts, the missing ones empty (*found: how many were there).
inline std::vector<std::string> SplitParts(const uint8_t* data, size_t size, size_t count,
                                           size_t* found = nullptr) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> parts;
    constexpr std::string_view kSeparator = "\n----\n";
    while (parts.size() + 1 < count) {
        size_t at = text.find(kSeparator);
        if (at == std::string_view::npos)
            break;
        parts.emplace_back(text.substr(0, at));
        text.remove_prefix(at + kSeparator.size());
    }
    parts.emplace_back(text);
    if (found)
        *found = parts.size();
    parts.resize(count);
    return parts;
}

}  // namespace fuzz
