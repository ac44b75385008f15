// The game started on a data folder whose files were damaged (a crash mid-write
// on another device, a full disk, a bad copy): it must reach the home screen,
// keep the bad file aside and recover what a backup holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/storage/Prefs.h"
#include "engine/storage/SaveStore.h"
#include "engine/storage/StorageTestSupport.h"
#include "game/shell/GameManager.h"
#include "game/shell/Localization.h"
#include "game/shell/Toast.h"
#include "scenarios/ScenarioFixture.h"

namespace {

namespace fs = std::filesystem;

enum class Damage { Truncated, Garbage, Empty };

struct DamageCase {
    const char* name;
    Damage damage;
};

void DamageFile(const fs::path& file, Damage damage) {
    switch (damage) {
        case Damage::Truncated: {
            auto size = fs::file_size(file);
            fs::resize_file(file, size / 2);
            break;
        }
        case Damage::Garbage: {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            for (int i = 0; i < 5000; ++i)
                out.put(static_cast<char>((i * 131 + 7) & 0xFF));
            break;
        }
        case Damage::Empty:
            std::ofstream(file, std::ios::binary | std::ios::trunc);
            break;
    }
}

int CountKeptAside(const fs::path& dir, const std::string& name) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string file = e.path().filename().string();
        // SQLite's side files travel with the database they belong to.
        bool side = file.ends_with("-wal") || file.ends_with("-shm");
        if (file.rfind(name + ".corrupt-", 0) == 0 && !side)
            ++n;
    }
    return n;
}

class DamagedDataBoot : public ::testing::TestWithParam<DamageCase>, protected scenario::GameScenario {
protected:
    void SetUp() override { CreateDataFolder("doll-damaged-"); }
    void TearDown() override { RemoveDataFolder(); }
};

TEST_P(DamagedDataBoot, ADamagedPreferenceStoreIsKeptAsideAndAFreshOneStarts) {
    {
        auto game = Start();
        game->Step(11.0);
        ASSERT_TRUE(game->Visible("Main/Home"));
    }
    for (const char* side : {"prefs.sqlite-wal", "prefs.sqlite-shm"})
        fs::remove(_dir / side);
    DamageFile(_dir / "prefs.sqlite", GetParam().damage);

    {
        auto game = Start();
        game->Step(11.0);
        EXPECT_TRUE(game->Visible("Main/Home"));
        // The fresh store takes writes again.
        engine::Prefs* prefs = engine::RunContext::Current().prefs;
        ASSERT_NE(prefs, nullptr);
        EXPECT_EQ(prefs->GetInt("isNewUser", 7), 0);
    }
    // An empty store holds nothing to keep: it is simply a fresh one.
    EXPECT_EQ(CountKeptAside(_dir, "prefs.sqlite"), GetParam().damage == Damage::Empty ? 0 : 1);
    auto reopened = engine::Prefs::Open(_dir.string());
    EXPECT_EQ(reopened->GetInt("isNewUser", 7), 0);
}

TEST_P(DamagedDataBoot, ADamagedSaveFileFallsBackToItsBackupAndIsKeptAside) {
    const std::string name = "galleryDataSaveName";
    const nlohmann::json older = {{"_listDollGalleryData", {{{"DollData", "0101"}, {"DollName", "Player"}}}}};
    {
        std::ofstream(_dir / name) << R"({"_listDollGalleryData":[{"DollData":"0202","DollName":"Player"}]})";
        std::ofstream(_dir / (name + ".bak")) << older.dump();
    }
    DamageFile(_dir / name, GetParam().damage);

    auto game = Start();
    game->Step(11.0);
    EXPECT_TRUE(game->Visible("Main/Home"));
    engine::SaveStore* saves = engine::RunContext::Current().saves;
    ASSERT_NE(saves, nullptr);
    std::optional<nlohmann::json> loaded = saves->Load(name);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(*loaded, older);
    EXPECT_EQ(CountKeptAside(_dir, name), 1);
    // The backup is never the only copy left behind by the recovery.
    EXPECT_TRUE(fs::exists(_dir / (name + ".bak")));
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedDataBoot,
                         ::testing::Values(DamageCase{"Truncated", Damage::Truncated},
                                           DamageCase{"Garbage", Damage::Garbage},
                                           DamageCase{"Empty", Damage::Empty}),
                         [](const auto& info) { return std::string(info.param.name); });

// A full data folder: nothing may grow past 16 KiB, so the store's -shm
// index (32 KiB) cannot be made and the store cannot be opened for writing.
// The stored profile still plays on, the player is told once that progress
// cannot be saved, and no first open is reported for a profile that exists.
class FullDataFolderBoot : public ::testing::Test, protected scenario::GameScenario {
protected:
    void SetUp() override { CreateDataFolder("doll-full-"); }
    void TearDown() override { RemoveDataFolder(); }

    int LoggedEvents(const std::string& name) const {
        std::ifstream in(_dir / "analytics" / "events.jsonl");
        int n = 0;
        for (std::string line; std::getline(in, line);) {
            auto event = nlohmann::json::parse(line, nullptr, false);
            n += event.is_object() && event.value("name", "") == name;
        }
        return n;
    }
};

TEST_F(FullDataFolderBoot, TheStoredProfilePlaysOnAndThePlayerIsToldOnce) {
    {
        auto game = Start();
        game->Step(11.0);
        ASSERT_TRUE(game->Visible("Main/Home"));
        engine::RunContext::Current().prefs->SetString("probe", "kept");
    }
    ASSERT_EQ(LoggedEvents("first_open"), 1);
    ASSERT_EQ(LoggedEvents("session_start"), 1);

    storagetest::FileSizeLimit full(16 * 1024);
    auto game = Start();
    engine::Prefs* prefs = engine::RunContext::Current().prefs;
    ASSERT_NE(prefs, nullptr);
    EXPECT_FALSE(prefs->CanSave());
    EXPECT_EQ(prefs->GetString("probe"), "kept");
    EXPECT_EQ(prefs->GetInt("isNewUser", 7), 0);
    // Each time a toast with the message appears where none was up, it is told again.
    int told = 0;
    bool up = false;
    for (int i = 0; i < 4 * 20; ++i) {
        game->Step(0.25);
        bool now = false;
        engine::Node* ui = game->Find("Main/UIManager");
        ASSERT_NE(ui, nullptr);
        for (size_t c = 0; c < ui->ChildCount(); ++c) {
            auto* toast = dynamic_cast<Toast*>(ui->Child(c));
            now = now || (toast && toast->ActiveSelf() &&
                          toast->Message() == Localization::Str(GameManager::CANNOT_SAVE_TOAST));
        }
        told += now && !up;
        up = now;
    }
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(game->Visible("Main/Home"));
    EXPECT_EQ(CountKeptAside(_dir, "prefs.sqlite"), 0);
    // The run's analytics still reach their log: the second session is there, with no second first open.
    EXPECT_EQ(LoggedEvents("session_start"), 2);
    EXPECT_EQ(LoggedEvents("first_open"), 1);
}

}  // namespace
