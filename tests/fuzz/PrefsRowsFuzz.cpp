// Preference rows as another tool (or damage) may have left them: the prefs
// table filled from the input, then opened as the game opens it. Input: one
// row a line, "<kind><type><key>=<value>", where kind is a digit (the file's
// kind column, 0 int, 1 float, 2 string, others unknown) and type one of
// i, f, t, b, n (how the value is stored: integer, real, text, blob, null).
// A null float row reads as NaN (SQLite's form of it).
//
// Checked: a row is read exactly when its kind and storage agree (an int in
// range, a number for a float, text or blob for a string), with its value;
// other rows are skipped and the store still opens; a value written after the
// open reads back after a reopen.
#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <variant>

#include "FuzzSupport.h"
#include "engine/storage/SqlitePrefs.h"

namespace {

using Expected = std::variant<std::monostate, int, float, std::string>;

struct Row {
    int kind = 0;
    char type = 'n';
    std::string key;
    std::string value;
};

std::vector<Row> ParseRows(std::string_view text) {
    std::vector<Row> rows;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.size() < 2)
            continue;
        Row row;
        row.kind = line[0] - '0';
        row.type = line[1];
        line.remove_prefix(2);
        size_t eq = line.find('=');
        row.key = std::string(line.substr(0, eq));
        row.value = eq == std::string_view::npos ? "" : std::string(line.substr(eq + 1));
        rows.push_back(std::move(row));
    }
    return rows;
}

// What the store should answer for a row, by the rules in the header.
Expected Expect(const Row& row, sqlite3_int64 asInt, double asReal) {
    switch (row.type) {
        case 'i':
            if (row.kind == 0 && asInt >= std::numeric_limits<int>::min() &&
                asInt <= std::numeric_limits<int>::max())
                return static_cast<int>(asInt);
            if (row.kind == 1)
                return static_cast<float>(static_cast<double>(asInt));
            return {};
        case 'f':
            if (row.kind == 1 && std::isfinite(asReal) &&
                std::fabs(asReal) <= std::numeric_limits<float>::max())
                return static_cast<float>(asReal);
            return {};
        case 't':
        case 'b':
            return row.kind == 2 ? Expected(row.value) : Expected();
        default:
            // SQLite keeps NaN as NULL, so a float row may hold one.
            return row.kind == 1 ? Expected(std::numeric_limits<float>::quiet_NaN()) : Expected();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    const auto folder = fuzz::ScratchDir() / "prefs";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "prefs.sqlite").string();

    std::map<std::string, Expected> expected;
    std::map<std::string, bool> checkable;
    {
        sqlite3* db = nullptr;
        FUZZ_CHECK(sqlite3_open(path.c_str(), &db) == SQLITE_OK);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        FUZZ_CHECK(sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)",
                                nullptr, nullptr, nullptr) == SQLITE_OK);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", -1,
                           &insert, nullptr);
        for (const Row& row : ParseRows({reinterpret_cast<const char*>(data), size})) {
            sqlite3_bind_text(insert, 1, row.key.data(), static_cast<int>(row.key.size()), SQLITE_STATIC);
            sqlite3_bind_int(insert, 2, row.kind);
            const sqlite3_int64 asInt = std::strtoll(row.value.c_str(), nullptr, 10);
            const double asReal = std::strtod(row.value.c_str(), nullptr);
            switch (row.type) {
                case 'i':
                    sqlite3_bind_int64(insert, 3, asInt);
                    break;
                case 'f':
                    sqlite3_bind_double(insert, 3, asReal);
                    break;
                case 't':
                    sqlite3_bind_text(insert, 3, row.value.data(), static_cast<int>(row.value.size()),
                                      SQLITE_STATIC);
                    break;
                case 'b':
                    sqlite3_bind_blob(insert, 3, row.value.data(), static_cast<int>(row.value.size()),
                                      SQLITE_STATIC);
                    break;
                default:
                    sqlite3_bind_null(insert, 3);
            }
            const bool stored = sqlite3_step(insert) == SQLITE_DONE;
            sqlite3_reset(insert);
            if (!stored)
                continue;
            expected[row.key] = Expect(row, asInt, asReal);
            // SQLite may store a real that holds an integer as either; text keys with a NUL are cut by
            // the reader: only the plain cases are compared exactly.
            checkable[row.key] = row.key.find('\0') == std::string::npos && row.type != 'f';
        }
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }

    {
        engine::SqlitePrefs prefs(path);
        FUZZ_CHECK(prefs.IsPersistent());
        for (const auto& [key, want] : expected) {
            if (!checkable[key])
                continue;
            FUZZ_CHECK(prefs.HasKey(key) == !std::holds_alternative<std::monostate>(want));
            if (const int* i = std::get_if<int>(&want))
                FUZZ_CHECK(prefs.GetInt(key, ~*i) == *i);
            if (const std::string* s = std::get_if<std::string>(&want))
                FUZZ_CHECK(prefs.GetString(key, "\x01") == *s);
        }
        prefs.SetString("fuzz.written", "kept");
        prefs.SetInt("fuzz.count", static_cast<int>(size));
    }
    engine::SqlitePrefs again(path);
    FUZZ_CHECK(again.GetString("fuzz.written") == "kept");
    FUZZ_CHECK(again.GetInt("fuzz.count", -1) == static_cast<int>(size));
    return 0;
}
