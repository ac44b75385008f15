/*
 * Blocking POSIX file helpers that share no state, so a store combines them as it needs. Failures
 * come back as a false or empty result plus a message, reason or errno through an out parameter. A
 * durable replace takes three steps in order: write and sync a new file, rename it over the old
 * one in the caller, then sync the folder that holds it. Reading and parsing are separate steps,
 * so a caller can tell an unreadable file from one with bad content.
 */
#include "engine/storage/StorageFiles.h"

#include "engine/resources/JsonLimits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace engine {
namespace {

// Uses lstat, so a symlink whose target is gone still counts as an existing name.
bool PathExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string NormalisedFolder(std::string folder) {
    if (folder.empty())
        return ".";
    // The size check keeps one character, so "saves//" becomes "saves" while "///" stops at "/"
    // and does not turn into an empty string.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

std::string FileTimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof(buffer), "%Y%m%dT%H%M%SZ", &utc);
    return buffer;
}

std::string CorruptAsidePath(const std::string& path, const std::vector<std::string>& companionSuffixes) {
    std::string base = path + ".corrupt-" + FileTimeStamp();
    // The stamp has one-second resolution, so a second bad file in the same second finds the base
    // name taken and gets "-2". Companions are tested with the same candidate, which lets the
    // whole set move under one name.
    for (int n = 1;; ++n) {
        std::string candidate = n == 1 ? base : base + "-" + std::to_string(n);
        bool taken = PathExists(candidate);
        for (const std::string& suffix : companionSuffixes)
            taken = taken || PathExists(candidate + suffix);
        if (!taken)
            return candidate;
    }
}

std::optional<std::string> ReadWholeFile(const std::string& path, int* errorNumber) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errorNumber)
            *errorNumber = errno;
        return std::nullopt;
    }
    std::string data;
    struct stat st;
    // The size only reserves memory. The loop below reads until end of file, so a file that grows,
    // or one that reports size 0, is still read whole.
    if (fstat(fd, &st) == 0 && st.st_size > 0)
        data.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof(buffer));
        // A signal can interrupt the read before any data arrives; that is not an error, so the
        // read is repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // errno is saved before close, which may overwrite it.
            if (errorNumber)
                *errorNumber = errno;
            close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        data.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    // Zero marks success, so an empty file (empty string, 0) differs from a failed read (nullopt,
    // errno).
    if (errorNumber)
        *errorNumber = 0;
    return data;
}

bool WriteFileSynced(const std::string& path, std::string_view data, std::string* error) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = "cannot create '" + path + "': " + std::strerror(errno);
        return false;
    }
    const char* p = data.data();
    size_t left = data.size();
    // write may accept fewer bytes than asked, so the pointer and the remainder advance by what
    // was taken. Empty data skips the loop and leaves an empty file that is still synced.
    while (left > 0) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *error = "cannot write '" + path + "': " + std::strerror(errno);
            close(fd);
            unlink(path.c_str());
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // The data must reach the disk before the caller renames the file into place; otherwise a
    // power cut could leave the new name with missing content.
    if (fsync(fd) != 0) {
        *error = "cannot sync '" + path + "': " + std::strerror(errno);
        close(fd);
        unlink(path.c_str());
        return false;
    }
    // close can report a delayed write error, so its result decides success too. The descriptor is
    // not closed again after a failure.
    if (close(fd) != 0) {
        *error = "cannot close '" + path + "': " + std::strerror(errno);
        unlink(path.c_str());
        return false;
    }
    return true;
}

bool SyncFolder(const std::string& folder, std::string* error) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *error = "cannot open folder '" + folder + "': " + std::strerror(errno);
        return false;
    }
    bool ok = fsync(fd) == 0;
    if (!ok)
        *error = "cannot sync folder '" + folder + "': " + std::strerror(errno);
    close(fd);
    return ok;
}

std::optional<nlohmann::json> ParseStoredJson(std::string_view text, std::string* reason) {
    if (text.empty()) {
        *reason = "the file is empty";
        return std::nullopt;
    }
    // The depth check has to come before the parse, since the recursion it limits happens inside
    // the parser.
    if (!JsonDepthWithin(text, kMaxStoredJsonDepth)) {
        *reason = "it nests deeper than " + std::to_string(kMaxStoredJsonDepth) + " levels";
        return std::nullopt;
    }
    // The false argument turns exceptions off; bad input yields a discarded value, tested next.
    nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded()) {
        *reason = "it is not valid JSON";
        return std::nullopt;
    }
    return parsed;
}

}  // namespace engine
