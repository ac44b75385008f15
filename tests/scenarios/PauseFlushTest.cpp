// Android may kill a paused app without another callback: the game must put
// the profile and the saves on disk when it is sent to the background.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <map>

#include <nlohmann/json.hpp>

#include "engine/storage/Prefs.h"
#include "engine/storage/SaveStore.h"
#include "engine/testing/GameDriver.h"
#include "engine/testing/ScopedRunContext.h"
#include "game/Boot.h"
#include "game/shell/GameBoot.h"

namespace {

// Preferences kept in memory that count saves. Reads, writes and deletions go to the inner store;
// Save alone stops here, so the counter shows how often the game asked for its profile to be
// written.
class CountingPrefs : public engine::Prefs {
public:
    int GetInt(const std::string& k, int f = 0) const override { return _inner->GetInt(k, f); }
    float GetFloat(const std::string& k, float f = 0.0f) const override { return _inner->GetFloat(k, f); }
    std::string GetString(const std::string& k, const std::string& f = "") const override {
        return _inner->GetString(k, f);
    }
    void SetInt(const std::string& k, int v) override { _inner->SetInt(k, v); }
    void SetFloat(const std::string& k, float v) override { _inner->SetFloat(k, v); }
    void SetString(const std::string& k, const std::string& v) override { _inner->SetString(k, v); }
    bool HasKey(const std::string& k) const override { return _inner->HasKey(k); }
    void DeleteKey(const std::string& k) override { _inner->DeleteKey(k); }
    void DeleteAll() override { _inner->DeleteAll(); }
    void Save() override { ++saves; }
    int saves = 0;

private:
    std::unique_ptr<engine::Prefs> _inner = engine::Prefs::InMemory();
};

// A save store held in a map. Save makes an object loadable at once but does not touch the
// counter, which moves only when the game calls Flush.
class CountingSaveStore : public engine::SaveStore {
public:
    bool Exists(const std::string& name) override { return _objects.count(name) > 0; }
    void Save(const std::string& name, const nlohmann::json& object) override { _objects[name] = object; }
    std::optional<nlohmann::json> Load(const std::string& name) override {
        auto it = _objects.find(name);
        // A name that was never saved yields nullopt rather than an empty object.
        if (it == _objects.end())
            return std::nullopt;
        return it->second;
    }
    void Flush() override { ++flushes; }
    int flushes = 0;

private:
    std::map<std::string, nlohmann::json> _objects;
};

TEST(PauseFlush, GoingToTheBackgroundFlushesBothStoresAndComingBackDoesNot) {
    RegisterGameTypes();
    GameBoot::ResetForTesting();
    CountingPrefs prefs;
    CountingSaveStore saves;
    engine::ScopedRunContext run;
    // Both stores are handed over by address before the driver exists, and they are declared
    // outside its block so that they outlive the game.
    run.Use(&prefs).Use(&saves);
    {
        engine::GameDriver::Options options;
        options.scene = "Main";
        engine::GameDriver game(options);
        ASSERT_TRUE(game.Boot()) << game.Error();
        game.Step(1.0);
        // Booting and the first second may save on their own, so the checks compare against these
        // counts and not against zero.
        int savesBefore = prefs.saves, flushesBefore = saves.flushes;

        SDL_Event event{};
        event.type = SDL_APP_WILLENTERBACKGROUND;
        // The event is handled without stepping a frame afterwards, so both writes must have been
        // requested by the time HandleEvent returns; a killed app would get no later frame.
        game.GetApp().HandleEvent(event);
        EXPECT_EQ(prefs.saves, savesBefore + 1);
        EXPECT_EQ(saves.flushes, flushesBefore + 1);

        event.type = SDL_APP_DIDENTERFOREGROUND;
        game.GetApp().HandleEvent(event);
        // Unchanged totals show that returning to the foreground adds no second write.
        EXPECT_EQ(prefs.saves, savesBefore + 1);
        EXPECT_EQ(saves.flushes, flushesBefore + 1);
    }
    GameBoot::ResetForTesting();
}

}  // namespace
