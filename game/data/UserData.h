// The player's profile. Each value is a property over the preference store:
// the getter reads its key (the default when missing), the setter writes it at
// once, so every read sees the last write and every write persists. Booleans
// are stored as 1/0 and read true only for exactly 1.
//
// Besides the properties it runs the start-up checks (a new calendar day, the
// daily reward), stores daily-task progress and, once the start-up consent
// step is over, schedules the deferred data loading 2.5 s later.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/data/Configs.h"
#include "game/data/CosplayData.h"
#include "game/data/FilterColor.h"
#include "game/data/GalleryData.h"
#include "game/data/Singleton.h"

namespace engine {
class Prefs;
}

// The catalogue tabs: item type values (after the remote list's one is taken off).
struct ListCatalouge {
    std::vector<int> listTabShow;     // the play screen's tabs, in tab order
    std::vector<int> listTabMixDoll;  // the types a random outfit always dresses
};

// Task id -> progress, in insertion order.
using TaskProgress = std::vector<std::pair<int, int>>;

class UserData : public Singleton<UserData> {
public:
    UserData();
    const char* TypeName() const override { return "UserData"; }

    static constexpr float INIT_DELAY_SECONDS = 2.5f;
    static constexpr int DEFAULT_TASK_COUNT = 5;
    // More than the task catalogue could ever fill: a stored count beyond it is damage.
    static constexpr int MAX_STORED_TASKS = 64;
    // Full local date ("yyyy-MM-dd") of the last start on a new day. "today" keeps
    // only the day of the month, which repeats every month; this key tells months apart.
    static constexpr const char* TODAY_DATE = "todayDate";

    // ---- persistent properties
    bool IsReadyResume() const;
    void SetIsReadyResume(bool v);
    std::string CurrentVersion() const;
    void SetCurrentVersion(const std::string& v);
    int CurrentAvatarIndex() const;
    void SetCurrentAvatarIndex(int v);
    std::string UserName() const;
    void SetUserName(const std::string& v);
    bool IsRated() const;
    void SetIsRated(bool v);
    std::string TimeShowRate() const;
    void SetTimeShowRate(const std::string& v);
    bool IsMusic() const;
    void SetIsMusic(bool v);
    bool IsSound() const;
    void SetIsSound(bool v);
    bool IsShowTut() const;
    void SetIsShowTut(bool v);
    bool IsVibrate() const;
    void SetIsVibrate(bool v);
    std::string PlayerSkin() const;
    void SetPlayerSkin(const std::string& v);
    int NumWin() const;
    void SetNumWin(int v);
    int NumLose() const;
    void SetNumLose(int v);
    int SaveDressUpCount() const;
    void SetSaveDressUpCount(int v);
    std::string DailyRewardTime() const;
    void SetDailyRewardTime(const std::string& v);
    int DailyRewardCount() const;
    void SetDailyRewardCount(int v);
    bool IsClaimedDailyRewardNormal() const;
    void SetIsClaimedDailyRewardNormal(bool v);
    bool IsClaimedDailyRewardAds() const;
    void SetIsClaimedDailyRewardAds(bool v);
    int NumReset() const;
    void SetNumReset(int v);
    int NumMix() const;
    void SetNumMix(int v);
    int IndexCurLeaderboard() const;
    void SetIndexCurLeaderboard(int v);
    int StartLevelCount() const;
    void SetStartLevelCount(int v);
    bool IsNewUser() const;
    void SetIsNewUser(bool v);
    bool FirstInitTaskPerDay() const;
    void SetFirstInitTaskPerDay(bool v);
    int Today() const;
    void SetToday(int v);
    int UnClaimTaskLeft() const;
    void SetUnClaimTaskLeft(int v);
    bool IsClaimedTaskFull() const;
    void SetIsClaimedTaskFull(bool v);
    bool IsLogEventTop950() const;
    void SetIsLogEventTop950(bool v);
    bool IsLogEventTop900() const;
    void SetIsLogEventTop900(bool v);
    bool IsLogEventTop500() const;
    void SetIsLogEventTop500(bool v);
    bool IsLogEventTop100() const;
    void SetIsLogEventTop100(bool v);
    bool IsLogEventTop10() const;
    void SetIsLogEventTop10(bool v);
    int CountNotifyId() const;
    void SetCountNotifyId(int v);
    bool IsClaimAllTask() const;
    void SetIsClaimAllTask(bool v);
    // Diamonds. Every write, even of the same value, raises EventManager::UpdateGem.
    float Gem() const;
    void SetGem(float v);
    // Class-level: reachable without the instance.
    static int LanguageId();
    static void SetLanguageId(int v);
    // Class-level; changing it notifies nobody.
    static int Heart();
    static void SetHeart(int v);

    // ---- item state strings: one digit (a STATE_ITEM) per catalogue index, under the type's name
#define DOLL_ITEM_STATE_PROPERTY(Word) \
    std::string Word##Data() const;    \
    void Set##Word##Data(const std::string& v);
    DOLL_ITEM_STATE_PROPERTY(Skin)
    DOLL_ITEM_STATE_PROPERTY(LeftEye)
    DOLL_ITEM_STATE_PROPERTY(RightEye)
    DOLL_ITEM_STATE_PROPERTY(LeftIris)
    DOLL_ITEM_STATE_PROPERTY(RightIris)
    DOLL_ITEM_STATE_PROPERTY(LeftEyebrow)
    DOLL_ITEM_STATE_PROPERTY(RightEyebrow)
    DOLL_ITEM_STATE_PROPERTY(FrontHair)
    DOLL_ITEM_STATE_PROPERTY(BackHair)
    DOLL_ITEM_STATE_PROPERTY(TopHair)
    DOLL_ITEM_STATE_PROPERTY(LeftPigtail)
    DOLL_ITEM_STATE_PROPERTY(RightPigtail)
    DOLL_ITEM_STATE_PROPERTY(LeftSideburn)
    DOLL_ITEM_STATE_PROPERTY(RightSideburn)
    DOLL_ITEM_STATE_PROPERTY(Nose)
    DOLL_ITEM_STATE_PROPERTY(Mouth)
    DOLL_ITEM_STATE_PROPERTY(Cheeks)
    DOLL_ITEM_STATE_PROPERTY(LeftHand)
    DOLL_ITEM_STATE_PROPERTY(RightHand)
    DOLL_ITEM_STATE_PROPERTY(Outfit)
    DOLL_ITEM_STATE_PROPERTY(Necklace)
    DOLL_ITEM_STATE_PROPERTY(Choker)
    DOLL_ITEM_STATE_PROPERTY(Mask)
    DOLL_ITEM_STATE_PROPERTY(LeftEarring)
    DOLL_ITEM_STATE_PROPERTY(RightEarring)
    DOLL_ITEM_STATE_PROPERTY(Blindfold)
    DOLL_ITEM_STATE_PROPERTY(Glasses)
    DOLL_ITEM_STATE_PROPERTY(Headdress)
    DOLL_ITEM_STATE_PROPERTY(Wings)
    DOLL_ITEM_STATE_PROPERTY(Scenery)
    DOLL_ITEM_STATE_PROPERTY(Plain)
    DOLL_ITEM_STATE_PROPERTY(Pattern)
    DOLL_ITEM_STATE_PROPERTY(Gradient)
#undef DOLL_ITEM_STATE_PROPERTY

    // ---- items and outfits
    // The item state string of a type; empty for a value outside the 33 types.
    std::string GetDataByItemType(Configs::ITEM_TYPE itemType) const;
    void SetDataByItemType(Configs::ITEM_TYPE itemType, const std::string& data);
    // True when the item at itemIndex is in state handleType (false beyond the string's end).
    bool CheckItem(Configs::ITEM_TYPE itemType, int itemIndex, Configs::STATE_ITEM handleType) const;
    // Unlocks the item at itemIndex and stores the string; an index beyond the end changes nothing (logged).
    void HandleItemData(Configs::ITEM_TYPE itemType, int itemIndex);
    // Folder word + "/" + skinName ("LeftEye/LeftEye01"); just skinName for a value outside the 33 types.
    static std::string GetSkinLink(Configs::ITEM_TYPE itemType, const std::string& skinName);
    // The doll data string: two characters per entry, "  " for an empty one, else its last two.
    static std::string ConvertListToStringSkinData(const std::vector<std::string>& dollData);
    // The skin links of a doll data string; entry i is rebuilt from item type i and its two characters.
    static std::vector<std::string> ConvertStringToListSkinData(const std::string& stringData);
    // Stores the outfit as PlayerSkin.
    void SavePlayerSkin(const std::vector<std::string>& dollData);
    // Catalogue index of the first preview of the type with that name number; 0 when there is none.
    static int ConvertItemNameIndexToItemIndex(Configs::ITEM_TYPE itemType, int itemNameIndex);
    // The integer of a name's last two characters; -1 when they are not two digits.
    static int NameNumber(const std::string& name);

    // The pinned item types (mix and reset keep what the doll wears of them), in type order; a stored
    // value naming no type is skipped with a warning.
    std::vector<Configs::ITEM_TYPE> PinnedTypes() const;
    void SetPinnedTypes(const std::vector<Configs::ITEM_TYPE>& types);
    bool IsPinned(Configs::ITEM_TYPE type) const;
    // Pins an unpinned type and unpins a pinned one; true when it is pinned now.
    bool TogglePinned(Configs::ITEM_TYPE type);

    // Reads the catalogue tabs from the remote "list_tab_show".
    void LoadDataCatalouge();
    // Recomputes every item state from the remote "list_item_lock" and the stored states, then
    // unlocks the daily items already earned; sets IsLockItemDone.
    void CheckData();
    // The state rule of one type: one digit per preview, from its name number, its stored state,
    // its daily list (catalogue indexes) and its rows of the lock lists (name numbers).
    static std::string RandomLockItem(const std::vector<int>& nameNumbers, const std::string& stored,
                                      const std::vector<int>& dailyList, const std::vector<int>& lockAds,
                                      const std::vector<int>& lockDiamond);
    // Name number of each type's daily-reward item; -1 for the types without one.
    static int DailyItemNameNumber(Configs::ITEM_TYPE itemType);

    // Absent until LoadDataCatalouge has run.
    std::optional<ListCatalouge> listCatalouge;
    // Name numbers behind an advert and behind diamonds, one row per item type (after CheckData).
    const std::vector<std::vector<int>>& LockAds() const {
        return _listLockAds;
    }
    const std::vector<std::vector<int>>& LockDiamond() const {
        return _listLockDiamond;
    }

    // ---- in-memory, reset every start
    bool IsTestDaily = false;
    bool IsRemoveAds = false;
    bool IsLockItemDone = false;
    bool IsClickInputField = false;
    int countActionPlayer = 1;
    FilterColor currentColorFilter = FilterColor::None;
    float currentAlphaFilter = 1.0f;

    // ---- saved collections
    // The saved avatars, loaded when the profile is created.
    GalleryData galleryData;
    // Loads the gallery from the save store: empty when there is none. A stored gallery that cannot be
    // read is kept aside and the previous generation is used, so a readable backup is never lost.
    void LoadDataStart();
    // Writes the whole gallery.
    void SaveGalleryData();
    // The per-cosplay progress; absent until the deferred loading has run LoadDataCosplay.
    std::optional<CosplayData> cosplayData;
    // Loads the stored cosplay progress (empty when there is none) and merges the remote
    // "list_item_cosplay" into it.
    void LoadDataCosplay();
    // Writes the whole cosplay progress.
    void SaveCosplayData();

    // ---- operations
    // Schedules the deferred loading INIT_DELAY_SECONDS of game time from now.
    void Init();
    // The deferred loading itself: catalogue tabs, then item states, then the cosplay collection.
    void LoadDeferredData();
    // Times LoadDeferredData ran this run.
    int DeferredLoadRuns() const {
        return _deferredLoadRuns;
    }
    // A local calendar day later than the last start's: clears the day's task state and stores fresh
    // progress. An earlier date (the clock set back) changes nothing.
    void CheckNewDay();
    // Reopens the daily reward once its time has come; closes it for good once every day is claimed.
    void CheckCanReceiveDailyReward();
    void SaveItemTaskProgress(const TaskProgress& tasks, const std::vector<int>& done);
    TaskProgress LoadItemTaskProgress() const;
    // The claimed flags saved beside the progress, one per task of the stored table.
    std::vector<int> LoadItemTaskDone() const;

    // The store the profile reads: the game's store, else a private in-memory one (logged once).
    static engine::Prefs& Store();
    // Between test cases.
    static void ResetForTesting();

private:
    void ReadLockLists();
    void UnlockEarnedDailyItems();

    int _deferredLoadRuns = 0;
    std::vector<std::vector<int>> _listLockAds;
    std::vector<std::vector<int>> _listLockDiamond;
};
