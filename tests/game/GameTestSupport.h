// Shared pieces of the game's unit tests: a fresh in-memory profile store that
// records which keys were written, an injected wall clock, the log lines, and
// the build's assets (without textures) and a frame pump for tweens and
// nodes without a running App.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Node.h"
#include "engine/storage/Prefs.h"
#include "engine/testing/ScopedRunContext.h"

namespace gametest {

// Delegates to an in-memory store and remembers every key written.
class RecordingPrefs : public engine::Prefs {
public:
    RecordingPrefs() : _inner(engine::Prefs::InMemory()) {}
    int GetInt(const std::string& k, int f = 0) const override { return _inner->GetInt(k, f); }
    float GetFloat(const std::string& k, float f = 0.0f) const override { return _inner->GetFloat(k, f); }
    std::string GetString(const std::string& k, const std::string& f = "") const override {
        return _inner->GetString(k, f);
    }
    void SetInt(const std::string& k, int v) override { Note(k), _inner->SetInt(k, v); }
    void SetFloat(const std::string& k, float v) override { Note(k), _inner->SetFloat(k, v); }
    void SetString(const std::string& k, const std::string& v) override { Note(k), _inner->SetString(k, v); }
    bool HasKey(const std::string& k) const override { return _inner->HasKey(k); }
    void DeleteKey(const std::string& k) override { _inner->DeleteKey(k); }
    void DeleteAll() override { _inner->DeleteAll(); }
    void Save() override {}

    const std::set<std::string>& Written() const { return _written; }
    void ClearWritten() { _written.clear(); }

private:
    void Note(const std::string& key) { _written.insert(key); }
    std::unique_ptr<engine::Prefs> _inner;
    std::set<std::string> _written;
};

// UTC seconds of a calendar time (noon keeps the local date the same in every usual time zone).
std::time_t Utc(int year, int month, int day, int hour = 12, int minute = 0, int second = 0);

class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    RecordingPrefs& Store() { return *_prefs; }
    void SetNow(std::time_t utc) { _now = utc; }
    std::time_t Now() const { return _now; }

    // Runs tweens and the given nodes' Update for `seconds` in frames of `dt`.
    void Pump(double seconds, float dt = 1.0f / 60.0f, const std::vector<engine::Node*>& nodes = {});

    // Log lines at or above warning that contain `text`.
    int Logged(const std::string& text) const;

private:
    std::unique_ptr<RecordingPrefs> _prefs;
    std::unique_ptr<engine::Resources> _resources;
    std::optional<engine::ScopedRunContext> _runContext;
    std::time_t _now = 0;
    std::shared_ptr<std::vector<std::string>> _lines = std::make_shared<std::vector<std::string>>();
};

}  // namespace gametest
