// Fresh folders, a log recorder and a file-size limit (the stand-in for a
// full disk) shared by the storage tests.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace storagetest {

class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        path = (std::filesystem::temp_directory_path() /
                ("doll-storage-" + std::to_string(getpid()) + "-" + std::to_string(counter++)))
                   .string();
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string File(const std::string& name) const { return path + "/" + name; }
    // Names in the folder starting with `prefix`, sorted.
    std::vector<std::string> Matching(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) == 0)
                out.push_back(name);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string path;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Collects every log line while alive (worker threads log too).
class LogRecorder {
public:
    struct Line {
        engine::LogLevel level;
        std::string tag;
        std::string message;
    };
    LogRecorder() {
        _previous =
            engine::SetLogSink([this](engine::LogLevel level, const std::string& tag, const std::string& m) {
                std::lock_guard lock(_mutex);
                _lines.push_back({level, tag, m});
            });
    }
    ~LogRecorder() { engine::SetLogSink(std::move(_previous)); }

    // An error line of `tag` whose message contains `text`.
    bool HasError(const std::string& tag, const std::string& text) const {
        std::lock_guard lock(_mutex);
        for (const Line& line : _lines) {
            if (line.level == engine::LogLevel::Error && line.tag == tag &&
                line.message.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    int Errors() const {
        std::lock_guard lock(_mutex);
        int n = 0;
        for (const Line& line : _lines)
            n += line.level == engine::LogLevel::Error;
        return n;
    }
    std::string All() const {
        std::lock_guard lock(_mutex);
        std::string out;
        for (const Line& line : _lines)
            out += "[" + line.tag + "] " + line.message + "\n";
        return out;
    }

private:
    mutable std::mutex _mutex;
    std::vector<Line> _lines;
    engine::LogSink _previous;
};

// While alive, no file of this process may grow past `bytes`: writes fail
// with EFBIG as they would with ENOSPC on a full disk (this also holds for
// root, which permission bits do not stop).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &_old);
        _oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limit{bytes, _old.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &_old);
        signal(SIGXFSZ, _oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit _old{};
    sighandler_t _oldHandler = SIG_DFL;
};

// Reads exactly `size` bytes from a pipe (blocking); false at end of stream.
inline bool ReadFully(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace storagetest
