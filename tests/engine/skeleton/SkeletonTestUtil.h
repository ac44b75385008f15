// Shared pieces of the skeleton tests: a fresh asset folder per test, a log
// catcher, and a compact way to write skeleton documents.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/skeleton/SkeletonData.h"

namespace skeltest {

// Records log lines while alive; restores the previous sink after.
class LogCatcher {
public:
    // The sink captures this, so the catcher must stay at one address while it lives. SetLogSink
    // hands back the sink it replaced, which the destructor needs.
    LogCatcher() {
        _previous =
            engine::SetLogSink([this](engine::LogLevel level, const std::string& tag, const std::string& m) {
                lines.push_back({level, tag, m});
            });
    }
    // Nested catchers must end in reverse order, since each puts back the sink it found.
    ~LogCatcher() { engine::SetLogSink(_previous); }
    struct Line {
        engine::LogLevel level;
        std::string tag;
        std::string message;
    };
    int Count(const std::string& needle) const {
        int n = 0;
        for (const Line& l : lines)
            n += l.message.find(needle) != std::string::npos ? 1 : 0;
        return n;
    }
    // Counts warnings as well as errors. This leans on the order of LogLevel: a more severe level
    // must compare higher.
    int Errors() const {
        int n = 0;
        for (const Line& l : lines)
            n += l.level >= engine::LogLevel::Warning ? 1 : 0;
        return n;
    }
    std::vector<Line> lines;

private:
    engine::LogSink _previous;
};

// A folder under the system temp folder, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps parallel test runs apart, and the counter keeps two folders of one
        // test apart.
        std::string name = std::string("doll-") + (info ? info->name() : "test") + "-" +
                           std::to_string(::getpid()) + "-" + std::to_string(counter++);
        // A parameterised test has a name such as Case/0; left in, the slash would make a nested
        // folder.
        for (char& c : name) {
            if (c == '/')
                c = '_';
        }
        path = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        // The error_code form keeps a failed removal from throwing out of a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    void Write(const std::string& rel, const std::string& text) const {
        std::filesystem::path p = path / rel;
        std::filesystem::create_directories(p.parent_path());
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before Write returns.
        std::ofstream(p, std::ios::binary) << text;
    }
    void WriteBytes(const std::string& rel, const std::vector<uint8_t>& bytes) const {
        std::filesystem::path p = path / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::path path;
};

// A failed parse marks the test as failed but does not stop it, so a caller must be ready for a
// null result.
inline engine::SkeletonDataPtr ParseOrFail(const nlohmann::json& doc, const std::string& name = "test") {
    std::string error;
    engine::SkeletonDataPtr data = engine::SkeletonData::Parse(doc, name, &error);
    EXPECT_TRUE(data) << error;
    return data;
}

}  // namespace skeltest
