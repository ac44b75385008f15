/*
 * Moves lines from any calling thread to a file through a queue and one writer thread. Append puts
 * a line in the queue; Run takes all that is waiting, writes it as one batch and then calls
 * afterWrite. Two counters, lines accepted and lines dealt with, let Flush know when to return.
 * The mutex guards the queue, counters and stop flag; the file descriptor belongs to the writer
 * thread until it is joined.
 */
#include "sdk/services/JsonLinesWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "sdk/NB_Utils.h"

namespace NimbrelSDK {

// The thread starts here and uses the other members at once, so _thread has to stay the last
// member declared.
JsonLinesWriter::JsonLinesWriter(std::string path, std::function<bool(uint64_t)> afterWrite)
    : _path(std::move(path)), _afterWrite(std::move(afterWrite)), _thread([this] { Run(); }) {}

JsonLinesWriter::~JsonLinesWriter() {
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    _thread.join();
    if (_fd >= 0)
        ::close(_fd);
}

void JsonLinesWriter::Append(std::string line) {
    for (char& c : line) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    {
        std::lock_guard lock(_mutex);
        _queue.push_back(std::move(line));
        ++_appended;
    }
    _wake.notify_one();
}

void JsonLinesWriter::Flush() {
    std::unique_lock lock(_mutex);
    // Later lines don't prolong the wait: with 5 lines accepted at the call, it ends once _done
    // reaches 5.
    const uint64_t target = _appended;
    _written.wait(lock, [&] { return _done >= target; });
}

bool JsonLinesWriter::WriteBatch(const std::string& data, uint64_t* fileSize) {
    if (_fd < 0) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(_path).parent_path(), ec);
        _fd = ::open(_path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (_fd < 0) {
            NB_Utils::LogError("cannot open " + _path + ": " + std::strerror(errno));
            return false;
        }
    }
    // Where this batch starts, so a failed append (a full disk) can be undone: a torn
    // line would merge with the next batch's first line and spoil both for readers.
    const off_t start = ::lseek(_fd, 0, SEEK_END);
    size_t written = 0;
    while (written < data.size()) {
        ssize_t n = ::write(_fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            if (written > 0 && (start < 0 || ::ftruncate(_fd, start) != 0)) {
                NB_Utils::LogError("cannot undo a partial append to " + _path + ": " + std::strerror(errno));
            }
            NB_Utils::LogError("cannot append to " + _path + ": " + std::strerror(error));
            ::close(_fd);
            // Makes the next batch open the file afresh.
            _fd = -1;
            return false;
        }
        written += static_cast<size_t>(n);
    }
    ::fdatasync(_fd);
    struct stat st {};
    if (::fstat(_fd, &st) == 0)
        *fileSize = static_cast<uint64_t>(st.st_size);
    return true;
}

void JsonLinesWriter::Run() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stop || !_queue.empty(); });
        // Stopping ends the loop only once the queue is empty, so lines queued before destruction
        // are still written.
        if (_queue.empty())
            break;
        std::string data;
        uint64_t count = 0;
        while (!_queue.empty()) {
            data += _queue.front();
            data += '\n';
            _queue.pop_front();
            ++count;
        }
        // Unlocked during disk work, so Append never waits for it.
        lock.unlock();
        uint64_t fileSize = 0;
        bool ok = WriteBatch(data, &fileSize);
        if (ok && _afterWrite && _afterWrite(fileSize) && _fd >= 0) {
            ::close(_fd);
            _fd = -1;
        }
        lock.lock();
        // Failed batches count too, or Flush would wait forever for dropped lines.
        _done += count;
        _written.notify_all();
    }
}

}  // namespace NimbrelSDK
