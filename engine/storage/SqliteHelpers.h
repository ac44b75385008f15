// Small SQLite helpers the preference store and its checkpoint worker share.
#pragma once

#include <string>
#include <vector>

struct sqlite3;

namespace engine {

// How long a connection waits on another's lock before giving up.
constexpr int kSqliteBusyTimeoutMs = 100;

// The connection's last error (or the code's text without one), with the code.
std::string SqliteErrorText(sqlite3* db, int rc);

// Runs `sql` and returns its rows' first columns; *rc is the final step code.
std::vector<std::string> SqliteQueryColumn(sqlite3* db, const char* sql, int* rc);

}  // namespace engine
