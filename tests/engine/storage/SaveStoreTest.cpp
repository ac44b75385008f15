/*
 * Checks a store that keeps each named JSON object in its own file and writes it on a background
 * thread. Save queues an object, Load answers from what is pending or from disk, and Flush or
 * closing the store waits for the writes; the tests need one of these before they look at files.
 * The previous file becomes name.bak, and a file that cannot be used moves to a name.corrupt- file
 * while the backup is tried. Generation numbers the objects so a test can tell which save ended up
 * where, and WriterGate stops the writer so the queue can be examined.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "engine/storage/FileSaveStore.h"
#include "engine/storage/SaveStore.h"
#include "engine/storage/StorageFiles.h"
#include "tests/engine/storage/StorageTestSupport.h"

using engine::FileSaveStore;
using engine::SaveStore;
using nlohmann::json;
using storagetest::LogRecorder;
using storagetest::ReadFile;
using storagetest::TempFolder;
using storagetest::WriteFile;

namespace {

// For n = 2 this is {"generation":2,"items":["Dress02","Hair01"]}.
json Generation(int n) {
    return {{"generation", n}, {"items", {"Dress0" + std::to_string(n), "Hair01"}}};
}

// Holds the writer thread before its next write until Open() is called, and
// records what it was about to write.
class WriterGate {
public:
    // The hook runs on the writer thread and captures this, so the gate must outlive the store:
    // declare it first.
    FileSaveStore::WriteHook Hook() {
        return [this](const std::string& name, const json& object) {
            std::unique_lock lock(_mutex);
            // Recorded before the wait, so a write counts as started even while it is held.
            _written.push_back(name + "=" + object.dump());
            ++_arrived;
            _changed.notify_all();
            // Waiting releases the mutex, which lets the test thread into the other methods. _open
            // is never reset, so once the gate is open later writes pass straight through.
            _changed.wait(lock, [&] { return _open; });
        };
    }
    void WaitForWriter() {
        std::unique_lock lock(_mutex);
        // _arrived only grows, so this waits for the first write and returns at once after that.
        _changed.wait(lock, [&] { return _arrived > 0; });
    }
    void Open() {
        std::lock_guard lock(_mutex);
        // Changed under the mutex, so the writer cannot check the old value and then miss the
        // notification.
        _open = true;
        _changed.notify_all();
    }
    std::vector<std::string> Written() {
        std::lock_guard lock(_mutex);
        return _written;
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    bool _open = false;
    int _arrived = 0;
    std::vector<std::string> _written;
};

// Gives nullopt for text ParseStoredJson refuses; the reason is dropped, since callers compare
// only the result.
std::optional<json> ParseFile(const std::string& path) {
    std::string reason;
    return engine::ParseStoredJson(ReadFile(path), &reason);
}

}  // namespace

TEST(SaveStoreQueue, PendingWritesAreSeenAndTheLatestPerNameWins) {
    TempFolder dir;
    WriterGate gate;
    FileSaveStore store(dir.path, gate.Hook());
    store.Save("profile", Generation(1));
    // Without this wait the writer might not have taken generation 1 yet, and generation 2 could
    // replace it in the queue.
    gate.WaitForWriter();  // the writer now holds generation 1 and waits
    store.Save("profile", Generation(2));
    store.Save("other", {{"x", 1}});
    // Takes over the waiting place of generation 2, ahead of "other", which is why the expected
    // order below has profile twice before other.
    store.Save("profile", Generation(3));

    EXPECT_TRUE(store.Exists("profile"));
    EXPECT_TRUE(store.Exists("other"));
    // Nothing is on disk yet, so these loads must be answered from the queue.
    EXPECT_EQ(store.Load("profile"), Generation(3));
    EXPECT_EQ(store.Load("other"), json({{"x", 1}}));
    EXPECT_FALSE(std::filesystem::exists(dir.File("profile")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("other")));

    // Must come before Flush, which would otherwise wait for a writer that is itself held at the
    // gate.
    gate.Open();
    store.Flush();
    // Generation 2 was superseded while it waited and never touched the disk.
    std::vector<std::string> expected = {"profile=" + Generation(1).dump(), "profile=" + Generation(3).dump(),
                                         "other={\"x\":1}"};
    EXPECT_EQ(gate.Written(), expected);
    EXPECT_EQ(ReadFile(dir.File("profile")), Generation(3).dump());
    // The backup is the last generation that reached the disk, so it is 1 and not 2.
    EXPECT_EQ(ReadFile(dir.File("profile.bak")), Generation(1).dump());
    EXPECT_EQ(ReadFile(dir.File("other")), "{\"x\":1}");
    EXPECT_FALSE(std::filesystem::exists(dir.File("profile.tmp")));
}

TEST(SaveStoreQueue, ClosingTheStoreWritesWhatIsPending) {
    TempFolder dir;
    {
        auto store = SaveStore::Open(dir.path);
        // Some of these may be replaced while they wait; only the last has to reach the file.
        for (int n = 1; n <= 20; ++n)
            store->Save("profile", Generation(n));
        store->Save("gallery", json::array({1, 2, 3}));
    }
    EXPECT_EQ(ReadFile(dir.File("profile")), Generation(20).dump());
    EXPECT_EQ(ReadFile(dir.File("gallery")), "[1,2,3]");
    auto reopened = SaveStore::Open(dir.path);
    EXPECT_EQ(reopened->Load("profile"), Generation(20));
    EXPECT_FALSE(reopened->Exists("never"));
    EXPECT_EQ(reopened->Load("never"), std::nullopt);
}

TEST(SaveStoreQueue, TextThatIsNotUtf8IsSavedNotFatal) {
    TempFolder dir;
    LogRecorder log;
    auto store = SaveStore::Open(dir.path);
    // The bytes ff and fe never occur in UTF-8, and by default dump() throws on such a string.
    store->Save("profile", {{"name", std::string("Ann\xff\xfe")}});
    store->Flush();
    std::optional<json> onDisk = ParseFile(dir.File("profile"));
    ASSERT_TRUE(onDisk);
    // Each bad byte became one U+FFFD, which is EF BF BD in UTF-8; the rest of the name is intact.
    EXPECT_EQ((*onDisk)["name"], "Ann\xEF\xBF\xBD\xEF\xBF\xBD");
}

// App, preference store and save store all spell a data folder this one way.
TEST(DataFolder, OneSpellingForEveryStore) {
    // Trailing slashes go, but a path made only of slashes stays the root, and an empty path means
    // the current folder.
    const std::pair<const char*, const char*> cases[] = {
        {"", "."},
        {"/", "/"},
        {"//", "/"},
        {"/tmp/data", "/tmp/data"},
        {"/tmp/data/", "/tmp/data"},
        {"/tmp/data///", "/tmp/data"},
        {"rel/dir/", "rel/dir"},
        {".", "."},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(engine::NormalisedFolder(in), out) << "'" << in << "'";
}

TEST(SaveStoreNames, NamesThatAreNotPlainFileNamesAreRefused) {
    TempFolder dir;
    // The store sits one level below the temporary folder, so a file written through "../escape"
    // would still show in the listing at the end.
    std::filesystem::create_directories(dir.File("data"));
    auto store = SaveStore::Open(dir.File("data"));
    // The length 8 keeps the NUL in the last name; without it the name would be the acceptable
    // "nul". "x..y" is refused although it has no slash.
    for (std::string name :
         {std::string(""), std::string("."), std::string(".."), std::string("../escape"), std::string("a/b"),
          std::string("/tmp/abs"), std::string("x..y"), std::string("nul\0byte", 8)}) {
        // A new recorder for each name, so an earlier refusal cannot satisfy the check for this
        // one.
        LogRecorder log;
        store->Save(name, {{"a", 1}});
        EXPECT_FALSE(store->Exists(name)) << name;
        EXPECT_EQ(store->Load(name), std::nullopt) << name;
        EXPECT_TRUE(log.HasError("SaveStore", "refused")) << name;
    }
    store->Save("Gallery Data.v2", {{"ok", true}});  // dots and spaces are fine
    store->Flush();
    std::vector<std::string> inFolder;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path)) {
        inFolder.push_back(std::filesystem::relative(e.path(), dir.path).string());
    }
    // Directory iteration has no set order. The list has no profile-style backup because a first
    // save has no earlier file to keep.
    std::sort(inFolder.begin(), inFolder.end());
    EXPECT_EQ(inFolder, (std::vector<std::string>{"data", "data/Gallery Data.v2"}));
}

// 64 nested arrays parse and 65 do not. The last text puts 500 brackets and an escaped quote in
// one string, so the depth count has to follow escapes to know where the string ends.
TEST(SaveStoreParse, DepthLimitIsSixtyFourLevels) {
    std::string reason;
    EXPECT_TRUE(engine::ParseStoredJson(std::string(64, '[') + std::string(64, ']'), &reason));
    EXPECT_FALSE(engine::ParseStoredJson(std::string(65, '[') + std::string(65, ']'), &reason));
    // Brackets inside strings do not count.
    EXPECT_TRUE(engine::ParseStoredJson("[\"" + std::string(500, '[') + "\\\"\"]", &reason));
}

// A damaged save file, with no backup, a good backup, or a damaged backup.
enum class Backup { None, Good, Damaged };

struct SaveDamage {
    const char* name;
    std::string bytes;
};

// Keeps the damaged bytes, up to 200000 of them, out of the test output.
void PrintTo(const SaveDamage& damage, std::ostream* os) {
    *os << damage.name;
}

// TooDeep is balanced and fails only on depth. TrailingJunk is a whole object plus one brace, so
// the parser must insist on reaching the end of the text.
std::vector<SaveDamage> SaveDamages() {
    engine::Random rng(4242);
    std::string garbage(3000, '\0');
    for (char& c : garbage)
        c = static_cast<char>(rng.Next() & 0xff);
    std::string whole = Generation(2).dump();
    return {
        {"Truncated", whole.substr(0, whole.size() / 2)},
        {"Garbage", garbage},
        {"Empty", ""},
        {"TooDeep", std::string(100000, '[') + std::string(100000, ']')},
        {"TrailingJunk", whole + "}"},
    };
}

class SaveStoreCorruption : public ::testing::TestWithParam<std::tuple<SaveDamage, Backup>> {};

TEST_P(SaveStoreCorruption, TheBadFileIsKeptAsideAndTheBackupTried) {
    const auto& [damage, backup] = GetParam();
    TempFolder dir;
    {
        auto store = SaveStore::Open(dir.path);
        store->Save("profile", Generation(1));
        // The flush matters: still queued, generation 1 would be replaced by generation 2 and no
        // backup would ever exist.
        store->Flush();
        if (backup != Backup::None) {
            store->Save("profile", Generation(2));
            store->Flush();
        }
    }
    // The backup is cut off inside its array, so it fails to parse as well.
    if (backup == Backup::Damaged)
        WriteFile(dir.File("profile.bak"), "{\"generation\": 1, \"items\": [");
    WriteFile(dir.File("profile"), damage.bytes);

    LogRecorder log;
    auto store = SaveStore::Open(dir.path);
    std::optional<json> loaded = store->Load("profile");
    // This prefix does not match profile.bak.corrupt-, so a damaged backup is counted separately
    // below.
    std::vector<std::string> aside = dir.Matching("profile.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(ReadFile(dir.File(aside[0])) == damage.bytes)
        << "the file kept aside differs from the damaged one";
    EXPECT_TRUE(log.HasError("SaveStore", "kept aside")) << log.All();

    if (backup == Backup::Good) {
        EXPECT_EQ(loaded, Generation(1));
        // Saving again leaves the backup that rescued the player alone.
        store->Save("profile", Generation(3));
        store->Flush();
        EXPECT_EQ(ParseFile(dir.File("profile")), Generation(3));
        // The damaged file had already moved aside, so this save had no current file to turn into
        // a backup.
        EXPECT_EQ(ParseFile(dir.File("profile.bak")), Generation(1));
    } else if (backup == Backup::None) {
        EXPECT_EQ(loaded, std::nullopt);
        EXPECT_TRUE(log.HasError("SaveStore", "no backup")) << log.All();
    } else {
        EXPECT_EQ(loaded, std::nullopt);
        EXPECT_EQ(dir.Matching("profile.bak.corrupt-").size(), 1u);
        EXPECT_TRUE(log.HasError("SaveStore", "backup does not parse")) << log.All();
    }
}

std::string SaveDamageCaseName(const ::testing::TestParamInfo<std::tuple<SaveDamage, Backup>>& info) {
    // Indexed by the value of Backup, so the order must match the enum. Truncated with
    // Backup::Good gives TruncatedGoodBackup.
    static const char* const kBackups[] = {"NoBackup", "GoodBackup", "DamagedBackup"};
    return std::string(std::get<0>(info.param).name) + kBackups[static_cast<int>(std::get<1>(info.param))];
}

// Five damages times three backup states make fifteen tests.
INSTANTIATE_TEST_SUITE_P(Table, SaveStoreCorruption,
                         ::testing::Combine(::testing::ValuesIn(SaveDamages()),
                                            ::testing::Values(Backup::None, Backup::Good, Backup::Damaged)),
                         SaveDamageCaseName);

TEST(SaveStoreCorruptionOnSave, ADamagedFileIsNeverMadeTheBackup) {
    TempFolder dir;
    {
        auto store = SaveStore::Open(dir.path);
        store->Save("profile", Generation(1));
        store->Flush();
        store->Save("profile", Generation(2));
    }
    // At this point the backup holds generation 1, and the garbage replaces generation 2.
    WriteFile(dir.File("profile"), "garbage");
    LogRecorder log;
    auto store = SaveStore::Open(dir.path);
    // With no Load to find the damage, Save has to check the current file before making it the
    // backup; otherwise garbage would overwrite generation 1.
    store->Save("profile", Generation(3));  // without a Load first
    store->Flush();
    EXPECT_EQ(ParseFile(dir.File("profile")), Generation(3));
    EXPECT_EQ(ParseFile(dir.File("profile.bak")), Generation(1));
    std::vector<std::string> aside = dir.Matching("profile.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(dir.File(aside[0])), "garbage");
    EXPECT_TRUE(log.HasError("SaveStore", "kept aside")) << log.All();
}

TEST(SaveStoreCorruptionOnSave, AMissingFileWithABackupLoadsTheBackup) {
    TempFolder dir;
    {
        auto store = SaveStore::Open(dir.path);
        store->Save("profile", Generation(1));
        store->Flush();
        store->Save("profile", Generation(2));
    }
    std::filesystem::remove(dir.File("profile"));
    auto store = SaveStore::Open(dir.path);
    // Exists must count a lone backup, or a caller that asks first would never load it.
    EXPECT_TRUE(store->Exists("profile"));
    EXPECT_EQ(store->Load("profile"), Generation(1));
}

TEST(SaveStoreOrder, SaveOrderedKeepsTheMembersOrderInTheFileAndLoadReadsIt) {
    TempFolder dir;
    auto store = SaveStore::Open(dir.path);
    // ordered_json keeps insertion order, while plain json sorts its keys and would put alpha
    // first.
    nlohmann::ordered_json object;
    object["zeta"] = 1;
    object["alpha"] = {{"y", 2}, {"b", 3}};
    store->SaveOrdered("ordered", object);
    // Load returns plain json, so the expected value is parsed into that type too; member order
    // plays no part in this comparison.
    EXPECT_EQ(store->Load("ordered"), json::parse(object.dump())) << "pending objects load too";
    store->Flush();
    EXPECT_EQ(ReadFile(dir.File("ordered")), "{\"zeta\":1,\"alpha\":{\"y\":2,\"b\":3}}");
}

// A file that parses but its reader cannot use goes aside like one that does not parse.
TEST(SaveStoreReject, TheRejectedFileIsKeptAsideAndThePreviousGenerationComesBack) {
    TempFolder dir;
    {
        auto store = SaveStore::Open(dir.path);
        store->Save("profile", Generation(1));
        store->Flush();
        store->Save("profile", Generation(2));
    }
    LogRecorder log;
    auto store = SaveStore::Open(dir.path);
    ASSERT_EQ(store->Load("profile"), Generation(2));
    // The file parsed, so only the caller can tell that it is unusable. Reject moves it aside and
    // returns what the backup holds.
    EXPECT_EQ(store->Reject("profile", "no such generation"), Generation(1));
    std::vector<std::string> aside = dir.Matching("profile.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(json::parse(ReadFile(dir.File(aside[0]))), Generation(2));
    EXPECT_TRUE(log.HasError("SaveStore", "kept aside")) << log.All();

    // The next save starts a new current file and leaves the rescuing backup alone.
    store->Save("profile", Generation(3));
    store->Flush();
    EXPECT_EQ(json::parse(ReadFile(dir.File("profile"))), Generation(3));
    EXPECT_EQ(json::parse(ReadFile(dir.File("profile.bak"))), Generation(1));

    // What this run wrote has no file of its own to blame: nothing moves.
    store->Save("fresh", Generation(4));
    EXPECT_EQ(store->Reject("fresh", "bad"), std::nullopt);
    store->Flush();
    // Rejecting the pending object did not cancel its write.
    EXPECT_EQ(json::parse(ReadFile(dir.File("fresh"))), Generation(4));
    EXPECT_TRUE(dir.Matching("fresh.corrupt-").empty());
}

TEST(SaveStoreWriteFailure, AFailedWriteIsLoggedAndTheObjectStaysLoadable) {
    TempFolder dir;
    auto store = SaveStore::Open(dir.path);
    store->Save("profile", Generation(1));
    store->Flush();
    LogRecorder log;
    json big = Generation(2);
    // 50000 bytes are far over the limit of 1000 set below, while generations 1 and 3 fit easily.
    big["payload"] = std::string(50000, 'p');
    {
        storagetest::FileSizeLimit diskFull(1000);
        store->Save("profile", big);
        // Flushed inside the block, so the writer makes its attempt while the limit still holds.
        store->Flush();
    }
    EXPECT_TRUE(log.HasError("SaveStore", "not saved")) << log.All();
    // The file still holds generation 1, so this object must come from memory.
    EXPECT_EQ(store->Load("profile"), big);
    EXPECT_EQ(ParseFile(dir.File("profile")), Generation(1));
    EXPECT_FALSE(std::filesystem::exists(dir.File("profile.tmp")));

    // With room again, the next save goes through and the old file became the backup.
    store->Save("profile", Generation(3));
    store->Flush();
    EXPECT_EQ(ParseFile(dir.File("profile")), Generation(3));
    // The failed object never became a file, so the backup goes straight from generation 1.
    EXPECT_EQ(ParseFile(dir.File("profile.bak")), Generation(1));
}
