/*
 * Keeps preferences in a map and mirrors changes to SQLite. TryOpen judges the file, loads its
 * rows into _values and prepares the write statements; the constructor answers a bad outcome by
 * moving the file aside, reading it through LoadReadOnly or running from memory. Setters and
 * deletes change the map first and then step a prepared statement, unless _db is null. While
 * _readOnly is set, changed keys collect in _unsaved until TryWriteBack reopens the file and
 * replays them. Each open that does not succeed must be followed by CloseDatabase, and the
 * checkpointer starts only after one that does.
 */
#include "engine/storage/SqlitePrefs.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

#include "engine/core/Log.h"
#include "engine/storage/SqliteHelpers.h"
#include "engine/storage/StorageFiles.h"

namespace engine {
namespace {

constexpr const char* kTag = "Prefs";
// These numbers must also match the order of alternatives in Value, because Put writes the
// variant's index as the kind. Reordering either side would make LoadRows skip or misread rows.
constexpr int kKindInt = 0;
constexpr int kKindFloat = 1;
constexpr int kKindString = 2;

// Contents that are not a preference database; anything else (permissions,
// I/O) leaves the file alone, since it may well be fine on the next run.
bool IsBadFileCode(int rc) {
    // Extended result codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267,
    // and 267 & 0xff gives 11, SQLITE_CORRUPT.
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

// NULL text counts as no match. ASCII case is ignored, as SQLite does for identifiers, so a column
// declared as KEY text still fits.
bool SameName(const unsigned char* text, const char* expected) {
    return text && sqlite3_stricmp(reinterpret_cast<const char*>(text), expected) == 0;
}

// A stat that fails for whatever reason reads as absent with size 0, so TryOpen can treat a
// missing WAL like an empty one.
off_t FileSize(const std::string& path, bool* exists) {
    struct stat st;
    *exists = stat(path.c_str(), &st) == 0;
    return *exists ? st.st_size : 0;
}

}  // namespace

// Leaves _path empty and _db null: changes end at the map, and CanSave still reports true.
SqlitePrefs::SqlitePrefs() = default;

SqlitePrefs::SqlitePrefs(std::string path) : _path(std::move(path)) {
    std::string error;
    OpenOutcome outcome = TryOpen(&error);
    if (outcome == OpenOutcome::BadFile) {
        // The connection has to be gone before the rename, or it would go on using the moved file.
        CloseDatabase();
        _values.clear();
        KeepBadFileAside(error);
        // A path that is still occupied means the move failed, so the bad file is not opened for
        // writing. Only a vacant path gets the second attempt, which creates a new database.
        outcome = bool(std::filesystem::exists(_path)) ? OpenOutcome::Failed : TryOpen(&error);
    }
    if (outcome != OpenOutcome::Ok) {
        CloseDatabase();
        _values.clear();
        std::string readError;
        // _readOnly is set only when the rows could be read. Otherwise it stays false,
        // TryWriteBack returns at once and the file is not tried again in this run.
        if (std::filesystem::exists(_path) && LoadReadOnly(&readError)) {
            _readOnly = true;
            // The open has just failed, so changes wait a full interval before the first retry;
            // Save may retry sooner.
            _nextRetry = std::chrono::steady_clock::now() + kRetryInterval;
            LOG_ERROR(kTag,
                      "'%s' cannot be written (%s); its %zu preferences are read, and changes are kept until "
                      "it can be written again",
                      _path.c_str(), error.c_str(), _values.size());
            return;
        }
        _values.clear();
        LOG_ERROR(kTag, "'%s' cannot be opened (%s); preferences live in memory for this run", _path.c_str(),
                  error.c_str());
        return;
    }
    _checkpointer.Start(_db, _path);
}

bool SqlitePrefs::LoadReadOnly(std::string* error) {
    // A read-only connection first (it sees the WAL); it needs the -shm index,
    // which a full or read-only folder may not let it create. Then the file
    // alone as immutable: what a WAL left by a killed run holds stays there
    // for the next writable open to replay.
    const std::string immutable = "file:" + _path + "?immutable=1";
    const struct {
        const char* name;
        int flags;
    } attempts[] = {{_path.c_str(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX},
                    {immutable.c_str(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI}};
    for (const auto& attempt : attempts) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(attempt.name, &db, attempt.flags, nullptr);
        bool hasTable = false;
        // Ok with hasTable false means an empty database: there are no rows to load, and the
        // attempt succeeds with an empty map.
        bool ok = rc == SQLITE_OK && CheckLayout(db, false, &hasTable, error) == OpenOutcome::Ok &&
                  (!hasTable || LoadRows(db, error, &rc));
        if (rc != SQLITE_OK && error->empty())
            *error = SqliteErrorText(db, rc);
        // SQLite can hand back a handle even when the open failed, so it is closed on every path.
        sqlite3_close(db);
        if (ok)
            return true;
        // LoadRows may have stopped halfway; its rows must not mix with those of the next attempt.
        _values.clear();
    }
    return false;
}

// Call this after the map has changed, because the write-back takes its values from there. Only
// the key is noted: ten changes of one key become one write, and a noted key missing from the map
// stands for a deletion.
void SqlitePrefs::NoteUnsaved(const std::string& key) {
    _unsaved.insert(key);
    TryWriteBack(false);
}

void SqlitePrefs::TryWriteBack(bool now) {
    if (!_readOnly)
        return;
    const auto clock = std::chrono::steady_clock::now();
    if (!now && clock < _nextRetry)
        return;
    // Moved on before the attempt so that a failing one counts too: after a try at 100 s, a change
    // at 110 s returns above and one at 130 s tries again.
    _nextRetry = clock + kRetryInterval;
    // The run's values win for the keys it changed; the file's for the rest.
    std::unordered_map<std::string, Value> mine = std::move(_values);
    // A moved-from map has no guaranteed contents, and LoadRows adds to whatever it finds here.
    _values.clear();
    std::string error;
    if (TryOpen(&error) != OpenOutcome::Ok) {
        // A BadFile outcome ends here as well: the file stays where it is and the run goes on with
        // its own values, still read-only.
        CloseDatabase();
        _values = std::move(mine);
        return;
    }
    // Has to be cleared before the replay. Otherwise Put and DeleteKey would insert into _unsaved
    // while it is being iterated and call back into this method.
    _readOnly = false;
    // The wipe goes before the single keys so that later changes survive it: with a and b in the
    // file, DeleteAll followed by setting c leaves just c after the write-back.
    if (_unsavedDeleteAll) {
        Run(_deleteAll, "delete", "*");
        _values.clear();
    }
    // With a=1, b=2, c=3 in the file and a run that set a to 5 and deleted b, the result is a=5,
    // c=3: a is found in mine, b is not, and c was loaded by TryOpen and is left alone.
    for (const std::string& key : _unsaved) {
        auto it = mine.find(key);
        if (it != mine.end()) {
            Put(key, it->second);
        } else {
            DeleteKey(key);
        }
    }
    LOG_INFO(kTag, "'%s' takes writes again; %zu changed preferences written", _path.c_str(),
             _unsaved.size());
    _unsaved.clear();
    _unsavedDeleteAll = false;
    _checkpointer.Start(_db, _path);
}

SqlitePrefs::~SqlitePrefs() {
    // The pointer is cleared only when it names this store, so destroying another one leaves the
    // current store registered.
    if (RunContext::Current().prefs == this)
        RunContext::Current().prefs = nullptr;
    // The worker's connection closes last, so SQLite's final checkpoint runs there.
    CloseDatabase();
    _checkpointer.Stop();
}

// Whether `db` is a preference database: intact (when `integrity`), and either
// empty or holding the prefs table in the layout outside tools read.
SqlitePrefs::OpenOutcome SqlitePrefs::CheckLayout(sqlite3* db, bool integrity, bool* hasTable,
                                                  std::string* error) {
    int rc = SQLITE_OK;
    auto fail = [&](int code) {
        *error = SqliteErrorText(db, code);
        return IsBadFileCode(code) ? OpenOutcome::BadFile : OpenOutcome::Failed;
    };
    if (integrity) {
        // This scans the database, so only the probe in TryOpen asks for it. A sound file answers
        // with one row, ok; otherwise the first row describes a problem and goes into the error.
        std::vector<std::string> check = SqliteQueryColumn(db, "PRAGMA quick_check", &rc);
        if (rc != SQLITE_OK)
            return fail(rc);
        if (check.empty() || check[0] != "ok") {
            *error = "integrity check failed: " + (check.empty() ? std::string("no answer") : check[0]);
            return OpenOutcome::BadFile;
        }
    }
    sqlite3_stmt* info = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &info, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc);
    int columns = 0;
    bool layoutOk = true;
    while ((rc = sqlite3_step(info)) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(info, 1);
        const unsigned char* type = sqlite3_column_text(info, 2);
        int notNull = sqlite3_column_int(info, 3);
        int pk = sqlite3_column_int(info, 5);
        switch (columns) {
            case 0:
                // pk is the column's 1-based place in the primary key, or 0 outside it, so a key
                // that is only the second part of a compound key is refused.
                layoutOk = layoutOk && SameName(name, "key") && SameName(type, "TEXT") && pk == 1;
                break;
            case 1:
                layoutOk = layoutOk && SameName(name, "kind") && SameName(type, "INTEGER") && notNull;
                break;
            case 2:
                layoutOk = layoutOk && SameName(name, "value") && pk == 0;
                break;
            default:
                layoutOk = false;
        }
        ++columns;
    }
    sqlite3_finalize(info);
    if (rc != SQLITE_DONE)
        return fail(rc);
    // The count is needed besides layoutOk: a table with just key and kind passes both cases and
    // is caught only by columns being 2.
    if (columns != 0 && (!layoutOk || columns != 3)) {
        *error = "the prefs table has another layout";
        return OpenOutcome::BadFile;
    }
    std::vector<std::string> tables =
        SqliteQueryColumn(db, "SELECT name FROM sqlite_master WHERE type='table' LIMIT 1", &rc);
    if (rc != SQLITE_OK)
        return fail(rc);
    // One table is enough to show that the file belongs to something else, and creating prefs in
    // it would change foreign data.
    if (columns == 0 && !tables.empty()) {
        *error = "it holds table '" + tables[0] + "' but no prefs table";
        return OpenOutcome::BadFile;
    }
    *hasTable = columns != 0;
    return OpenOutcome::Ok;
}

// On Ok, _db is open, _values holds the rows and the three statements are ready. On the other
// outcomes a handle, statements or some rows may be left over, and the caller has to close and
// clear them. BadFile lets the constructor move the path aside, even a folder; Failed leaves it in
// place.
SqlitePrefs::OpenOutcome SqlitePrefs::TryOpen(std::string* error) {
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(_path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    if (ec) {
        *error = "cannot create folder: " + ec.message();
        return OpenOutcome::Failed;
    }
    bool exists = false, walExists = false;
    off_t size = FileSize(_path, &exists);
    // Committed changes can still sit in the WAL alone, so a 0-byte file beside a WAL with
    // contents is probed, not taken as new.
    off_t walSize = FileSize(_path + "-wal", &walExists);
    if (exists && std::filesystem::is_directory(_path, ec)) {
        *error = "it is a folder";
        return OpenOutcome::BadFile;
    }
    // An empty file holds nothing to lose: a run killed while SQLite created
    // the store leaves one before the WAL switch writes its header. SQLite
    // takes it as a new database.
    if (exists && !(size == 0 && walSize == 0)) {
        // Judge the file through a read-only connection first: a read-write one
        // would switch its journal and, on close, fold or delete its WAL, so the
        // bad file would no longer be the one kept aside.
        sqlite3* probe = nullptr;
        int rc = sqlite3_open_v2(_path.c_str(), &probe, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        OpenOutcome judged = OpenOutcome::Ok;
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(probe, 1);
            bool hasTable = false;
            judged = CheckLayout(probe, true, &hasTable, error);
        } else if (IsBadFileCode(rc)) {
            *error = SqliteErrorText(probe, rc);
            judged = OpenOutcome::BadFile;
        }
        sqlite3_close(probe);
        // Anything but bad contents (a hot journal to roll back, say) is left to the read-write open.
        if (judged == OpenOutcome::BadFile)
            return judged;
    }

    int rc = sqlite3_open_v2(_path.c_str(), &_db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // _db may be non-null even now; the error text is read from it, and the caller closes it.
    if (rc != SQLITE_OK) {
        *error = SqliteErrorText(_db, rc);
        return IsBadFileCode(rc) ? OpenOutcome::BadFile : OpenOutcome::Failed;
    }
    sqlite3_extended_result_codes(_db, 1);
    // The checkpoint worker has its own connection to this file. A statement that meets a lock
    // waits up to 100 ms before it fails with SQLITE_BUSY.
    sqlite3_busy_timeout(_db, kSqliteBusyTimeoutMs);

    auto fail = [&](int code) {
        *error = SqliteErrorText(_db, code);
        return IsBadFileCode(code) ? OpenOutcome::BadFile : OpenOutcome::Failed;
    };
    // Checked again because the probe is skipped for a missing or empty file and may have ended in
    // Failed. The integrity scan is not repeated.
    bool hasTable = false;
    OpenOutcome checked = CheckLayout(_db, false, &hasTable, error);
    if (checked != OpenOutcome::Ok)
        return checked;

    // Only now that the file is known to be ours may it change.
    std::vector<std::string> mode = SqliteQueryColumn(_db, "PRAGMA journal_mode=WAL", &rc);
    if (rc != SQLITE_OK)
        return fail(rc);
    if (mode.empty() || mode[0] != "wal") {
        LOG_WARN(kTag, "'%s' stays in journal mode '%s'", _path.c_str(),
                 mode.empty() ? "?" : mode[0].c_str());
    }
    rc = sqlite3_exec(_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc);
    // The table must exist before LoadRows, whose SELECT could not be prepared without it.
    if (!hasTable) {
        rc = sqlite3_exec(_db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)",
                          nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return fail(rc);
    }

    if (!LoadRows(_db, error, &rc))
        return IsBadFileCode(rc) ? OpenOutcome::BadFile : OpenOutcome::Failed;

    // The kind is updated along with the value, so a key that held an int and now gets a string
    // keeps one row with a matching kind.
    const char* upsert =
        "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
        "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
    // These live until CloseDatabase finalizes them; the persistent flag tells SQLite to expect
    // long use.
    if ((rc = sqlite3_prepare_v3(_db, upsert, -1, SQLITE_PREPARE_PERSISTENT, &_upsert, nullptr)) !=
            SQLITE_OK ||
        (rc = sqlite3_prepare_v3(_db, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                                 &_delete, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v3(_db, "DELETE FROM prefs", -1, SQLITE_PREPARE_PERSISTENT, &_deleteAll,
                                 nullptr)) != SQLITE_OK) {
        return fail(rc);
    }
    return OpenOutcome::Ok;
}

// Adds the rows to _values without clearing it first. A row that does not fit is counted and
// passed over, so one odd row does not cost the others; only an SQLite error returns false, with
// its code in *rc.
bool SqlitePrefs::LoadRows(sqlite3* db, std::string* error, int* rc) {
    sqlite3_stmt* select = nullptr;
    *rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1, &select, nullptr);
    if (*rc != SQLITE_OK) {
        *error = SqliteErrorText(db, *rc);
        return false;
    }
    int skipped = 0;
    while ((*rc = sqlite3_step(select)) == SQLITE_ROW) {
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        // SQLite allows NULL in a TEXT primary key, and such a row has no name to be read by.
        if (!keyText) {
            ++skipped;
            continue;
        }
        // The length is asked for after the text, since fetching the text may convert the value
        // and change its size.
        std::string key(keyText, static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        int kind = sqlite3_column_int(select, 1);
        int type = sqlite3_column_type(select, 2);
        if (kind == kKindInt && type == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(select, 2);
            // Skipped, not narrowed: 2147483648 would not fit an int and could come back as a
            // negative number.
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
                ++skipped;
                continue;
            }
            _values[key] = static_cast<int>(v);
        } else if (kind == kKindFloat && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            _values[key] = static_cast<float>(sqlite3_column_double(select, 2));
        } else if (kind == kKindFloat && type == SQLITE_NULL) {
            // SQLite stores NaN as NULL.
            _values[key] = std::numeric_limits<float>::quiet_NaN();
        } else if (kind == kKindString && (type == SQLITE_TEXT || type == SQLITE_BLOB)) {
            const char* bytes = type == SQLITE_TEXT
                                    ? reinterpret_cast<const char*>(sqlite3_column_text(select, 2))
                                    : static_cast<const char*>(sqlite3_column_blob(select, 2));
            // SQLite returns a null pointer for a zero-length blob, which becomes an empty string
            // here.
            _values[key] =
                std::string(bytes ? bytes : "", static_cast<size_t>(sqlite3_column_bytes(select, 2)));
        } else {
            ++skipped;
        }
    }
    sqlite3_finalize(select);
    // The loop also ends on an error, so only SQLITE_DONE proves that the last row was reached.
    if (*rc != SQLITE_DONE) {
        *error = SqliteErrorText(db, *rc);
        return false;
    }
    *rc = SQLITE_OK;
    // Ignored rows stay in the file but not in the map: HasKey says false for them until the key
    // is set again, which overwrites the row.
    if (skipped > 0) {
        LOG_WARN(kTag, "'%s': %d rows with an unknown kind or a mismatched value were ignored", _path.c_str(),
                 skipped);
    }
    return true;
}

void SqlitePrefs::KeepBadFileAside(const std::string& reason) {
    // The name is settled before the first rename, so the main file and its companions keep
    // matching names and can still be opened together.
    std::string aside = CorruptAsidePath(_path, {"-wal", "-shm"});
    // The main file goes first: if it cannot be moved, its WAL stays beside it. A file that is
    // already gone counts as moved.
    if (std::rename(_path.c_str(), aside.c_str()) != 0 && errno != ENOENT) {
        LOG_ERROR(kTag, "'%s' cannot be read (%s) and cannot be moved aside: %s", _path.c_str(),
                  reason.c_str(), std::strerror(errno));
        return;
    }
    // Left behind, these would carry the very names SQLite looks for beside the fresh database.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::string companion = _path + suffix;
        if (std::rename(companion.c_str(), (aside + suffix).c_str()) != 0 && errno != ENOENT) {
            LOG_ERROR(kTag, "'%s' cannot be moved aside: %s", companion.c_str(), std::strerror(errno));
        }
    }
    LOG_ERROR(kTag, "'%s' cannot be read (%s); kept aside as '%s', a fresh store starts", _path.c_str(),
              reason.c_str(), aside.c_str());
}

void SqlitePrefs::CloseDatabase() {
    // Statements go before the connection, because sqlite3_close refuses with SQLITE_BUSY while
    // one is open. Finalizing null does nothing, so this also works after a partial open or a
    // second time.
    for (sqlite3_stmt** statement : {&_upsert, &_delete, &_deleteAll}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (_db) {
        sqlite3_wal_hook(_db, nullptr, nullptr);
        int rc = sqlite3_close(_db);
        if (rc != SQLITE_OK)
            LOG_ERROR(kTag, "closing '%s' failed: %s", _path.c_str(), sqlite3_errstr(rc));
        _db = nullptr;
    }
}

int SqlitePrefs::GetInt(const std::string& key, int fallback) const {
    auto it = _values.find(key);
    if (it == _values.end())
        return fallback;
    // Kinds are not converted: after SetFloat of 3.0 this gives the fallback, not 3.
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : fallback;
}

float SqlitePrefs::GetFloat(const std::string& key, float fallback) const {
    auto it = _values.find(key);
    if (it == _values.end())
        return fallback;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : fallback;
}

std::string SqlitePrefs::GetString(const std::string& key, const std::string& fallback) const {
    auto it = _values.find(key);
    if (it == _values.end())
        return fallback;
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : fallback;
}

void SqlitePrefs::SetInt(const std::string& key, int value) {
    Put(key, value);
}
void SqlitePrefs::SetFloat(const std::string& key, float value) {
    Put(key, value);
}
void SqlitePrefs::SetString(const std::string& key, const std::string& value) {
    Put(key, value);
}

bool SqlitePrefs::HasKey(const std::string& key) const {
    // Counts a key of whatever kind, so this can be true while a getter of another kind returns
    // its fallback.
    return _values.count(key) != 0;
}

void SqlitePrefs::Put(const std::string& key, Value value) {
    auto [it, inserted] = _values.insert_or_assign(key, std::move(value));
    (void)inserted;
    if (_readOnly)
        NoteUnsaved(key);
    if (!_db)
        return;
    const Value& stored = it->second;
    sqlite3_bind_text(_upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    // The index is 0, 1 or 2 for int, float or string, the same numbers LoadRows compares with.
    sqlite3_bind_int(_upsert, 2, static_cast<int>(stored.index()));
    if (const int* i = std::get_if<int>(&stored)) {
        sqlite3_bind_int(_upsert, 3, *i);
    } else if (const float* f = std::get_if<float>(&stored)) {
        // float -> double -> float is exact.
        sqlite3_bind_double(_upsert, 3, static_cast<double>(*f));
    } else {
        const std::string& s = std::get<std::string>(stored);
        sqlite3_bind_text(_upsert, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    Run(_upsert, "write", key);
}

void SqlitePrefs::DeleteKey(const std::string& key) {
    _values.erase(key);
    if (_readOnly)
        NoteUnsaved(key);
    if (!_db)
        return;
    // SQLITE_STATIC keeps the pointer without copying; key outlives the step that Run performs
    // next.
    sqlite3_bind_text(_delete, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    Run(_delete, "delete", key);
}

void SqlitePrefs::DeleteAll() {
    _values.clear();
    if (_readOnly) {
        // The wipe covers keys noted earlier, so only changes made after it need replaying.
        _unsaved.clear();
        _unsavedDeleteAll = true;
        TryWriteBack(false);
    }
    if (!_db)
        return;
    Run(_deleteAll, "delete", "*");
}

// Expects a statement that is already bound and returns no rows. Outside a transaction, the step
// that gives SQLITE_DONE has also committed the change.
void SqlitePrefs::Run(sqlite3_stmt* statement, const char* what, const std::string& key) {
    int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) {
        LOG_ERROR(kTag, "%s of '%s' failed: %s; the value holds in memory for this run", what, key.c_str(),
                  SqliteErrorText(_db, rc).c_str());
    }
    // Needed after a failure too: SQLite rejects new bindings on a statement that has been stepped
    // and not reset.
    sqlite3_reset(statement);
}

void SqlitePrefs::Save() {
    // Passing true skips the retry interval, so a pause or quit tries the file even right after a
    // failed attempt. If that fails, _db is still null and there is nothing to checkpoint.
    TryWriteBack(true);
    if (!_db)
        return;
    _checkpointer.CheckpointNow(_db);
}

}  // namespace engine
