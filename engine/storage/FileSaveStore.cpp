/*
 * Stores JSON objects as files, written by a background thread. A save puts a copy into _pending
 * and queues its name; WriterLoop writes the names in turn and drops each entry unless a newer
 * save came in meanwhile. Load and Exists consult pending and failed objects before the disk, so
 * callers see their latest save at once. On disk the new file takes the old one's place by rename,
 * the old one stays as ".bak", and files that do not parse are moved aside. _mutex guards the
 * shared maps and the queue, and is released during file work.
 */
#include "engine/storage/FileSaveStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/storage/StorageFiles.h"

namespace engine {
namespace {

constexpr const char* kTag = "SaveStore";

bool PathExists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a symbolic link counts as existing even when its target is
    // gone.
    return lstat(path.c_str(), &st) == 0;
}

}  // namespace

FileSaveStore::FileSaveStore(std::string folder, WriteHook beforeWrite)
    : _folder(NormalisedFolder(std::move(folder))), _beforeWrite(std::move(beforeWrite)) {
    // Started in the body, when the members the thread uses have been constructed.
    _writer = std::thread(&FileSaveStore::WriterLoop, this);
}

// Unregisters only itself, as another store may have become current. The join waits until the
// writer has emptied the queue, so saves made before destruction still get their write attempt.
FileSaveStore::~FileSaveStore() {
    if (RunContext::Current().saves == this)
        RunContext::Current().saves = nullptr;
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_one();
    _writer.join();
}

// Any ".." is refused, even inside a name such as "a..b". A zero byte would cut the path short in
// the C file calls.
bool FileSaveStore::IsValidName(const std::string& name) {
    return !name.empty() && name != "." && name.find('/') == std::string::npos &&
           name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

bool FileSaveStore::CheckName(const std::string& name, const char* action) const {
    if (IsValidName(name))
        return true;
    LOG_ERROR(kTag, "refused to %s '%s': not a plain file name", action, name.c_str());
    return false;
}

bool FileSaveStore::Exists(const std::string& name) {
    if (!CheckName(name, "look up"))
        return false;
    {
        std::lock_guard lock(_mutex);
        if (_pending.count(name) || _unwritten.count(name))
            return true;
    }
    std::string path = PathOf(name);
    // A backup alone counts, because Load falls back to it.
    return PathExists(path) || PathExists(path + ".bak");
}

void FileSaveStore::Save(const std::string& name, const nlohmann::json& object) {
    if (!CheckName(name, "save"))
        return;
    // The copy lets the caller change its object right after the call, and being const it can be
    // read by the writer without the lock.
    Queue(name, std::make_shared<const nlohmann::ordered_json>(object));
}

// Keeps the caller's key order in the file, whereas the json given to Save has its keys sorted.
void FileSaveStore::SaveOrdered(const std::string& name, const nlohmann::ordered_json& object) {
    if (!CheckName(name, "save"))
        return;
    Queue(name, std::make_shared<const nlohmann::ordered_json>(object));
}

// Saves of one name are merged while it waits: three quick calls may lead to a single write
// holding the third object. A name is in _queue at most once, which the queued flag ensures.
void FileSaveStore::Queue(const std::string& name, ObjectPtr copy) {
    {
        std::lock_guard lock(_mutex);
        Pending& pending = _pending[name];
        pending.object = std::move(copy);
        pending.sequence = ++_nextSequence;
        if (pending.queued)
            return;  // already waiting its turn: the writer takes the newest object
        pending.queued = true;
        _queue.push_back(name);
    }
    _wake.notify_one();
}

std::optional<nlohmann::json> FileSaveStore::Load(const std::string& name) {
    if (!CheckName(name, "load"))
        return std::nullopt;
    ObjectPtr inMemory;
    {
        std::lock_guard lock(_mutex);
        // A pending object is newer than one whose write failed, so it is looked up first.
        if (auto it = _pending.find(name); it != _pending.end()) {
            inMemory = it->second.object;
        } else if (auto failed = _unwritten.find(name); failed != _unwritten.end()) {
            inMemory = failed->second;
        }
    }
    if (inMemory)
        return nlohmann::json(*inMemory);
    return LoadFromDisk(name);
}

// Lets a caller turn down the object it loaded and get the backup in its place. The main file is
// moved aside first, so the next Load does not return it again.
std::optional<nlohmann::json> FileSaveStore::Reject(const std::string& name, const std::string& reason) {
    if (!CheckName(name, "reject"))
        return std::nullopt;
    {
        std::lock_guard lock(_mutex);
        if (_pending.count(name) || _unwritten.count(name)) {
            // This run wrote it: there is no file of its own to blame.
            LOG_ERROR(kTag, "'%s' written this run is unusable (%s); nothing kept aside", name.c_str(),
                      reason.c_str());
            return std::nullopt;
        }
        // With the mark gone, Write parses whatever file is at this path before making it the
        // backup.
        _verified.erase(name);
    }
    std::string path = PathOf(name);
    if (PathExists(path))
        KeepAside(path, reason);
    return LoadBackup(name, true);
}

// The entry of a write in progress stays in _pending until the write ends, so this waits for it
// too. A failed write also ends the wait. Calling this from the write hook would block forever,
// since the hook runs on the writer thread.
void FileSaveStore::Flush() {
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [&] { return _pending.empty(); });
}

std::optional<nlohmann::json> FileSaveStore::LoadFromDisk(const std::string& name) {
    std::string path = PathOf(name);
    int error = 0;
    std::optional<std::string> text = ReadWholeFile(path, &error);
    bool mainFailed = false;
    if (text) {
        std::string reason;
        if (auto parsed = ParseStoredJson(*text, &reason)) {
            MarkVerified(name);
            return parsed;
        }
        mainFailed = true;
        // Only text that was read but does not parse is moved aside; a file that cannot be read
        // stays where it is.
        KeepAside(path, reason);
    } else if (error != ENOENT) {
        mainFailed = true;
        LOG_ERROR(kTag, "'%s' cannot be read: %s", path.c_str(), std::strerror(error));
    }

    // A main file that does not exist is no failure, so a first run without any save gives nullopt
    // with no error logged.
    return LoadBackup(name, mainFailed);
}

// mainFailed decides only whether a missing backup is logged as an error; the backup is tried
// either way.
std::optional<nlohmann::json> FileSaveStore::LoadBackup(const std::string& name, bool mainFailed) {
    std::string backup = PathOf(name) + ".bak";
    std::optional<std::string> backupText = ReadWholeFile(backup);
    if (!backupText) {
        if (mainFailed)
            LOG_ERROR(kTag, "'%s' has no backup to load instead; no object", name.c_str());
        return std::nullopt;
    }
    std::string reason;
    if (auto parsed = ParseStoredJson(*backupText, &reason)) {
        LOG_WARN(kTag, "'%s': loaded the previous generation from '%s'", name.c_str(), backup.c_str());
        return parsed;
    }
    KeepAside(backup, reason);
    LOG_ERROR(kTag, "'%s': the backup does not parse either; no object", name.c_str());
    return std::nullopt;
}

// False means the file is still in place. Write relies on this to give up rather than replace it.
bool FileSaveStore::KeepAside(const std::string& path, const std::string& reason) {
    std::string aside = CorruptAsidePath(path);
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        LOG_ERROR(kTag, "'%s' does not parse (%s) and cannot be moved aside: %s", path.c_str(),
                  reason.c_str(), std::strerror(errno));
        return false;
    }
    LOG_ERROR(kTag, "'%s' does not parse (%s); kept aside as '%s'", path.c_str(), reason.c_str(),
              aside.c_str());
    return true;
}

void FileSaveStore::WriterLoop() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [&] { return _stop || !_queue.empty(); });
        // Tested after the wait and without regard to _stop, so names still queued at shutdown are
        // written first.
        if (_queue.empty())
            break;  // stopping with nothing left
        std::string name = std::move(_queue.front());
        _queue.pop_front();
        Pending& pending = _pending[name];
        // Cleared before the write, so a Save arriving during it queues the name again. Object and
        // sequence are copied out because such a Save replaces both.
        pending.queued = false;
        ObjectPtr object = pending.object;
        uint64_t sequence = pending.sequence;
        lock.unlock();

        // Runs on this thread with the lock released, so other threads can save and load in the
        // meantime.
        if (_beforeWrite)
            _beforeWrite(name, nlohmann::json(*object));
        std::string error;
        bool written = Write(name, *object, &error);
        if (!written) {
            LOG_ERROR(kTag, "'%s' was not saved (%s); it stays in memory for this run", name.c_str(),
                      error.c_str());
        }

        lock.lock();
        auto it = _pending.find(name);
        // If save 1 is being written when save 2 arrives, the sequences differ and the entry stays
        // for its next turn. Only the outcome of the newest save may touch _unwritten.
        if (it != _pending.end() && it->second.sequence == sequence) {
            _pending.erase(it);
            if (written) {
                _unwritten.erase(name);
            } else {
                // From here Load keeps returning the object until a later save of this name
                // succeeds.
                _unwritten[name] = object;
            }
        }
        if (_pending.empty())
            _idle.notify_all();
    }
}

// Must be called without _mutex, which IsVerified and MarkVerified take themselves. The text goes
// in full to a ".tmp" file before the rename, so a failure on the way leaves the current file's
// content untouched.
bool FileSaveStore::Write(const std::string& name, const nlohmann::ordered_json& object, std::string* error) {
    std::string text;
    try {
        text = object.dump();
    } catch (const nlohmann::ordered_json::type_error&) {
        // Text from the player (a typed name) may carry bytes that are not UTF-8.
        LOG_WARN(kTag, "'%s' holds text that is not UTF-8; the bad bytes are saved as U+FFFD", name.c_str());
        // Compact like the plain dump above; only the handling of bad bytes differs.
        text = object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }
    std::string path = PathOf(name);
    std::string temp = path + ".tmp";
    if (!WriteFileSynced(temp, text, error))
        return false;
    if (PathExists(path) && !IsVerified(name)) {
        // A file this run has not seen parse must not become the backup nor vanish unseen.
        int readError = 0;
        std::optional<std::string> current = ReadWholeFile(path, &readError);
        std::string reason = current ? "" : std::strerror(readError);
        if (!current || !ParseStoredJson(*current, &reason)) {
            // Once the bad file is moved aside, BackUpCurrent finds nothing at the path and the
            // existing backup survives.
            if (!KeepAside(path, reason)) {
                *error = "the current file cannot be kept aside";
                unlink(temp.c_str());
                return false;
            }
        }
    }
    // Has to come before the rename, which takes the path away from the current file.
    BackUpCurrent(name);
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        *error = "cannot rename '" + temp + "': " + std::strerror(errno);
        unlink(temp.c_str());
        return false;
    }
    std::string syncError;
    // Only a warning, as the new file is already in place by now.
    if (!SyncFolder(_folder, &syncError))
        LOG_WARN(kTag, "%s", syncError.c_str());
    // The text came from dump, so the next Write can skip reading and parsing this file.
    MarkVerified(name);
    return true;
}

// Losing the backup is only warned about and does not stop the save. The old backup is replaced by
// a rename at the end, so it stays in place until the new one is complete.
void FileSaveStore::BackUpCurrent(const std::string& name) {
    std::string path = PathOf(name);
    if (!PathExists(path))
        return;
    std::string backup = path + ".bak";
    std::string temp = backup + ".tmp";
    // Clears a leftover from an interrupted run, since link fails when its target exists.
    unlink(temp.c_str());
    // A second link to the current file keeps it without copying; the copy is
    // for file systems without hard links.
    if (link(path.c_str(), temp.c_str()) != 0) {
        std::string copyError;
        std::optional<std::string> current = ReadWholeFile(path);
        if (!current || !WriteFileSynced(temp, *current, &copyError)) {
            LOG_WARN(kTag, "the previous generation of '%s' is not kept: %s", name.c_str(),
                     current ? copyError.c_str() : "cannot read it");
            return;
        }
    }
    if (std::rename(temp.c_str(), backup.c_str()) != 0) {
        LOG_WARN(kTag, "the previous generation of '%s' is not kept: %s", name.c_str(), std::strerror(errno));
        unlink(temp.c_str());
    }
}

bool FileSaveStore::IsVerified(const std::string& name) {
    std::lock_guard lock(_mutex);
    return _verified.count(name) != 0;
}

void FileSaveStore::MarkVerified(const std::string& name) {
    std::lock_guard lock(_mutex);
    _verified.insert(name);
}

}  // namespace engine
