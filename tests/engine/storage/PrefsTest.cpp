/*
 * Checks the Prefs key-value store from two sides: through its own calls, and through the SQLite
 * file it leaves on disk, which RawDb opens directly. The durability tests write in a fresh
 * TempFolder, end the store's lifetime, open the same folder again and compare, so the second read
 * has to come from the file. Put and Holds carry typed values through that path, and the
 * PrefsCorruption cases damage the file between the two opens. A LogRecorder sees just the
 * messages sent while it is alive, so it is built before the open or write whose errors matter.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <variant>

#include "engine/core/Random.h"
#include "engine/storage/Prefs.h"
#include "tests/engine/storage/StorageTestSupport.h"

using engine::Prefs;
using storagetest::LogRecorder;
using storagetest::ReadFile;
using storagetest::TempFolder;
using storagetest::WriteFile;

namespace {

using Stored = std::variant<int, float, std::string>;

// A variant holds one alternative, so one of the three branches runs. The C++ type of the value
// picks the setter: in EdgeValues, 0 goes through SetInt and 0.1f through SetFloat.
void Put(Prefs& prefs, const std::string& key, const Stored& value) {
    if (auto i = std::get_if<int>(&value))
        prefs.SetInt(key, *i);
    if (auto f = std::get_if<float>(&value))
        prefs.SetFloat(key, *f);
    if (auto s = std::get_if<std::string>(&value))
        prefs.SetString(key, *s);
}

// Floats compare bit for bit (-0 is not 0); any NaN matches NaN.
::testing::AssertionResult Holds(const Prefs& prefs, const std::string& key, const Stored& value) {
    // The getters answer a missing key with the fallback, so presence is tested separately; this
    // gives absence its own message.
    if (!prefs.HasKey(key))
        return ::testing::AssertionFailure() << "'" << key << "' is missing";
    if (auto i = std::get_if<int>(&value)) {
        // The complement differs from the expected value for each int, so a returned fallback
        // cannot pass as a match: 0 is read with fallback -1, and the largest int with the
        // smallest.
        int got = prefs.GetInt(key, ~*i);
        if (got == *i)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "'" << key << "' is " << got << ", not " << *i;
    }
    if (auto f = std::get_if<float>(&value)) {
        // No entry of EdgeValues is 12345, so getting the fallback back shows up as a mismatch.
        float got = prefs.GetFloat(key, 12345.0f);
        bool same = std::isnan(*f) ? std::isnan(got) : std::memcmp(&got, f, sizeof(float)) == 0;
        if (same)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "'" << key << "' is " << got << ", not " << *f;
    }
    const std::string& s = std::get<std::string>(value);
    std::string got = prefs.GetString(key, "<fallback>");
    if (got == s)
        return ::testing::AssertionSuccess();
    // Printing sizes keeps the 100000-byte value out of the test output. A mismatch between
    // strings of equal length shows the same number twice.
    return ::testing::AssertionFailure()
           << "'" << key << "' is a string of " << got.size() << " bytes, not " << s.size();
}

// Built anew for writing and for checking, so the contents must be the same on each call. Keys
// must stay unique: a repeated key would be overwritten, and the check of its earlier value would
// fail. 1234567.875f sits on the 0.125 spacing of floats of that size, so a store that went
// through short decimal text would lose it.
std::vector<std::pair<std::string, Stored>> EdgeValues() {
    // The explicit length keeps the byte after the NUL; built from the literal alone, the string
    // would end at "a".
    std::string withNul("a\0b", 3);
    return {
        {"int.zero", 0},
        {"int.max", std::numeric_limits<int>::max()},
        {"int.min", std::numeric_limits<int>::min()},
        {"int.minusOne", -1},
        {"float.tenth", 0.1f},
        {"float.negativeZero", -0.0f},
        {"float.denormal", std::numeric_limits<float>::denorm_min()},
        {"float.max", std::numeric_limits<float>::max()},
        {"float.lowest", std::numeric_limits<float>::lowest()},
        {"float.infinity", std::numeric_limits<float>::infinity()},
        {"float.minusInfinity", -std::numeric_limits<float>::infinity()},
        {"float.nan", std::numeric_limits<float>::quiet_NaN()},
        {"float.gem", 1234567.875f},
        {"string.empty", std::string()},
        {"string.unicode", std::string("Tiếng Việt, 日本語, \xF0\x9F\x8E\x80")},
        {"string.nul", withNul},
        {"string.quotes", std::string("it's \"quoted\"; DROP TABLE prefs; --")},
        {"string.long", std::string(100000, 'x')},
        {"", std::string("an empty key is a key")},
    };
}

// Opens a prefs.sqlite with plain SQLite, as an outside tool would.
struct RawDb {
    // sqlite3_open creates a file that does not exist, which the WrongSchema and
    // AnotherAppsDatabase cases rely on after removing the original.
    explicit RawDb(const std::string& path) { sqlite3_open(path.c_str(), &db); }
    ~RawDb() { sqlite3_close(db); }
    std::vector<std::vector<std::string>> Rows(const std::string& sql) {
        std::vector<std::vector<std::string>> rows;
        sqlite3_stmt* s = nullptr;
        // SQL that does not compile, for instance because the table is absent, gives no rows;
        // Value then returns "<no row>" and the comparison in the test fails.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
            return rows;
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                // SQLite converts numbers to text here, so 5 is compared as "5". An SQL NULL comes
                // back as a null pointer, which must not reach the string constructor.
                const unsigned char* t = sqlite3_column_text(s, c);
                row.emplace_back(t ? reinterpret_cast<const char*>(t) : "NULL");
            }
            rows.push_back(row);
        }
        // A connection with an unfinalized statement refuses to close, so this has to run before
        // the destructor calls sqlite3_close.
        sqlite3_finalize(s);
        return rows;
    }
    // The first column of the first row ("<no row>" when there is none).
    std::string Value(const std::string& sql) {
        auto rows = Rows(sql);
        return rows.empty() || rows[0].empty() ? "<no row>" : rows[0][0];
    }
    void Exec(const std::string& sql) {
        // ASSERT_EQ returns from the enclosing void function, so a failure ends Exec but not the
        // test that called it.
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    }
    sqlite3* db = nullptr;
};

}  // namespace

TEST(PrefsValues, EdgeValuesRoundTripInMemory) {
    auto prefs = Prefs::InMemory();
    for (const auto& [key, value] : EdgeValues())
        Put(*prefs, key, value);
    for (const auto& [key, value] : EdgeValues())
        EXPECT_TRUE(Holds(*prefs, key, value));
}

TEST(PrefsValues, EdgeValuesRoundTripThroughTheFileExactly) {
    TempFolder dir;
    {
        auto prefs = Prefs::Open(dir.path);
        for (const auto& [key, value] : EdgeValues())
            Put(*prefs, key, value);
        // This pass reads from the store that did the writing; the pass after the block reads from
        // a new one, which separates a bad setter or getter from a value lost in the file.
        for (const auto& [key, value] : EdgeValues())
            EXPECT_TRUE(Holds(*prefs, key, value));
    }
    auto reopened = Prefs::Open(dir.path);
    for (const auto& [key, value] : EdgeValues())
        EXPECT_TRUE(Holds(*reopened, key, value));
}

TEST(PrefsValues, ReadWithAnotherKindReturnsTheFallback) {
    TempFolder dir;
    // The same checks run on the live store and on a reopened one, so the kind of each value has
    // to be kept in the file along with the value.
    auto check = [](const Prefs& prefs) {
        EXPECT_EQ(prefs.GetFloat("i", 7.5f), 7.5f);
        EXPECT_EQ(prefs.GetString("i", "d"), "d");
        // No conversion takes place between kinds: 2.5 is not cut to 2, and below, the string "12"
        // is not parsed as a number.
        EXPECT_EQ(prefs.GetInt("f", 42), 42);
        EXPECT_EQ(prefs.GetString("f", "d"), "d");
        EXPECT_EQ(prefs.GetInt("s", 42), 42);
        EXPECT_EQ(prefs.GetFloat("s", 7.5f), 7.5f);
        // A key rewritten with another kind takes the new kind.
        EXPECT_EQ(prefs.GetInt("changed", 42), 42);
        EXPECT_EQ(prefs.GetString("changed"), "now a string");
        EXPECT_EQ(prefs.GetInt("missing", -3), -3);
        EXPECT_TRUE(prefs.HasKey("i"));
    };
    {
        auto prefs = Prefs::Open(dir.path);
        prefs->SetInt("i", 5);
        prefs->SetFloat("f", 2.5f);
        prefs->SetString("s", "12");
        prefs->SetInt("changed", 1);
        prefs->SetString("changed", "now a string");
        check(*prefs);
    }
    check(*Prefs::Open(dir.path));
}

TEST(PrefsValues, DeleteKeyAndDeleteAllAreDurable) {
    TempFolder dir;
    {
        auto prefs = Prefs::Open(dir.path);
        prefs->SetInt("a", 1);
        prefs->SetFloat("b", 2.0f);
        prefs->SetString("c", "3");
        prefs->DeleteKey("b");
        // Deleting a key that was never set must leave the other keys alone, as the next open
        // confirms for "a" and "c".
        prefs->DeleteKey("never-set");
        EXPECT_FALSE(prefs->HasKey("b"));
        EXPECT_EQ(prefs->GetFloat("b", -1.0f), -1.0f);
    }
    {
        auto prefs = Prefs::Open(dir.path);
        EXPECT_TRUE(prefs->HasKey("a"));
        EXPECT_FALSE(prefs->HasKey("b"));
        EXPECT_TRUE(prefs->HasKey("c"));
        prefs->DeleteAll();
        EXPECT_FALSE(prefs->HasKey("a"));
        // Written after DeleteAll in the same run, so the last open also proves the order on disk:
        // the wipe must not take later writes with it.
        prefs->SetInt("after", 9);
    }
    auto prefs = Prefs::Open(dir.path);
    EXPECT_FALSE(prefs->HasKey("a"));
    EXPECT_FALSE(prefs->HasKey("c"));
    EXPECT_EQ(prefs->GetInt("after"), 9);
}

TEST(PrefsFile, KeepsTheLayoutOutsideToolsRead) {
    TempFolder dir;
    auto prefs = Prefs::Open(dir.path);
    prefs->SetInt("i", 5);
    prefs->SetFloat("f", 0.5f);
    prefs->SetString("s", "text");

    // The store is still open, so this second connection sees committed data only. Each Set must
    // have reached the database by the time the queries run.
    RawDb raw(dir.File("prefs.sqlite"));
    // WAL mode is recorded in the database file, so a connection that never asked for it still
    // reports it.
    EXPECT_EQ(raw.Value("PRAGMA journal_mode"), "wal");
    std::vector<std::vector<std::string>> columns =
        raw.Rows("SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs')");
    // The columns are name, type, notnull and pk. The key shows notnull 0 because SQLite does not
    // imply NOT NULL for a text primary key. The value column has no declared type, so SQLite
    // keeps integers, reals and text as they were bound.
    std::vector<std::vector<std::string>> expected = {
        {"key", "TEXT", "0", "1"}, {"kind", "INTEGER", "1", "0"}, {"value", "", "0", "0"}};
    EXPECT_EQ(columns, expected);
    std::vector<std::vector<std::string>> rows =
        raw.Rows("SELECT key, kind, typeof(value), value FROM prefs ORDER BY key");
    // Rows come in key order, not in the order written. Kind 0 is int, 1 is float and 2 is string.
    // 0.5 is exact in binary, so its text form is short.
    expected = {{"f", "1", "real", "0.5"}, {"i", "0", "integer", "5"}, {"s", "2", "text", "text"}};
    EXPECT_EQ(rows, expected);
}

TEST(PrefsFile, ReadsRowsAnOutsideToolWrote) {
    TempFolder dir;
    // The temporary store creates the file and its table, then closes at the end of this
    // statement, before the outside tool connects.
    Prefs::Open(dir.path)->SetInt("seed", 1);
    {
        RawDb raw(dir.File("prefs.sqlite"));
        // 'tool.float' has kind 1 but holds the integer 3, and must still read as 3.0f. Kind 9 is
        // none of the three kinds, and 'seven' does not fit kind 0.
        raw.Exec(
            "INSERT INTO prefs VALUES('tool.int', 0, 77), ('tool.float', 1, 3), ('tool.string', 2, 'hi'),"
            "('tool.badKind', 9, 1), ('tool.intAsText', 0, 'seven')");
    }
    LogRecorder log;
    auto prefs = Prefs::Open(dir.path);
    EXPECT_EQ(prefs->GetInt("tool.int"), 77);
    EXPECT_EQ(prefs->GetFloat("tool.float"), 3.0f);
    EXPECT_EQ(prefs->GetString("tool.string"), "hi");
    // Rows the store cannot type are ignored, not guessed at.
    EXPECT_FALSE(prefs->HasKey("tool.badKind"));
    EXPECT_FALSE(prefs->HasKey("tool.intAsText"));
    EXPECT_EQ(prefs->GetInt("seed"), 1);
    // A few unusable rows must not condemn the whole file; "seed" and the good rows stay in use.
    EXPECT_TRUE(dir.Matching("prefs.sqlite.corrupt").empty());
}

TEST(PrefsFile, SaveCheckpointsEveryWriteIntoTheDatabaseFile) {
    TempFolder dir;
    TempFolder copy;
    auto prefs = Prefs::Open(dir.path);
    // Few enough writes that no checkpoint is due on its own.
    for (int i = 0; i < 50; ++i)
        prefs->SetInt("k" + std::to_string(i), i);
    // The store stays open through the copy below, so the rows can't have got there through a
    // checkpoint made on closing.
    prefs->Save();
    // The database file alone, without its WAL, must hold every write.
    std::filesystem::copy_file(dir.File("prefs.sqlite"), copy.File("prefs.sqlite"));
    RawDb raw(copy.File("prefs.sqlite"));
    EXPECT_EQ(raw.Value("SELECT count(*) FROM prefs"), "50");
    EXPECT_EQ(raw.Value("SELECT value FROM prefs WHERE key = 'k49'"), "49");
}

TEST(PrefsFile, CurrentIsClearedWhenTheStoreCloses) {
    auto prefs = Prefs::InMemory();
    engine::RunContext::Current().prefs = prefs.get();
    EXPECT_EQ(engine::RunContext::Current().prefs, prefs.get());
    // The context holds a plain pointer that this test set itself; closing the store must reset
    // it, or it would point at a destroyed object.
    prefs.reset();
    EXPECT_EQ(engine::RunContext::Current().prefs, nullptr);
}

// A damaged prefs.sqlite: kept aside byte for byte, a fresh store starts, logged.
struct PrefsDamage {
    // Also becomes the suffix of the test name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* name;
    std::function<void(const TempFolder& dir)> damage;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PrefsDamage. Without it, a failing case would print the parameter as raw bytes.
void PrintTo(const PrefsDamage& damage, std::ostream* os) {
    *os << damage.name;
}

class PrefsCorruption : public ::testing::TestWithParam<PrefsDamage> {};

TEST_P(PrefsCorruption, KeepsTheBadFileAsideAndStartsFresh) {
    TempFolder dir;
    {
        auto prefs = Prefs::Open(dir.path);
        // 400 values of 200 bytes make 80000 bytes, so the database spans many pages before it is
        // damaged.
        for (int i = 0; i < 400; ++i)
            prefs->SetString("key" + std::to_string(i), std::string(200, 'a' + i % 26));
    }
    GetParam().damage(dir);
    // The snapshot is taken after the damage and before the next open, which moves the file away.
    std::string damaged = ReadFile(dir.File("prefs.sqlite"));
    bool hadWal = std::filesystem::exists(dir.File("prefs.sqlite-wal"));
    std::string damagedWal = hadWal ? ReadFile(dir.File("prefs.sqlite-wal")) : "";

    LogRecorder log;
    {
        auto prefs = Prefs::Open(dir.path);
        // The first and last keys written stand for the rest: nothing from the damaged file may
        // show through in the new store.
        EXPECT_FALSE(prefs->HasKey("key0"));
        EXPECT_FALSE(prefs->HasKey("key399"));
        prefs->SetInt("fresh", 1);
    }
    EXPECT_TRUE(log.HasError("Prefs", "kept aside")) << log.All();

    std::vector<std::string> aside = dir.Matching("prefs.sqlite.corrupt-");
    // Matching returns sorted names, and a name sorts before the same name with "-wal" added, so
    // the first entry is the database itself. The assertion guards the indexing below.
    ASSERT_FALSE(aside.empty());
    EXPECT_TRUE(ReadFile(dir.File(aside[0])) == damaged)
        << "the file kept aside differs from the damaged one";
    if (hadWal) {
        // The WAL must keep the database's new name plus "-wal", since that is the name under
        // which SQLite looks for it.
        ASSERT_TRUE(std::filesystem::exists(dir.File(aside[0] + "-wal")));
        EXPECT_TRUE(ReadFile(dir.File(aside[0] + "-wal")) == damagedWal);
    }

    // The fresh store is a real, durable store: it reopens without a second complaint.
    LogRecorder second;
    auto prefs = Prefs::Open(dir.path);
    EXPECT_EQ(prefs->GetInt("fresh"), 1);
    // The second recorder replaced the first as log sink, so it counts errors from this reopen
    // alone.
    EXPECT_EQ(second.Errors(), 0) << second.All();
    EXPECT_EQ(dir.Matching("prefs.sqlite.corrupt-").size(), aside.size());
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrefsCorruption,
    ::testing::Values(PrefsDamage{"TruncatedToHalf",
                                  [](const TempFolder& dir) {
                                      std::string path = dir.File("prefs.sqlite");
                                      std::filesystem::resize_file(path,
                                                                   std::filesystem::file_size(path) / 2);
                                  }},
                      PrefsDamage{"TruncatedInsideTheHeader",
                                  [](const TempFolder& dir) {
                                      // An SQLite header is 100 bytes long, so 60 bytes end inside
                                      // it.
                                      std::filesystem::resize_file(dir.File("prefs.sqlite"), 60);
                                  }},
                      PrefsDamage{"Garbage",
                                  [](const TempFolder& dir) {
                                      // The fixed seed produces the same bytes on each run, so a
                                      // failure can be repeated.
                                      engine::Random rng(99);
                                      std::string bytes(8192, '\0');
                                      for (char& c : bytes)
                                          c = static_cast<char>(rng.Next() & 0xff);
                                      WriteFile(dir.File("prefs.sqlite"), bytes);
                                  }},
                      PrefsDamage{"GarbageWithItsWal",
                                  [](const TempFolder& dir) {
                                      WriteFile(dir.File("prefs.sqlite"), std::string(4096, 'g'));
                                      WriteFile(dir.File("prefs.sqlite-wal"), std::string(5000, 'w'));
                                  }},
                      PrefsDamage{"TextFile",
                                  [](const TempFolder& dir) {
                                      WriteFile(dir.File("prefs.sqlite"), "key=value\nother=1\n");
                                  }},
                      PrefsDamage{"WrongSchema",
                                  [](const TempFolder& dir) {
                                      // The result is a valid SQLite file with a table of the
                                      // right name but other columns, so an integrity check alone
                                      // would accept it.
                                      std::filesystem::remove(dir.File("prefs.sqlite"));
                                      RawDb raw(dir.File("prefs.sqlite"));
                                      raw.Exec("CREATE TABLE prefs(name TEXT, v INTEGER)");
                                      raw.Exec("INSERT INTO prefs VALUES('key0', 1)");
                                  }},
                      PrefsDamage{"AnotherAppsDatabase",
                                  [](const TempFolder& dir) {
                                      std::filesystem::remove(dir.File("prefs.sqlite"));
                                      RawDb raw(dir.File("prefs.sqlite"));
                                      // There is no prefs table here at all; the store must set
                                      // the file aside, not add its own table to it.
                                      raw.Exec("CREATE TABLE scores(player TEXT, points INTEGER)");
                                  }}),
    [](const ::testing::TestParamInfo<PrefsDamage>& info) { return std::string(info.param.name); });

// A run killed while SQLite created the store leaves an empty file: nothing
// to lose, so it is a fresh store, without a word and without a file aside.
TEST(PrefsFile, AnEmptyFileIsAFreshStore) {
    TempFolder dir;
    WriteFile(dir.File("prefs.sqlite"), "");
    LogRecorder log;
    {
        auto prefs = Prefs::Open(dir.path);
        EXPECT_FALSE(prefs->HasKey("anything"));
        prefs->SetInt("fresh", 1);
    }
    // SQLite itself accepts a zero-length file as an empty database, so this differs from the
    // truncated cases, where an error is required.
    EXPECT_EQ(log.Errors(), 0) << log.All();
    EXPECT_TRUE(dir.Matching("prefs.sqlite.corrupt-").empty());
    EXPECT_EQ(Prefs::Open(dir.path)->GetInt("fresh"), 1);
}

// A full disk (the -shm index needs 32 KiB) or a read-only folder: the stored
// profile is read and played on, the run's changes wait in memory and reach
// the file once it takes writes again.
TEST(PrefsFile, AStoreThatCannotBeWrittenIsReadAndWrittenBackLater) {
    TempFolder dir;
    {
        auto prefs = Prefs::Open(dir.path);
        prefs->SetInt("isNewUser", 0);
        prefs->SetString("name", "Mia");
        // Stored on disk first, so that deleting it while the file is unwritable leaves a removal
        // to be carried out later, not just new values.
        prefs->SetInt("gone", 1);
    }
    LogRecorder log;
    std::unique_ptr<Prefs> prefs;
    {
        // The limit ends with this block, while the store declared outside it lives on and can
        // save once space is back.
        storagetest::FileSizeLimit full(16 * 1024);
        prefs = Prefs::Open(dir.path);
        EXPECT_FALSE(prefs->CanSave());
        // The fallback 1 differs from the stored 0, so the answer has to come from the file.
        EXPECT_EQ(prefs->GetInt("isNewUser", 1), 0);
        EXPECT_EQ(prefs->GetString("name"), "Mia");
        prefs->SetInt("diamonds", 50);
        prefs->DeleteKey("gone");
        prefs->Save();  // still full: nothing lost, nothing written
        EXPECT_FALSE(prefs->CanSave());
        EXPECT_EQ(prefs->GetInt("diamonds"), 50);
    }
    EXPECT_TRUE(log.HasError("Prefs", "cannot be written"));
    // Being unable to write is not damage: the file must stay in place.
    EXPECT_TRUE(dir.Matching("prefs.sqlite.corrupt-").empty());
    // This call makes the store try the file again; the pending 50 and the removal of "gone" are
    // checked after the reopen.
    prefs->Save();  // space is back
    EXPECT_TRUE(prefs->CanSave());
    prefs->SetInt("after", 2);
    prefs.reset();
    auto again = Prefs::Open(dir.path);
    EXPECT_EQ(again->GetInt("diamonds"), 50);
    EXPECT_EQ(again->GetString("name"), "Mia");
    EXPECT_EQ(again->GetInt("after"), 2);
    EXPECT_FALSE(again->HasKey("gone"));
}

TEST(PrefsFile, TwoDamagedOpensKeepBothFilesAside) {
    TempFolder dir;
    LogRecorder log;
    WriteFile(dir.File("prefs.sqlite"), "first damage");
    // Resetting the temporary closes the fresh store, so its files can be removed next. The
    // removals of -wal and -shm do nothing when those files are already gone.
    Prefs::Open(dir.path).reset();
    std::filesystem::remove(dir.File("prefs.sqlite"));
    std::filesystem::remove(dir.File("prefs.sqlite-wal"));
    std::filesystem::remove(dir.File("prefs.sqlite-shm"));
    WriteFile(dir.File("prefs.sqlite"), "second damage");
    Prefs::Open(dir.path).reset();

    std::vector<std::string> aside;
    for (const std::string& name : dir.Matching("prefs.sqlite.corrupt-")) {
        // Side files kept with a database match the same prefix, so they are left out of the
        // count.
        if (name.find("-wal") == std::string::npos && name.find("-shm") == std::string::npos)
            aside.push_back(name);
    }
    // The two opens may follow each other very quickly, and the second file kept aside must still
    // get a name of its own.
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> contents = {ReadFile(dir.File(aside[0])), ReadFile(dir.File(aside[1]))};
    // The names need not sort in the order the damage happened, so the contents are sorted before
    // comparing.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first damage", "second damage"}));
}

TEST(PrefsWriteFailure, TheValueHoldsForTheRunAndTheFailureIsLogged) {
    TempFolder dir;
    auto prefs = Prefs::Open(dir.path);
    prefs->SetString("before", "kept");
    LogRecorder log;
    std::string big(20000, 'z');
    {
        // Set after the store is open, unlike the full-disk test above: here opening succeeds and
        // single writes fail.
        storagetest::FileSizeLimit diskFull(1);
        prefs->SetString("big", big);
        prefs->SetInt("counter", 3);
    }
    // Each failed write is reported under its own key, so both names must appear in the log.
    EXPECT_TRUE(log.HasError("Prefs", "'big'")) << log.All();
    EXPECT_TRUE(log.HasError("Prefs", "'counter'")) << log.All();
    EXPECT_EQ(prefs->GetString("big"), big);
    EXPECT_EQ(prefs->GetInt("counter"), 3);

    // Once the disk has room again, writes go through.
    prefs->SetString("after", "written");
    prefs.reset();
    auto reopened = Prefs::Open(dir.path);
    EXPECT_EQ(reopened->GetString("before"), "kept");
    EXPECT_EQ(reopened->GetString("after"), "written");
    // The failed value lived in memory only, and the later successful write of "after" does not
    // bring it into the file.
    EXPECT_FALSE(reopened->HasKey("big"));
}
