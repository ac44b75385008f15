// Helpers for tests that need files: a fresh asset folder and a log capture.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/render/Png.h"

namespace testassets {

// A fresh folder under the system temp folder, removed with the object.
class TempFolder {
public:
    explicit TempFolder(const std::string& tag) {
        static std::atomic<int> counter{0};
        _path = std::filesystem::temp_directory_path() /
                ("doll-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(_path);
        std::filesystem::create_directories(_path);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return _path; }
    std::string Str() const { return _path.string(); }

    // Writes a file below the folder, making its folders.
    void Write(const std::string& rel, const std::string& content) const {
        std::filesystem::path p = _path / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out << content;
    }
    // A w x h PNG filled with one colour (RGBA bytes).
    void WritePngFile(const std::string& rel, int w, int h, uint32_t rgba = 0xFF0000FF) const {
        engine::PixelBuffer pixels;
        pixels.width = w;
        pixels.height = h;
        pixels.rgba.resize(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < pixels.rgba.size(); i += 4) {
            pixels.rgba[i] = (rgba >> 24) & 0xFF;
            pixels.rgba[i + 1] = (rgba >> 16) & 0xFF;
            pixels.rgba[i + 2] = (rgba >> 8) & 0xFF;
            pixels.rgba[i + 3] = rgba & 0xFF;
        }
        std::vector<uint8_t> bytes = engine::EncodePng(pixels);
        Write(rel, std::string(bytes.begin(), bytes.end()));
    }

private:
    std::filesystem::path _path;
};

// Collects log lines ("Tag: message") while alive; restores the previous sink after.
class LogCapture {
public:
    LogCapture() {
        _previous = engine::SetLogSink(
            [this](engine::LogLevel level, const std::string& tag, const std::string& msg) {
                if (level >= engine::LogLevel::Warning)
                    lines.push_back(tag + ": " + msg);
            });
    }
    ~LogCapture() { engine::SetLogSink(_previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Lines containing every one of the given pieces.
    int Count(const std::vector<std::string>& pieces) const {
        int n = 0;
        for (const auto& line : lines) {
            bool all = true;
            for (const auto& p : pieces)
                all = all && line.find(p) != std::string::npos;
            n += all ? 1 : 0;
        }
        return n;
    }
    bool Has(const std::vector<std::string>& pieces) const { return Count(pieces) > 0; }
    std::string All() const {
        std::string out;
        for (const auto& l : lines)
            out += l + "\n";
        return out;
    }

    std::vector<std::string> lines;

private:
    engine::LogSink _previous;
};

}  // namespace testassets
