/*
 * Adds the game's own steps to the script runner, each as a pair of functions: a Check that
 * validates the step's JSON and a Run that carries it out. Both return an empty string for success
 * and otherwise the message that explains the failure. The Run functions read their fields without
 * testing types, so they depend on the matching Check having accepted the step.
 * RegisterGameScriptSteps ties the pairs to their names and also announces script writes to the
 * gem preference.
 */
#include "game/shell/ScriptSteps.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/app/App.h"
#include "engine/core/RunContext.h"
#include "engine/storage/SaveStore.h"
#include "engine/testing/Actions.h"
#include "engine/testing/ScriptRunner.h"
#include "game/data/Configs.h"
#include "game/data/CosplayData.h"
#include "game/data/EventManager.h"
#include "game/data/GameClock.h"
#include "game/data/UserData.h"
#include "game/doll/DollController.h"
#include "game/gallery/CaptureController.h"
#include "game/gallery/PhotoSaver.h"

namespace {

// The match is exact, case included. An unknown name gives -1, which must be ruled out before the
// result is cast to ITEM_TYPE; CheckExpectDoll does that for RunExpectDoll.
int TypeByName(const std::string& name) {
    for (int i = 0; i < Configs::ITEM_TYPE_COUNT; ++i) {
        if (Configs::ITEM_TYPE_NAMES[static_cast<size_t>(i)] == name)
            return i;
    }
    return -1;
}

std::string CheckExpectDoll(const nlohmann::json& s) {
    // An empty "wears" is refused because the step would then compare nothing and pass for
    // whatever the doll has on.
    if (!s["expectDoll"].is_string() || !s.contains("wears") || !s["wears"].is_object() || s["wears"].empty())
        return "expectDoll needs a path and a \"wears\" object";
    for (const auto& [type, number] : s["wears"].items()) {
        if (TypeByName(type) < 0)
            return "expectDoll: '" + type + "' is no item type";
        // The integer test comes first because get<int> throws on text, which would end the check
        // without its message.
        if (!number.is_number_integer() || number.get<int>() < 0 || number.get<int>() > 99)
            return "expectDoll: the item of " + type + " must be a number 0..99";
    }
    return "";
}

// Compares just the types listed in "wears" and stops at the first mismatch, so a script need not
// describe the whole outfit.
std::string RunExpectDoll(engine::App& app, const nlohmann::json& s) {
    const std::string path = s["expectDoll"].get<std::string>();
    auto* doll = dynamic_cast<DollController*>(engine::actions::Find(app, path));
    // The cast also gives null when the path leads to a node of another type, so both cases end in
    // this message.
    if (!doll)
        return "no doll at '" + path + "'";
    for (const auto& [type, number] : s["wears"].items()) {
        const std::string& link = doll->Item(static_cast<Configs::ITEM_TYPE>(TypeByName(type)));
        // An empty link counts as item 0, so a script can demand a bare slot: "FRONT_HAIR": 0
        // passes with nothing worn there, while a worn item numbered 3 yields 3 and fails.
        const int worn = link.empty() ? 0 : UserData::NameNumber(link);
        if (worn != number.get<int>())
            return "the doll wears " + (link.empty() ? std::string("nothing") : link) + " for " + type;
    }
    return "";
}

std::string CheckJumpClock(const nlohmann::json& s) {
    const auto& seconds = s["jumpClock"];
    // A year either way is far beyond any day-change scenario; more is a typo.
    constexpr double kLimit = 366.0 * 24 * 3600;
    // The limit works out at 31,622,400 seconds and both ends are accepted. It also keeps the
    // value well inside the range of the cast in RunJumpClock.
    if (!seconds.is_number() || seconds.get<double>() < -kLimit || seconds.get<double>() > kLimit)
        return "jumpClock needs seconds, at most a year either way";
    return "";
}

std::string RunJumpClock(engine::App&, const nlohmann::json& s) {
    // The cast drops the fraction toward zero: 90.7 jumps 90 seconds and -0.5 becomes 0.
    GameClock::JumpBy(static_cast<long long>(s["jumpClock"].get<double>()));
    return "";
}

std::string CheckExpectGallery(const nlohmann::json& s) {
    const nlohmann::json& names = s["expectGallery"];
    // An empty list is valid: it asserts that the gallery holds nothing.
    if (!names.is_array())
        return "expectGallery needs the list of names, oldest first";
    for (const nlohmann::json& name : names) {
        if (!name.is_string())
            return "expectGallery: every name must be text";
    }
    return "";
}

// The saved avatars' names, oldest first, as the gallery holds them.
std::string RunExpectGallery(engine::App& /*app*/, const nlohmann::json& s) {
    UserData* user = UserData::Instance();
    if (!user)
        return "no profile";
    const nlohmann::json& names = s["expectGallery"];
    // The names are joined as a quoted list, such as "Ann", "Bea", for the failure message.
    std::string held;
    for (int i = 0; i < user->galleryData.GetDataCount(); ++i)
        held += (i ? ", \"" : "\"") + user->galleryData.GetDollByIndex(i)->DollName + "\"";
    // Comparing the counts first keeps the index within the script's list, since the loop below
    // runs to the gallery's count. Order matters: the same names in another order fail.
    bool same = static_cast<int>(names.size()) == user->galleryData.GetDataCount();
    for (int i = 0; same && i < user->galleryData.GetDataCount(); ++i)
        same =
            names[static_cast<size_t>(i)].get<std::string>() == user->galleryData.GetDollByIndex(i)->DollName;
    return same ? "" : "the gallery holds [" + held + "]";
}

std::string CheckExpectCosplay(const nlohmann::json& s) {
    if (!s["expectCosplay"].is_number_integer() || s["expectCosplay"].get<int>() < 0)
        return "expectCosplay needs the cosplay's position in the collection";
    // Both fields are compulsory because the run compares both and reads them without looking for
    // their presence.
    if (!s.contains("complete") || !s["complete"].is_boolean() || !s.contains("progress") ||
        !s["progress"].is_number_integer())
        return "expectCosplay needs \"complete\" (true or false) and \"progress\" (the best count)";
    return "";
}

// A cosplay's completion and best count as the file on disk holds them, not the copy in memory.
std::string RunExpectCosplay(engine::App& /*app*/, const nlohmann::json& s) {
    engine::SaveStore* store = engine::RunContext::Current().saves;
    if (!store)
        return "no save store";
    std::optional<nlohmann::json> stored = store->Load(SaveName::COSPLAY_DATA_SAVE_NAME);
    if (!stored)
        return "no cosplay file";
    std::string error;
    std::optional<CosplayData> data = CosplayData::FromJson(*stored, &error);
    if (!data)
        return "the cosplay file does not read: " + error;
    const int index = s["expectCosplay"].get<int>();
    // A null entry is reported with the stored count, which shows whether the requested position
    // lies past the end.
    const UserCosplayData* entry = data->GetCosplayByIndex(index);
    if (!entry)
        return "the cosplay file holds " + std::to_string(data->GetDataCount()) + " entries";
    // One differing field is enough to fail, and the message gives both stored values whichever it
    // was.
    if (entry->isComplete != s["complete"].get<bool>() || entry->prevProgress != s["progress"].get<int>())
        return "cosplay " + std::to_string(index) + " is stored " +
               (entry->isComplete ? "complete" : "not complete") + " with best " +
               std::to_string(entry->prevProgress);
    return "";
}

std::string CheckWaitPhotos(const nlohmann::json& s) {
    // Just the JSON boolean matches; the number 1 and the text "true" are refused.
    return s["waitPhotos"] == true ? "" : "waitPhotos takes true";
}

// A photo is written on a worker thread at whatever pace the machine allows, while the virtual clock
// runs frames as fast as it can: a script waits for the writes themselves, so its next frames see the
// outcome however busy the machine is. The outcome shows on the frame after this step.
std::string RunWaitPhotos(engine::App& /*app*/, const nlohmann::json& /*s*/) {
    // Without a capture controller there is no saver to wait for, and the step passes.
    if (CaptureController* capture = CaptureController::Instance())
        capture->Saver().WaitIdle();
    return "";
}

std::string CheckLocate(const nlohmann::json& s) {
    return s["locate"].is_string() ? "" : "locate needs a path";
}

// Prints where a player would press the node, in window pixels from the top-left corner, so tools
// that drive a real window (xdotool) aim where the headless run found it.
std::string RunLocate(engine::App& app, const nlohmann::json& s) {
    const std::string path = s["locate"].get<std::string>();
    engine::Node* node = engine::actions::Find(app, path);
    // A node that exists but is hidden fails too, since a player could not press it there.
    if (!node || !engine::actions::Visible(app, path))
        return "no visible node at '" + path + "'";
    // World positions start at the canvas centre with y upwards, window pixels at the top-left
    // with y downwards. On a 1000 x 2000 canvas at 0.5 pixels per unit, a centre of (100, 300)
    // prints x = (100 + 500) * 0.5 = 300 and y = (1000 - 300) * 0.5 = 350.
    const engine::Vec2 centre = node->WorldMatrix().Apply(node->LocalRect().Center());
    const engine::Vec2 canvas = app.CanvasSize();
    const float ppu = app.PixelsPerUnit();
    std::printf("locate %s %d %d\n", path.c_str(),
                static_cast<int>(std::lround((centre.x + canvas.x / 2) * ppu)),
                static_cast<int>(std::lround((canvas.y / 2 - centre.y) * ppu)));
    // Output to a pipe is normally held in a buffer, so a tool waiting for this line would
    // otherwise get it late.
    std::fflush(stdout);
    return "";
}

}  // namespace

void RegisterGameScriptSteps() {
    engine::ScriptRunner::RegisterStep("locate", {CheckLocate, RunLocate});
    engine::ScriptRunner::RegisterStep("jumpClock", {CheckJumpClock, RunJumpClock});
    engine::ScriptRunner::RegisterStep("expectDoll", {CheckExpectDoll, RunExpectDoll});
    engine::ScriptRunner::RegisterStep("expectGallery", {CheckExpectGallery, RunExpectGallery});
    engine::ScriptRunner::RegisterStep("expectCosplay", {CheckExpectCosplay, RunExpectCosplay});
    engine::ScriptRunner::RegisterStep("waitPhotos", {CheckWaitPhotos, RunWaitPhotos});
    engine::ScriptRunner::RegisterPrefKind(Configs::GEM, engine::ScriptRunner::PrefKind::Float);
    // Receives the keys a script has written and raises the gem event when the gem key is among
    // them. Without it the stored amount would change while the diamond counters kept the old
    // number.
    engine::ScriptRunner::SetPrefsWrittenHook([](const std::vector<std::string>& keys) {
        for (const std::string& key : keys) {
            if (key == Configs::GEM) {
                if (EventManager* events = EventManager::Instance())
                    events->UpdateGem();
            }
        }
    });
}
