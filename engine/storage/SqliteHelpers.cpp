/*
 * Turns SQLite result codes into log text and collects the first column of a query.
 */
#include "engine/storage/SqliteHelpers.h"

#include <sqlite3.h>

namespace engine {

std::string SqliteErrorText(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return text + " (code " + std::to_string(rc) + ")";
}

std::vector<std::string> SqliteQueryColumn(sqlite3* db, const char* sql, int* rc) {
    std::vector<std::string> out;
    sqlite3_stmt* statement = nullptr;
    *rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (*rc != SQLITE_OK)
        return out;
    // A NULL column becomes an empty string. On a step error the rows read so far are still
    // returned, so callers must check *rc, where SQLITE_DONE is reported as SQLITE_OK.
    while ((*rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    if (*rc == SQLITE_DONE)
        *rc = SQLITE_OK;
    sqlite3_finalize(statement);
    return out;
}

}  // namespace engine
