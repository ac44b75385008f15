/*
 * Keeps the profile in two places: single values go through the Read and Write helpers to the
 * preference store that Store() picks on each call, while the gallery and the cosplay progress are
 * JSON documents in the run context's save store. Construction reads the gallery, so the context
 * must hold its save store by then; cosplay progress waits for LoadDeferredData. A document that
 * parses but does not fit its type is rejected and the previous generation tried, with an empty
 * collection as the last resort. The daily checks compare stored times with GameClock and rewrite
 * the claim flags and the task table, which lives in numbered keys bounded by a stored count.
 */
#include "game/data/UserData.h"

#include <algorithm>

#include <cstdio>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"
#include "engine/storage/SaveStore.h"
#include "game/data/EventManager.h"
#include "game/data/GameClock.h"
#include "game/data/Slave.h"
#include "sdk/NB_Data.h"

namespace {

constexpr const char* kTag = "UserData";

// Handed out by reference to the pointer itself, so Store() can fill it on first need and
// ResetForTesting() can empty it again.
std::unique_ptr<engine::Prefs>& FallbackStore() {
    static std::unique_ptr<engine::Prefs> store;
    return store;
}

// The fallback becomes 1 or 0 before the read, so a missing key goes through the same comparison
// with 1 as a stored value.
bool ReadBool(const char* key, bool fallback) {
    return UserData::Store().GetInt(key, fallback ? 1 : 0) == 1;
}
void WriteBool(const char* key, bool value) {
    UserData::Store().SetInt(key, value ? 1 : 0);
}
int ReadInt(const char* key, int fallback) {
    return UserData::Store().GetInt(key, fallback);
}
void WriteInt(const char* key, int value) {
    UserData::Store().SetInt(key, value);
}
std::string ReadString(const char* key, const std::string& fallback) {
    return UserData::Store().GetString(key, fallback);
}
void WriteString(const char* key, const std::string& value) {
    UserData::Store().SetString(key, value);
}

// Zero padding gives month and day a fixed width, which lets CheckNewDay compare two dates as
// plain text: "09" sorts before "10", while "9" would not.
std::string DateText(const CalendarDate& date) {
    char text[16];
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

// A stored time stamp, or nullopt when empty or unreadable (an unreadable one is logged and counts as empty).
std::optional<std::time_t> StoredTime(const char* key, const std::string& text) {
    // Empty simply means that no time was set, so it returns without the warning.
    if (text.empty())
        return std::nullopt;
    auto parsed = GameClock::ParseTimeStamp(text);
    if (!parsed)
        LOG_WARN(kTag, "stored time '%s' under '%s' is not MM/dd/yyyy HH:mm:ss; treated as empty",
                 text.c_str(), key);
    return parsed;
}

}  // namespace

UserData::UserData() {
    LoadDataStart();
}

void UserData::LoadDataStart() {
    // Emptied first, so each early return below leaves an empty gallery rather than the one from
    // an earlier call.
    galleryData = GalleryData();
    engine::SaveStore* store = engine::RunContext::Current().saves;
    const char* name = SaveName::GALLERY_DATA_SAVE_NAME;
    if (!store || !store->Exists(name))
        return;
    std::optional<nlohmann::json> object = store->Load(name);
    if (!object)
        return;  // neither the file nor its backup parses; the store has logged and kept them aside
    std::string reason;
    // Valid JSON can still have the wrong shape; FromJson then gives nothing and puts the cause in
    // reason, which the log and Reject below use.
    if (auto gallery = GalleryData::FromJson(*object, &reason)) {
        galleryData = std::move(*gallery);
        return;
    }
    LOG_ERROR(kTag, "the stored gallery is not a gallery (%s); trying the previous generation",
              reason.c_str());
    // Reject takes the unfit document out of use and hands back the generation before it, if there
    // is one. That one passes the same shape check, because it may be just as unfit.
    if (std::optional<nlohmann::json> backup = store->Reject(name, reason)) {
        if (auto gallery = GalleryData::FromJson(*backup, &reason)) {
            galleryData = std::move(*gallery);
            return;
        }
        LOG_ERROR(kTag, "the previous gallery is not a gallery either (%s); starting empty", reason.c_str());
    }
}

void UserData::SaveGalleryData() {
    galleryData.Save();
}

void UserData::LoadDataCosplay() {
    const ListItemCosplay remote =
        ListItemCosplay::FromJsonText(NimbrelSDK::NB_Data::GetJsonData("list_item_cosplay"));
    // Created before the store is looked at, so the merge at the end has an object to work on
    // whether the stored progress is missing, unreadable or fine.
    cosplayData.emplace();
    engine::SaveStore* store = engine::RunContext::Current().saves;
    const char* name = SaveName::COSPLAY_DATA_SAVE_NAME;
    if (store && store->Exists(name)) {
        if (std::optional<nlohmann::json> object = store->Load(name)) {
            std::string reason;
            if (auto stored = CosplayData::FromJson(*object, &reason)) {
                cosplayData = std::move(*stored);
            } else {
                // Kept aside, so the merge below does not write over what may still be mended.
                LOG_ERROR(kTag,
                          "the stored cosplay progress is not readable (%s); trying the previous generation",
                          reason.c_str());
                if (std::optional<nlohmann::json> backup = store->Reject(name, reason)) {
                    if (auto previous = CosplayData::FromJson(*backup, &reason))
                        cosplayData = std::move(*previous);
                }
            }
        }
    }
    // Runs last because both assignments above replace the whole object and would throw away
    // anything merged earlier.
    cosplayData->MergeRemote(remote);
}

// Before LoadDataCosplay has run there is no progress in memory, and the call leaves the stored
// progress as it is.
void UserData::SaveCosplayData() {
    if (cosplayData)
        cosplayData->Save();
}

// The run context is asked on every call, so a preference store opened later is used from then on.
// Values written to the in-memory fallback before that are not carried over. The fallback is made
// once and kept, so writes to it can be read back during the run.
engine::Prefs& UserData::Store() {
    if (engine::Prefs* prefs = engine::RunContext::Current().prefs)
        return *prefs;
    auto& fallback = FallbackStore();
    if (!fallback) {
        LOG_WARN(kTag, "no preference store open; the profile lives in memory for this run");
        fallback = engine::Prefs::InMemory();
    }
    return *fallback;
}

// The base class call is qualified because this function hides the one of the same name;
// unqualified it would call itself. Dropping the fallback store ends any reference Store() gave to
// it, and the next call starts with an empty one.
void UserData::ResetForTesting() {
    Singleton<UserData>::ResetForTesting();
    FallbackStore().reset();
}

// The three macros each produce a getter and setter pair whose names must match the declarations
// in the header. The getter and setter share one key argument, so they cannot drift apart.
#define DOLL_BOOL_PROPERTY(Name, KEY, DEFAULT) \
    bool UserData::Name() const {              \
        return ReadBool(KEY, DEFAULT);         \
    }                                          \
    void UserData::Set##Name(bool v) {         \
        WriteBool(KEY, v);                     \
    }
#define DOLL_INT_PROPERTY(Name, KEY, DEFAULT) \
    int UserData::Name() const {              \
        return ReadInt(KEY, DEFAULT);         \
    }                                         \
    void UserData::Set##Name(int v) {         \
        WriteInt(KEY, v);                     \
    }
#define DOLL_STRING_PROPERTY(Name, KEY, DEFAULT)     \
    std::string UserData::Name() const {             \
        return ReadString(KEY, DEFAULT);             \
    }                                                \
    void UserData::Set##Name(const std::string& v) { \
        WriteString(KEY, v);                         \
    }

// Renaming a key here leaves the value players already have under the old key unread, and the
// property falls back to its default. Changing a default affects only profiles in which the key is
// missing.
DOLL_BOOL_PROPERTY(IsReadyResume, Configs::IS_READY_RESUME, false)
DOLL_STRING_PROPERTY(CurrentVersion, Configs::CURRENT_VERSION, "")
DOLL_INT_PROPERTY(CurrentAvatarIndex, Configs::CURRENT_AVATAR_INDEX, 0)
DOLL_STRING_PROPERTY(UserName, Configs::USER_NAME, "Player")
DOLL_BOOL_PROPERTY(IsRated, Configs::IS_RATED, false)
DOLL_STRING_PROPERTY(TimeShowRate, Configs::TIME_DAILY_REWARD, "")
DOLL_BOOL_PROPERTY(IsMusic, Configs::IS_MUSIC, true)
DOLL_BOOL_PROPERTY(IsSound, Configs::IS_SOUND, true)
DOLL_BOOL_PROPERTY(IsShowTut, Configs::IS_SHOW_TUT, true)
DOLL_BOOL_PROPERTY(IsVibrate, Configs::IS_VIBRATE, true)
DOLL_STRING_PROPERTY(PlayerSkin, Configs::PLAYER_SKIN, Configs::DEFAULT_PLAYER_SKIN)
DOLL_INT_PROPERTY(NumWin, Configs::NUM_WIN, 0)
DOLL_INT_PROPERTY(NumLose, Configs::NUM_LOSE, 0)
DOLL_INT_PROPERTY(SaveDressUpCount, Configs::SAVE_DRESS_UP_COUNT, 0)
DOLL_STRING_PROPERTY(DailyRewardTime, Configs::DAILY_REWARD_TIME, "")
DOLL_INT_PROPERTY(DailyRewardCount, Configs::DAILY_REWARD_COUNT, 0)
DOLL_BOOL_PROPERTY(IsClaimedDailyRewardNormal, Configs::DAILY_REWARD_CLAIM_NORMAL, false)
DOLL_BOOL_PROPERTY(IsClaimedDailyRewardAds, Configs::DAILY_REWARD_CLAIM_ADS, false)
DOLL_INT_PROPERTY(NumReset, Configs::NUM_RESET, Configs::NUM_DEFAULT_RESET)
DOLL_INT_PROPERTY(NumMix, Configs::NUM_Mix, Configs::NUM_DEFAULT_MIX)
DOLL_INT_PROPERTY(IndexCurLeaderboard, Configs::INDEX_CURRENT_LEADERBOARD, Configs::INDEX_DEFAULT_LEADERBOARD)
DOLL_INT_PROPERTY(StartLevelCount, Configs::START_LEVEL_COUNT, 0)
DOLL_BOOL_PROPERTY(IsNewUser, Configs::IS_NEW_USER, true)
DOLL_BOOL_PROPERTY(FirstInitTaskPerDay, Configs::FIRST_INIT_TASK_PER_DAY, false)
DOLL_INT_PROPERTY(Today, Configs::TODAY, 0)
DOLL_INT_PROPERTY(UnClaimTaskLeft, Configs::UNCLAIM_TASK_LEFT, 0)
DOLL_BOOL_PROPERTY(IsClaimedTaskFull, Configs::IS_CLAIMED_TASK_FULL, false)
DOLL_BOOL_PROPERTY(IsLogEventTop950, "logEventTop950", false)
DOLL_BOOL_PROPERTY(IsLogEventTop900, "logEventTop900", false)
DOLL_BOOL_PROPERTY(IsLogEventTop500, "logEventTop500", false)
DOLL_BOOL_PROPERTY(IsLogEventTop100, "logEventTop100", false)
DOLL_BOOL_PROPERTY(IsLogEventTop10, "logEventTop10", false)
DOLL_INT_PROPERTY(CountNotifyId, "countNotifyId", 0)
DOLL_BOOL_PROPERTY(IsClaimAllTask, Configs::IS_CLAIM_ALL_TASK, false)

#undef DOLL_BOOL_PROPERTY
#undef DOLL_INT_PROPERTY
#undef DOLL_STRING_PROPERTY

float UserData::Gem() const {
    return Store().GetFloat(Configs::GEM, 0.0f);
}

void UserData::SetGem(float v) {
    // Stored before the event is raised, so whatever reads Gem() in response gets the new amount.
    // Without an EventManager the value is still stored.
    Store().SetFloat(Configs::GEM, v);
    if (EventManager* events = EventManager::Instance())
        events->UpdateGem();
}

// Needs no instance because Store() and the helpers are not tied to one either.
int UserData::LanguageId() {
    return ReadInt(Configs::LANGUAGE_ID, 0);
}
void UserData::SetLanguageId(int v) {
    WriteInt(Configs::LANGUAGE_ID, v);
}
int UserData::Heart() {
    return ReadInt(Configs::HEART, 0);
}
void UserData::SetHeart(int v) {
    WriteInt(Configs::HEART, v);
}

void UserData::Init() {
    // The lambda holds a bare pointer to this profile, so it must not run once the profile is
    // gone; the call is given the profile as its target.
    Slave::DelayToCallCallback(INIT_DELAY_SECONDS, [this] { LoadDeferredData(); }).SetTarget(this);
}

// CheckData sets IsLockItemDone before LoadDataCosplay runs, so that flag says nothing about
// cosplayData. Calling this again repeats all three loads and raises the counter again.
void UserData::LoadDeferredData() {
    ++_deferredLoadRuns;
    LoadDataCatalouge();
    CheckData();
    LoadDataCosplay();
    LOG_INFO(kTag, "deferred data loaded");
}

void UserData::CheckNewDay() {
    const CalendarDate date = GameClock::LocalDate(GameClock::NowUtc());
    const std::string dateText = DateText(date);
    engine::Prefs& store = Store();
    bool newDay;
    if (store.HasKey(TODAY_DATE)) {
        // "yyyy-MM-dd" orders as text. A date before the last start's is a clock set back: moving
        // it back and forth would otherwise deal (and pay) a day's tasks again.
        const std::string stored = store.GetString(TODAY_DATE, "");
        // The length is compared first, which keeps the reads at positions 4 and 7 inside the
        // string. Only the shape is checked, not whether the digits form a real date.
        const bool readable = stored.size() == dateText.size() && stored[4] == '-' && stored[7] == '-';
        // An unreadable date counts as a new day; otherwise damage to this one key would keep the
        // tasks from being dealt again.
        newDay = !readable || dateText > stored;
        if (readable && dateText < stored)
            LOG_WARN(kTag, "the clock reads %s, before the last start's %s: today's tasks are kept",
                     dateText.c_str(), stored.c_str());
    } else {
        // A profile from before the full date was kept: only the day of the month is known.
        newDay = date.day != Today();
        if (!newDay)
            store.SetString(TODAY_DATE, dateText);
    }
    if (!newDay)
        return;
    SetToday(date.day);
    store.SetString(TODAY_DATE, dateText);
    SetFirstInitTaskPerDay(false);
    SetUnClaimTaskLeft(0);
    SetIsClaimedTaskFull(false);
    // Task ids 0 to 4, each with progress 0 and not done, replace the previous day's table.
    TaskProgress fresh;
    for (int id = 0; id < DEFAULT_TASK_COUNT; ++id)
        fresh.emplace_back(id, 0);
    SaveItemTaskProgress(fresh, std::vector<int>(DEFAULT_TASK_COUNT, 0));
}

void UserData::CheckCanReceiveDailyReward() {
    const auto due = StoredTime(Configs::DAILY_REWARD_TIME, DailyRewardTime());
    // A difference of zero or less means the due time has been reached. A missing or unreadable
    // time counts as due too, so a damaged value cannot shut the reward for good.
    if (!due || std::difftime(*due, GameClock::NowUtc()) <= 0) {
        SetIsClaimedDailyRewardNormal(false);
        SetIsClaimedDailyRewardAds(false);
    }
    // Comes after the due check because it must win: with every gift claimed, the flags just
    // cleared are set again.
    if (DailyRewardCount() > Configs::MAX_DAILY_REWARD_GIFT) {
        SetIsClaimedDailyRewardNormal(true);
        SetIsClaimedDailyRewardAds(true);
    }
}

// The keys are numbered by position in the list, not by task id. Entries left over from a longer
// table stay in the store but are not read, since loading stops at the stored count.
void UserData::SaveItemTaskProgress(const TaskProgress& tasks, const std::vector<int>& done) {
    engine::Prefs& store = Store();
    store.SetInt("item_task_count", static_cast<int>(tasks.size()));
    for (size_t i = 0; i < tasks.size(); ++i) {
        const std::string n = std::to_string(i);
        store.SetInt("item_task_id_" + n, tasks[i].first);
        store.SetInt("item_task_progress_" + n, tasks[i].second);
        // A short done list is a caller's slip; a missing flag is stored as not done rather than read past
        // the end.
        store.SetInt("item_task_done_" + n, i < done.size() ? done[i] : 0);
    }
    if (done.size() < tasks.size())
        LOG_WARN(kTag, "task progress saved with %zu done flags for %zu tasks", done.size(), tasks.size());
}

std::vector<int> UserData::LoadItemTaskDone() const {
    // The table is loaded just for its size, so the flags follow the same range check on the count
    // and line up with the progress entries.
    const TaskProgress tasks = LoadItemTaskProgress();
    std::vector<int> done(tasks.size(), 0);
    for (size_t i = 0; i < done.size(); ++i)
        done[i] = Store().GetInt("item_task_done_" + std::to_string(i), 0);
    return done;
}

TaskProgress UserData::LoadItemTaskProgress() const {
    const engine::Prefs& store = Store();
    // With no count stored, this yields DEFAULT_TASK_COUNT entries, and those without keys of
    // their own read as id 0 with progress 0.
    int count = store.GetInt("item_task_count", DEFAULT_TASK_COUNT);
    // A damaged count would make the start-up loop for ever; no day's table holds more tasks than the
    // catalogue has.
    if (count < 0 || count > MAX_STORED_TASKS) {
        LOG_ERROR(kTag, "stored task count %d is out of range; reading %d tasks", count,
                  std::clamp(count, 0, MAX_STORED_TASKS));
        // A count of -3 becomes 0 and one of 1000 becomes 64, so the loop below stays short
        // whatever was stored.
        count = std::clamp(count, 0, MAX_STORED_TASKS);
    }
    TaskProgress tasks;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        tasks.emplace_back(store.GetInt("item_task_id_" + n, 0), store.GetInt("item_task_progress_" + n, 0));
    }
    return tasks;
}
