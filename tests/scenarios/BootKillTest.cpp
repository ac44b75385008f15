// The real game binary killed with SIGKILL at seeded points of its first boot
// on an empty data folder: whatever the point, the next open of the folder
// finds no damage to report and nothing kept aside, and the game boots on it.
// (bench/boot_kill.sh runs thousands of rounds at random times.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/storage/Prefs.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr int kRounds = 6;  // each boot costs several times more under the sanitizers
#else
constexpr int kRounds = 30;
#endif

struct GameRun {
    int status = -1;     // as waitpid reports it
    std::string errors;  // the run's output
    bool started = false;
};

// Runs the game headless for one frame on `dataDir`; with `killAfter` >= 0 it
// is killed once that many bytes of its log have arrived (or when it ends).
GameRun RunGame(const fs::path& dataDir, long killAfter) {
    GameRun run;
    const std::string binary = std::string(DOLL_BINARY_DIR) + "/dollatelier";
    std::vector<std::string> args = {binary,     "--headless",   "--frames",   "1",
                                     "--assets", DOLL_ASSET_DIR, "--data-dir", dataDir.string()};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        return run;
    }
    run.started = true;
    bool killed = false;
    if (killAfter == 0) {
        kill(pid, SIGKILL);
        killed = true;
    }
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) {
        run.errors.append(buf, static_cast<size_t>(n));
        if (!killed && killAfter > 0 && static_cast<long>(run.errors.size()) >= killAfter) {
            kill(pid, SIGKILL);
            killed = true;
        }
    }
    close(out[0]);
    waitpid(pid, &run.status, 0);
    return run;
}

std::vector<std::string> KeptAside(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".corrupt-") != std::string::npos)
            names.push_back(name);
    }
    return names;
}

TEST(BootKill, AKillAnywhereInTheFirstBootLeavesNothingToRepair) {
    const fs::path root =
        fs::temp_directory_path() / ("doll-bootkill-" + std::to_string(std::random_device{}()));
    fs::create_directories(root / "measure");
    // What a whole first boot logs.
    GameRun whole = RunGame(root / "measure", -1);
    if (!whole.started || (WIFEXITED(whole.status) && WEXITSTATUS(whole.status) == 127))
        GTEST_SKIP() << "the game binary cannot run here";
    ASSERT_TRUE(WIFEXITED(whole.status) && WEXITSTATUS(whole.status) == 0) << whole.errors;
    // The store is created right after the App says it started: the kill
    // points spread up to a little past that line, where the race is.
    const size_t started = whole.errors.find("[App] started");
    const size_t lineEnd =
        started == std::string::npos ? std::string::npos : whole.errors.find('\n', started);
    const long span = static_cast<long>(lineEnd == std::string::npos ? whole.errors.size() : lineEnd + 1);

    engine::Random rng(21);
    fs::path last;
    for (int round = 0; round < kRounds; ++round) {
        last = root / ("round-" + std::to_string(round));
        fs::create_directories(last);
        // The first rounds kill at once, before the store exists or while SQLite creates it.
        const long killAfter =
            round < 4 ? 0 : 1 + static_cast<long>(rng.Next() % static_cast<uint64_t>(span + 1));
        RunGame(last, killAfter);

        std::string problems;
        auto previous =
            engine::SetLogSink([&](engine::LogLevel level, const std::string& tag, const std::string& m) {
                if (level >= engine::LogLevel::Warning)
                    problems += tag + ": " + m + "\n";
            });
        engine::Prefs::Open(last.string()).reset();
        engine::SetLogSink(previous);
        EXPECT_EQ(problems, "") << "round " << round << ", killed after " << killAfter << " bytes";
        EXPECT_TRUE(KeptAside(last).empty()) << "round " << round;
    }
    // The game boots on what the last kill left, and reports no damage.
    GameRun next = RunGame(last, -1);
    EXPECT_TRUE(WIFEXITED(next.status) && WEXITSTATUS(next.status) == 0) << next.errors;
    EXPECT_EQ(next.errors.find("cannot be read"), std::string::npos) << next.errors;
    EXPECT_TRUE(KeptAside(last).empty());
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
