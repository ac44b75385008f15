// The per-cosplay progress of the cosplay mode: one entry per position of the
// remote cosplay list, matched by position only. Every change writes the whole
// collection to the save store at once.
//
// File form (compact JSON, item types by name):
//   {"_listUserCosplayData":[{"cosplayId":1,"numAdsNeedWatch":2,"numDiamondUnlock":150,
//     "isComplete":false,"isUnlock":false,"numWatchedAds":0,"totalItemType":["LEFT_EYE",...],
//     "prevProgress":0}, ...]}
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/data/Configs.h"

struct UserCosplayData {
    int cosplayId = 0;
    int numAdsNeedWatch = 0;
    int numDiamondUnlock = 0;
    bool isComplete = false;
    bool isUnlock = false;
    int numWatchedAds = 0;
    // The default cosplay tabs followed by the cosplay's bonus types.
    std::vector<Configs::ITEM_TYPE> totalItemType;
    // Best number of correctly matched types so far.
    int prevProgress = 0;
};

// One entry of the remote "list_item_cosplay".
struct RemoteCosplay {
    int cosplayId = 0;
    int numWatchAds = 0;
    int numDiamond = 0;
    // Item type values plus one, in the remote order.
    std::vector<int> bonusItem;
};

struct ListItemCosplay {
    static constexpr int MAX_COSPLAY_ID = 99;  // the id is a two-character item code

    std::vector<RemoteCosplay> listItemCosplay;

    // Entries whose id does not fit a two-character code, or that are not entries, are left out
    // with a warning; a text that is not such an object gives an empty list.
    static ListItemCosplay FromJsonText(const std::string& text);
};

class CosplayData {
public:
    CosplayData() = default;
    CosplayData(CosplayData&&) noexcept = default;
    CosplayData& operator=(CosplayData&&) noexcept = default;

    void AddNewCosplay(int cosplayId, int numAdsNeedWatch, int numDiamondUnlock,
                       const std::vector<Configs::ITEM_TYPE>& totalItemType);
    // Unlocking progress.
    void EditDataCosplay(int itemId, int numWatchedAds, bool isUnlock);
    // A stored result. Once complete an entry stays complete.
    void EditDataCosplay(int itemId, bool isComplete, int prevProgress);
    // Prices from the remote list.
    void EditDataCosplay(int itemId, int numAdsNeedWatch, int numDiamondUnlock);

    // The entry, or null outside the list. Entries keep their address for the run.
    UserCosplayData* GetCosplayByIndex(int index) const;
    int GetDataCount() const { return static_cast<int>(_listUserCosplayData.size()); }

    // Brings the saved progress up to the remote list, position by position: incomplete entries take
    // the remote prices, complete ones stay as they are, and new positions are appended.
    void MergeRemote(const ListItemCosplay& remote);

    // Writes the whole collection under SaveName::COSPLAY_DATA_SAVE_NAME.
    void Save() const;

    nlohmann::ordered_json ToJson() const;
    // The collection of a stored object; nullopt (with the reason) when the object is not one.
    static std::optional<CosplayData> FromJson(const nlohmann::json& object, std::string* error);

    // The target as a doll data string: the id as two digits for every target type, "00" elsewhere.
    static std::string ConvertDataDoll(int cosplayId, const std::vector<Configs::ITEM_TYPE>& totalItemType);

private:
    bool InRange(int index) const;

    std::vector<std::unique_ptr<UserCosplayData>> _listUserCosplayData;
};
