/*
 * Shortens a log by copying its tail to a temporary file and renaming that over the log. The order
 * is NextLineStart for a clean cut, CopyTail, the caller's record of the returned inode, then
 * Replace. Recover uses that record after an interrupted run to finish the rename or drop the
 * copy.
 */
#include "sdk/services/LogRotation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "sdk/NB_Utils.h"

namespace NimbrelSDK::LogRotation {
namespace {

// Closes on every return path; copying one would close the descriptor twice.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

std::optional<uint64_t> Inode(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return static_cast<uint64_t>(st.st_ino);
}

}  // namespace

// Beside the log, so the rename stays within one directory and replaces the log in a single step.
std::string TempPath(const std::string& logPath) {
    return logPath + ".tmp";
}

uint64_t NextLineStart(const std::string& logPath, uint64_t from) {
    Fd in{::open(logPath.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat st {};
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0)
        return from;
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (from == 0 || from >= size)
        return std::min(from, size);
    // A line starts where the byte before it is a newline.
    uint64_t at = from - 1;
    char chunk[4096];
    // The search starts one byte early so that a `from` already on a line start is kept. In a
    // six-byte log of two lines "ab" and "cd", 3 gives 3, while 4 gives 6, the end.
    while (at < size) {
        ssize_t got = ::pread(in.fd, chunk, sizeof chunk, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        if (const void* nl = std::memchr(chunk, '\n', static_cast<size_t>(got)))
            return at + static_cast<uint64_t>(static_cast<const char*>(nl) - chunk) + 1;
        at += static_cast<uint64_t>(got);
    }
    return size;
}

// With `from` 700, old offset 1000 becomes 300 in the copy. Nothing may append between the last
// read and Replace, or those lines vanish with the old file.
std::optional<uint64_t> CopyTail(const std::string& logPath, uint64_t from) {
    const std::string temp = TempPath(logPath);
    Fd in{::open(logPath.c_str(), O_RDONLY | O_CLOEXEC)};
    Fd out{::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
    auto fail = [&](const char* what) -> std::optional<uint64_t> {
        NB_Utils::LogError(std::string("cannot rotate ") + logPath + ": " + what + ": " +
                           std::strerror(errno));
        ::unlink(temp.c_str());
        return std::nullopt;
    };
    if (in.fd < 0)
        return fail("open");
    if (out.fd < 0)
        return fail("create the copy");
    char chunk[64 * 1024];
    off_t at = static_cast<off_t>(from);
    for (;;) {
        ssize_t got = ::pread(in.fd, chunk, sizeof chunk, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return fail("read");
        if (got == 0)
            break;
        at += got;
        for (ssize_t done = 0; done < got;) {
            ssize_t n = ::write(out.fd, chunk + done, static_cast<size_t>(got - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // A write of 0 bytes sets no errno, so the message would otherwise show a stale
                // one.
                if (n == 0)
                    errno = ENOSPC;
                return fail("write the copy");
            }
            done += n;
        }
    }
    struct stat st {};
    // The data must be on disk before the inode is handed out, since a recorded inode lets Recover
    // put this copy in place.
    if (::fsync(out.fd) != 0 || ::fstat(out.fd, &st) != 0)
        return fail("sync the copy");
    return static_cast<uint64_t>(st.st_ino);
}

bool Replace(const std::string& logPath) {
    if (std::rename(TempPath(logPath).c_str(), logPath.c_str()) != 0) {
        NB_Utils::LogError("cannot rotate " + logPath + ": rename: " + std::strerror(errno));
        Discard(logPath);
        return false;
    }
    return true;
}

void Discard(const std::string& logPath) {
    ::unlink(TempPath(logPath).c_str());
}

void Recover(const std::string& logPath, const std::function<std::optional<uint64_t>()>& committedInode) {
    const std::string temp = TempPath(logPath);
    std::optional<uint64_t> copy = Inode(temp);
    if (!copy)
        return;
    const std::optional<uint64_t> committed = committedInode ? committedInode() : std::nullopt;
    // A rename keeps the inode, so a match means the recorded copy is complete and only its rename
    // is missing. With no record or another number, the old log stays.
    if (committed && *committed == *copy) {
        if (Replace(logPath))
            NB_Utils::LogWarning("finished the rotation of " + logPath + " a stop interrupted");
        return;
    }
    Discard(logPath);
}

}  // namespace NimbrelSDK::LogRotation
