// Appends lines to a file on a background thread, so the main thread never
// waits for the disk. Each batch of queued lines is one append followed by a
// data sync; a line is never split across appends. The folder is created on
// demand. Lines that cannot be written are logged and dropped.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace NimbrelSDK {

class JsonLinesWriter {
public:
    // afterWrite runs on the writer thread with the file's size after each
    // batch; it returns true when it replaced the file (the next batch opens it again).
    explicit JsonLinesWriter(std::string path, std::function<bool(uint64_t fileSize)> afterWrite = nullptr);
    // Writes what is queued, then stops.
    ~JsonLinesWriter();
    JsonLinesWriter(const JsonLinesWriter&) = delete;
    JsonLinesWriter& operator=(const JsonLinesWriter&) = delete;

    const std::string& Path() const { return _path; }
    // Thread-safe; `line` must hold no newline (one is added).
    void Append(std::string line);
    // Blocks until every line appended before the call is on disk.
    void Flush();

private:
    void Run();
    bool WriteBatch(const std::string& data, uint64_t* fileSize);

    std::string _path;
    std::function<bool(uint64_t)> _afterWrite;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _written;
    std::deque<std::string> _queue;
    uint64_t _appended = 0;  // lines accepted
    uint64_t _done = 0;      // lines written (or dropped after a failure)
    bool _stop = false;
    int _fd = -1;
    std::thread _thread;
};

}  // namespace NimbrelSDK
