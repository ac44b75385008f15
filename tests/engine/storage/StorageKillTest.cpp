// A child process writes in a loop and reports each completed write over a
// pipe; the parent kills it with SIGKILL after a seeded number of reports and
// checks that nothing reported complete was lost and nothing is half-written.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "engine/storage/Prefs.h"
#include "engine/storage/SaveStore.h"
#include "tests/engine/storage/StorageTestSupport.h"

using storagetest::ReadFile;
using storagetest::ReadFully;
using storagetest::TempFolder;

namespace {

constexpr int kRounds = 50;

struct Report {
    int32_t kind;   // what completed (per test)
    int32_t index;  // which write
};

// Forks `child(writeFd)`; the child never returns into the test runner.
pid_t ForkWriter(int fds[2], const std::function<void(int)>& child) {
    if (pipe(fds) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        child(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    return pid;
}

void Send(int fd, Report report) {
    // A parent that stopped listening ends the child (EPIPE or SIGPIPE).
    if (write(fd, &report, sizeof(report)) != sizeof(report))
        _exit(3);
}

// Reads reports until `target` arrived, kills the child, then drains what it
// had reported before dying (those writes completed too).
std::vector<Report> KillAfter(pid_t pid, int readFd, int target) {
    std::vector<Report> reports;
    Report report;
    while (static_cast<int>(reports.size()) < target && ReadFully(readFd, &report, sizeof(report))) {
        reports.push_back(report);
    }
    kill(pid, SIGKILL);
    while (ReadFully(readFd, &report, sizeof(report)))
        reports.push_back(report);
    close(readFd);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer ended on its own";
    EXPECT_GE(static_cast<int>(reports.size()), target) << "the writer stopped reporting early";
    return reports;
}

// Write i of the prefs child: keys repeat, and a key's kind changes between writes.
std::string PrefsKey(int i) {
    return "key" + std::to_string(i % 61);
}

void PrefsWrite(engine::Prefs& prefs, int i) {
    switch (i % 3) {
        case 0:
            prefs.SetInt(PrefsKey(i), i * 7);
            break;
        case 1:
            prefs.SetFloat(PrefsKey(i), static_cast<float>(i) * 0.25f + 0.1f);
            break;
        default:
            prefs.SetString(PrefsKey(i), std::string(1 + i % 300, static_cast<char>('a' + i % 26)));
    }
}

bool PrefsHolds(const engine::Prefs& prefs, int i) {
    switch (i % 3) {
        case 0:
            return prefs.GetInt(PrefsKey(i), -1) == i * 7;
        case 1:
            return prefs.GetFloat(PrefsKey(i), -1.0f) == static_cast<float>(i) * 0.25f + 0.1f;
        default:
            return prefs.GetString(PrefsKey(i)) == std::string(1 + i % 300, static_cast<char>('a' + i % 26));
    }
}

nlohmann::json SaveObject(int generation) {
    nlohmann::json object;
    object["generation"] = generation;
    object["payload"] =
        std::string(static_cast<size_t>(generation * 7919 % 60000), static_cast<char>('a' + generation % 26));
    object["list"] = nlohmann::json::array();
    for (int i = 0; i < generation % 40; ++i)
        object["list"].push_back({{"id", i}, {"owner", generation}});
    return object;
}

// Parses a save file exactly as stored; the object must be one whole generation.
std::optional<int> WholeGeneration(const std::string& path, std::string* problem) {
    nlohmann::json parsed = nlohmann::json::parse(ReadFile(path), nullptr, false);
    if (parsed.is_discarded() || !parsed.contains("generation")) {
        *problem = path + " is not a whole object";
        return std::nullopt;
    }
    int generation = parsed["generation"].get<int>();
    if (parsed != SaveObject(generation)) {
        *problem = path + " mixes generations";
        return std::nullopt;
    }
    return generation;
}

}  // namespace

TEST(PrefsKill, EveryReportedWriteSurvivesSigkill) {
    engine::Random rng(20240611);
    int lost = 0;
    for (int round = 0; round < kRounds; ++round) {
        TempFolder dir;
        int target = rng.Range(1, 1500);
        int fds[2];
        pid_t pid = ForkWriter(fds, [&](int fd) {
            auto prefs = engine::Prefs::Open(dir.path);
            for (int i = 0;; ++i) {
                PrefsWrite(*prefs, i);
                if (i % 97 == 96)
                    prefs->Save();  // kills land inside checkpoints too
                Send(fd, {0, i});
            }
        });
        ASSERT_GT(pid, 0);
        std::vector<Report> reports = KillAfter(pid, fds[0], target);
        int last = reports.empty() ? -1 : reports.back().index;

        auto prefs = engine::Prefs::Open(dir.path);
        std::map<std::string, int> latest;  // key -> its last reported write
        for (int i = 0; i <= last; ++i)
            latest[PrefsKey(i)] = i;
        for (const auto& [key, i] : latest) {
            // The write after the last report may have completed unreported.
            bool ok = PrefsHolds(*prefs, i) || (PrefsKey(last + 1) == key && PrefsHolds(*prefs, last + 1));
            if (!ok) {
                ++lost;
                ADD_FAILURE() << "round " << round << " (killed after " << last + 1 << " writes): '" << key
                              << "' lost write " << i;
            }
        }
        EXPECT_TRUE(dir.Matching("prefs.sqlite.corrupt").empty()) << "round " << round;
    }
    EXPECT_EQ(lost, 0);
}

TEST(SaveStoreKill, TheFileIsAlwaysOneWholeGeneration) {
    constexpr int kSaved = 0;
    constexpr int kFlushed = 1;
    engine::Random rng(7061);
    for (int round = 0; round < kRounds; ++round) {
        TempFolder dir;
        int target = rng.Range(1, 200);
        int fds[2];
        pid_t pid = ForkWriter(fds, [&](int fd) {
            auto store = engine::SaveStore::Open(dir.path);
            for (int generation = 1;; ++generation) {
                store->Save("profile", SaveObject(generation));
                Send(fd, {kSaved, generation});
                if (generation % 4 == 0) {
                    store->Flush();
                    Send(fd, {kFlushed, generation});
                }
            }
        });
        ASSERT_GT(pid, 0);
        std::vector<Report> reports = KillAfter(pid, fds[0], target);
        int lastSaved = 0, lastFlushed = 0;
        for (const Report& r : reports)
            (r.kind == kSaved ? lastSaved : lastFlushed) = r.index;

        SCOPED_TRACE("round " + std::to_string(round) + ": saved " + std::to_string(lastSaved) +
                     ", flushed " + std::to_string(lastFlushed));
        std::string problem;
        std::optional<int> generation;
        if (std::filesystem::exists(dir.File("profile"))) {
            generation = WholeGeneration(dir.File("profile"), &problem);
            ASSERT_TRUE(generation) << problem;
            EXPECT_GE(*generation, lastFlushed);
            EXPECT_LE(*generation, lastSaved + 1);  // the save after the last report may have gone through
        } else {
            EXPECT_EQ(lastFlushed, 0) << "a flushed object is missing";
        }
        if (std::filesystem::exists(dir.File("profile.bak"))) {
            std::optional<int> backup = WholeGeneration(dir.File("profile.bak"), &problem);
            ASSERT_TRUE(backup) << problem;
            ASSERT_TRUE(generation) << "a backup without a current file";
            EXPECT_LE(*backup, *generation);
        }

        auto store = engine::SaveStore::Open(dir.path);
        std::optional<nlohmann::json> loaded = store->Load("profile");
        EXPECT_EQ(loaded.has_value(), generation.has_value());
        if (loaded && generation) {
            EXPECT_EQ((*loaded)["generation"].get<int>(), *generation);
        }
        EXPECT_TRUE(dir.Matching("profile.corrupt").empty());
    }
}
