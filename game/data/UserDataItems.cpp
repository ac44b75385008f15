// UserData's item catalogue: naming of items, outfits as doll data strings,
// the per-item state strings and their recomputation at every start from the
// remote lock lists, and the catalogue tabs.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/resources/JsonLimits.h"
#include "engine/storage/Prefs.h"
#include "game/data/DailyRewardTable.h"
#include "game/data/DataCenter.h"
#include "game/data/UserData.h"
#include "sdk/NB_Data.h"

namespace {

constexpr const char* kTag = "UserData";
constexpr const char* LIST_ITEM_LOCK = "list_item_lock";
constexpr const char* LIST_TAB_SHOW = "list_tab_show";

// An ITEM_TYPE can carry any integer cast to it, so the range is checked before the value serves
// as a store key or picks a folder word.
bool ValidType(Configs::ITEM_TYPE t) {
    const int v = static_cast<int>(t);
    return v >= 0 && v < Configs::ITEM_TYPE_COUNT;
}

std::string StateKey(Configs::ITEM_TYPE t) {
    return std::string(Configs::Name(t));
}

// Works for state values 0 to 9 only, as each item has a single character. Renumbering STATE_ITEM
// would change the meaning of every string already stored.
char Digit(Configs::STATE_ITEM state) {
    return static_cast<char>('0' + static_cast<int>(state));
}

bool Contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A remote JSON text, or a discarded value (logged) when it cannot be read.
nlohmann::json ParseRemote(const char* key) {
    const std::string text = NimbrelSDK::NB_Data::GetJsonData(key);
    // The depth is measured on the raw text, before a document is built from it.
    if (!engine::JsonDepthWithin(text)) {
        LOG_ERROR(kTag, "'%s' nests too deep; read as empty", key);
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    // The last argument turns exceptions off, so bad text gives a discarded value. A document that
    // is valid but no object is logged and still returned, which is why the readers below test
    // is_object() themselves.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        LOG_ERROR(kTag, "'%s' is not a JSON object; read as empty", key);
    return doc;
}

// Integers of a JSON array; other elements are left out (logged once per list).
std::vector<int> ReadIntegers(const nlohmann::json& list, const char* key, const char* member) {
    std::vector<int> out;
    if (!list.is_array()) {
        LOG_ERROR(kTag, "'%s': a row of '%s' is not a list; read as empty", key, member);
        return out;
    }
    bool skipped = false;
    for (const auto& v : list) {
        // True for whole-number literals only: [1, "2", 3.5, 4] gives 1 and 4, and 3.0 is left out
        // as well.
        if (v.is_number_integer()) {
            out.push_back(v.get<int>());
        } else {
            skipped = true;
        }
    }
    if (skipped)
        LOG_ERROR(kTag, "'%s': a row of '%s' holds entries that are not whole numbers; left out", key,
                  member);
    return out;
}

// 33 rows of name numbers, sorted; rows the remote list lacks are empty (logged).
std::vector<std::vector<int>> ReadLockRows(const nlohmann::json& doc, const char* member, bool absolute) {
    // Sized to the number of item types up front, so CheckData can index a row for each type even
    // when the remote list is short or missing.
    std::vector<std::vector<int>> rows(Configs::ITEM_TYPE_COUNT);
    const nlohmann::json* list = nullptr;
    if (doc.is_object()) {
        if (auto it = doc.find(member); it != doc.end() && it->is_array())
            list = &*it;
    }
    const size_t given = list ? list->size() : 0;
    if (given != rows.size())
        LOG_ERROR(kTag, "'%s': '%s' has %zu rows for %zu item types; the missing rows are empty",
                  LIST_ITEM_LOCK, member, given, rows.size());
    // Stops at the shorter of the two sizes: missing rows stay empty and surplus remote rows are
    // ignored.
    for (size_t t = 0; t < rows.size() && t < given; ++t) {
        rows[t] = ReadIntegers((*list)[t], LIST_ITEM_LOCK, member);
        // Signs are dropped before sorting because that changes the order: -5, 3 becomes 5, 3 and
        // then sorts to 3, 5.
        if (absolute) {
            for (int& n : rows[t])
                n = std::abs(n);
        }
        std::sort(rows[t].begin(), rows[t].end());
    }
    return rows;
}

// Catalogue index of the preview with that name number, or -1.
int FindItemIndex(Configs::ITEM_TYPE itemType, int nameNumber) {
    DataCenter* data = DataCenter::Instance();
    if (!data)
        return -1;
    const PreviewList& previews = data->GetPreview(itemType);
    // The first match wins when two previews share a number. Empty previews are skipped but keep
    // their place, so the result is a true catalogue index. A search for -1 would match a name
    // without a two-digit ending, so callers should pass numbers from 0 up.
    for (size_t i = 0; i < previews.size(); ++i) {
        if (previews[i] && UserData::NameNumber(previews[i]->name) == nameNumber)
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

// The named properties forward to the access by type, so both routes read and write the same
// stored string.
#define DOLL_ITEM_STATE_PROPERTY(Word, TYPE)                \
    std::string UserData::Word##Data() const {              \
        return GetDataByItemType(Configs::ITEM_TYPE::TYPE); \
    }                                                       \
    void UserData::Set##Word##Data(const std::string& v) {  \
        SetDataByItemType(Configs::ITEM_TYPE::TYPE, v);     \
    }
// Each word must stand beside its own type: a mismatched pair would still compile and quietly use
// another type's states.
DOLL_ITEM_STATE_PROPERTY(Skin, SKIN)
DOLL_ITEM_STATE_PROPERTY(LeftEye, LEFT_EYE)
DOLL_ITEM_STATE_PROPERTY(RightEye, RIGHT_EYE)
DOLL_ITEM_STATE_PROPERTY(LeftIris, LEFT_IRIS)
DOLL_ITEM_STATE_PROPERTY(RightIris, RIGHT_IRIS)
DOLL_ITEM_STATE_PROPERTY(LeftEyebrow, LEFT_EYEBROW)
DOLL_ITEM_STATE_PROPERTY(RightEyebrow, RIGHT_EYEBROW)
DOLL_ITEM_STATE_PROPERTY(FrontHair, FRONT_HAIR)
DOLL_ITEM_STATE_PROPERTY(BackHair, BACK_HAIR)
DOLL_ITEM_STATE_PROPERTY(TopHair, TOP_HAIR)
DOLL_ITEM_STATE_PROPERTY(LeftPigtail, LEFT_PIGTAIL)
DOLL_ITEM_STATE_PROPERTY(RightPigtail, RIGHT_PIGTAIL)
DOLL_ITEM_STATE_PROPERTY(LeftSideburn, LEFT_SIDEBURN)
DOLL_ITEM_STATE_PROPERTY(RightSideburn, RIGHT_SIDEBURN)
DOLL_ITEM_STATE_PROPERTY(Nose, NOSE)
DOLL_ITEM_STATE_PROPERTY(Mouth, MOUTH)
DOLL_ITEM_STATE_PROPERTY(Cheeks, CHEEKS)
DOLL_ITEM_STATE_PROPERTY(LeftHand, LEFT_HAND)
DOLL_ITEM_STATE_PROPERTY(RightHand, RIGHT_HAND)
DOLL_ITEM_STATE_PROPERTY(Outfit, OUTFIT)
DOLL_ITEM_STATE_PROPERTY(Necklace, NECKLACE)
DOLL_ITEM_STATE_PROPERTY(Choker, CHOKER)
DOLL_ITEM_STATE_PROPERTY(Mask, MASK)
DOLL_ITEM_STATE_PROPERTY(LeftEarring, LEFT_EARRING)
DOLL_ITEM_STATE_PROPERTY(RightEarring, RIGHT_EARRING)
DOLL_ITEM_STATE_PROPERTY(Blindfold, BLINDFOLD)
DOLL_ITEM_STATE_PROPERTY(Glasses, GLASSES)
DOLL_ITEM_STATE_PROPERTY(Headdress, HEADDRESS)
DOLL_ITEM_STATE_PROPERTY(Wings, WINGS)
DOLL_ITEM_STATE_PROPERTY(Scenery, SCENERY)
DOLL_ITEM_STATE_PROPERTY(Plain, PLAIN)
DOLL_ITEM_STATE_PROPERTY(Pattern, PATTERN)
DOLL_ITEM_STATE_PROPERTY(Gradient, GRADIENT)
#undef DOLL_ITEM_STATE_PROPERTY

std::vector<Configs::ITEM_TYPE> UserData::PinnedTypes() const {
    const std::string stored = Store().GetString(Configs::PINNED_TYPES, "");
    std::array<bool, Configs::ITEM_TYPE_COUNT> pinned{};
    bool damaged = false;
    size_t from = 0;
    // At the last token find gives npos, which min turns into the text's length, so from ends one
    // past it and the loop stops. "3,7" gives the tokens 3 and 7; "3," gives 3 and an empty token
    // that counts as damage. The test for an empty text keeps a profile without pins from being
    // reported as damaged.
    while (from <= stored.size() && !stored.empty()) {
        const size_t comma = std::min(stored.find(',', from), stored.size());
        const std::string token = stored.substr(from, comma - from);
        int value = -1;
        const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
        // from_chars stops at the first character that is no digit and still reports success, so
        // the end position must be checked too; otherwise "3x" would pass as 3.
        if (error == std::errc() && end == token.data() + token.size() && !token.empty() && value >= 0 &&
            value < Configs::ITEM_TYPE_COUNT)
            pinned[static_cast<size_t>(value)] = true;
        else
            damaged = true;
        from = comma + 1;
    }
    if (damaged)
        LOG_WARN(kTag, "stored pinned types '%s' name something that is no item type; it is skipped",
                 stored.c_str());
    std::vector<Configs::ITEM_TYPE> types;
    // Walking the flags rather than the text gives type order and drops repeats: "7,3,3" comes
    // back as 3 and 7.
    for (int t = 0; t < Configs::ITEM_TYPE_COUNT; ++t) {
        if (pinned[static_cast<size_t>(t)])
            types.push_back(static_cast<Configs::ITEM_TYPE>(t));
    }
    return types;
}

void UserData::SetPinnedTypes(const std::vector<Configs::ITEM_TYPE>& types) {
    // Collected as flags first, so the stored text is in type order without duplicates whatever
    // order the caller used. Values outside the item types are dropped without a log line.
    std::array<bool, Configs::ITEM_TYPE_COUNT> pinned{};
    for (Configs::ITEM_TYPE type : types) {
        const int t = static_cast<int>(type);
        if (t >= 0 && t < Configs::ITEM_TYPE_COUNT)
            pinned[static_cast<size_t>(t)] = true;
    }
    std::string text;
    for (int t = 0; t < Configs::ITEM_TYPE_COUNT; ++t) {
        if (pinned[static_cast<size_t>(t)])
            text += (text.empty() ? "" : ",") + std::to_string(t);
    }
    Store().SetString(Configs::PINNED_TYPES, text);
}

bool UserData::IsPinned(Configs::ITEM_TYPE type) const {
    const std::vector<Configs::ITEM_TYPE> types = PinnedTypes();
    return std::find(types.begin(), types.end(), type) != types.end();
}

bool UserData::TogglePinned(Configs::ITEM_TYPE type) {
    std::vector<Configs::ITEM_TYPE> types = PinnedTypes();
    const auto it = std::find(types.begin(), types.end(), type);
    const bool pin = it == types.end();
    // Appending at the end is enough because SetPinnedTypes puts the list back in type order. The
    // rewrite also removes any damaged token from the stored text.
    if (pin)
        types.push_back(type);
    else
        types.erase(it);
    SetPinnedTypes(types);
    return pin;
}

std::string UserData::GetDataByItemType(Configs::ITEM_TYPE itemType) const {
    if (!ValidType(itemType))
        return {};
    return Store().GetString(StateKey(itemType), "");
}

void UserData::SetDataByItemType(Configs::ITEM_TYPE itemType, const std::string& data) {
    if (!ValidType(itemType)) {
        LOG_ERROR(kTag, "no item type %d to store states for", static_cast<int>(itemType));
        return;
    }
    Store().SetString(StateKey(itemType), data);
}

// While a type has no stored states, as before the first CheckData, the answer is false for every
// state, FREE included.
bool UserData::CheckItem(Configs::ITEM_TYPE itemType, int itemIndex, Configs::STATE_ITEM handleType) const {
    const std::string data = GetDataByItemType(itemType);
    return itemIndex >= 0 && static_cast<size_t>(itemIndex) < data.size() &&
           data[static_cast<size_t>(itemIndex)] == Digit(handleType);
}

void UserData::HandleItemData(Configs::ITEM_TYPE itemType, int itemIndex) {
    std::string data = GetDataByItemType(itemType);
    if (itemIndex < 0 || static_cast<size_t>(itemIndex) >= data.size()) {
        LOG_ERROR(kTag, "no item %d of %s to unlock (%zu items known)", itemIndex,
                  std::string(Configs::Name(itemType)).c_str(), data.size());
        return;
    }
    // Overwrites one character whatever state it held, so the string keeps its length and the
    // other items keep their positions.
    data[static_cast<size_t>(itemIndex)] = Digit(Configs::STATE_ITEM::UNLOCK);
    SetDataByItemType(itemType, data);
}

std::string UserData::GetSkinLink(Configs::ITEM_TYPE itemType, const std::string& skinName) {
    if (!ValidType(itemType))
        return skinName;
    return std::string(Configs::FolderWord(itemType)) + "/" + skinName;
}

// The type is not written; the position in the list stands for it, so empty entries must still
// take their two characters. The list "", "LeftEye/LeftEye01" becomes two spaces followed by "01".
std::string UserData::ConvertListToStringSkinData(const std::vector<std::string>& dollData) {
    std::string out;
    out.reserve(dollData.size() * 2);
    for (const std::string& entry : dollData) {
        if (entry.empty()) {
            out += "  ";
        } else if (entry.size() < 2) {
            // One character would shift every later entry onto the wrong type.
            LOG_ERROR(kTag, "outfit entry '%s' is too short for a code; written as nothing worn",
                      entry.c_str());
            out += "  ";
        } else {
            out.append(entry, entry.size() - 2, 2);
        }
    }
    return out;
}

std::vector<std::string> UserData::ConvertStringToListSkinData(const std::string& stringData) {
    std::vector<std::string> out;
    if (stringData.size() < 2)
        return out;
    // Whole pairs only: 7 characters give 3 entries and the last character is ignored. A text
    // under two characters has already returned an empty list, not a list of empty entries.
    size_t n = stringData.size() / 2;
    if (n > static_cast<size_t>(Configs::ITEM_TYPE_COUNT)) {
        // Entries past the last item type belong to no type; a damaged save must not reach past the table.
        LOG_ERROR(kTag,
                  "outfit text of %zu characters names %zu entries; the %zu past the last item type are "
                  "left out",
                  stringData.size(), n, n - Configs::ITEM_TYPE_COUNT);
        n = Configs::ITEM_TYPE_COUNT;
    }
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        // A view into stringData without a copy, used only within this pass of the loop.
        const std::string_view code(stringData.data() + 2 * i, 2);
        if (code == "  ") {
            out.emplace_back();
            continue;
        }
        // The word appears twice, as the folder and as the start of the item's name: LeftEye with
        // code 01 gives "LeftEye/LeftEye01". The code itself is not checked to be digits.
        const std::string word(Configs::ITEM_TYPE_FOLDER_WORDS[i]);
        out.push_back(word + "/" + word + std::string(code));
    }
    return out;
}

void UserData::SavePlayerSkin(const std::vector<std::string>& dollData) {
    SetPlayerSkin(ConvertListToStringSkinData(dollData));
}

// Only the last two characters count, so the result is 0 to 99 or -1: a name ending in "14" gives
// 14, one ending in "103" gives 3, and "Hair7" gives -1 because "r" is no digit.
int UserData::NameNumber(const std::string& name) {
    if (name.size() < 2)
        return -1;
    const char a = name[name.size() - 2], b = name[name.size() - 1];
    if (a < '0' || a > '9' || b < '0' || b > '9')
        return -1;
    return (a - '0') * 10 + (b - '0');
}

int UserData::ConvertItemNameIndexToItemIndex(Configs::ITEM_TYPE itemType, int itemNameIndex) {
    // A missing preview becomes 0, the same answer as the first item. Where the two must be told
    // apart, use FindItemIndex, as UnlockEarnedDailyItems does.
    return std::max(FindItemIndex(itemType, itemNameIndex), 0);
}

int UserData::DailyItemNameNumber(Configs::ITEM_TYPE itemType) {
    using T = Configs::ITEM_TYPE;
    // These are name numbers, not positions in the catalogue; CheckData converts them before
    // handing them to the state rule.
    switch (itemType) {
        case T::LEFT_EYE:
        case T::RIGHT_EYE:
        case T::FRONT_HAIR:
        case T::BACK_HAIR:
        case T::OUTFIT:
        case T::CHOKER:
        case T::LEFT_EARRING:
        case T::RIGHT_EARRING:
        case T::HEADDRESS:
            return 14;
        case T::WINGS:
            return 3;
        default:
            return -1;
    }
}

void UserData::LoadDataCatalouge() {
    const nlohmann::json doc = ParseRemote(LIST_TAB_SHOW);
    // Filled apart and moved in at the end, so listCatalouge is set even when the remote text is
    // unusable. Its presence means that loading ran, not that it holds tabs.
    ListCatalouge catalogue;
    auto read = [&](const char* member, std::vector<int>& out) {
        const auto it = doc.is_object() ? doc.find(member) : doc.end();
        if (!doc.is_object() || it == doc.end()) {
            LOG_ERROR(kTag, "'%s' has no '%s'; read as empty", LIST_TAB_SHOW, member);
            return;
        }
        // A remote 1 becomes type 0, while a remote 0 becomes -1 and is left out. Order and
        // repeats stay as the remote list has them.
        for (int v : ReadIntegers(*it, LIST_TAB_SHOW, member)) {
            // The list counts item types from one.
            const int type = v - 1;
            if (type < 0 || type >= Configs::ITEM_TYPE_COUNT) {
                LOG_ERROR(kTag, "'%s': '%s' names item type %d, which does not exist; left out",
                          LIST_TAB_SHOW, member, v);
                continue;
            }
            out.push_back(type);
        }
    };
    read("listTabShow", catalogue.listTabShow);
    read("listTabMixDoll", catalogue.listTabMixDoll);
    listCatalouge = std::move(catalogue);
}

void UserData::ReadLockLists() {
    // One parsed document serves both lists. Only the diamond rows lose their signs; advert rows
    // are kept as given.
    const nlohmann::json doc = ParseRemote(LIST_ITEM_LOCK);
    _listLockAds = ReadLockRows(doc, "lockAds", false);
    _listLockDiamond = ReadLockRows(doc, "lockDiamond", true);
}

std::string UserData::RandomLockItem(const std::vector<int>& nameNumbers, const std::string& stored,
                                     const std::vector<int>& dailyList, const std::vector<int>& lockAds,
                                     const std::vector<int>& lockDiamond) {
    std::string out;
    out.reserve(nameNumbers.size());
    // Each counter ends the use of its list after as many hits as the list has entries. With no
    // stored states, adverts {5} and numbers {5, 5}, the first item is locked behind an advert and
    // the second moves on to the diamond list.
    size_t daily = 0, ads = 0, diamond = 0;
    // False past the end of the stored text, so previews added since the last start are decided by
    // the lock lists.
    auto storedIs = [&](size_t k, Configs::STATE_ITEM state) {
        return k < stored.size() && stored[k] == Digit(state);
    };
    using S = Configs::STATE_ITEM;
    // The first matching case decides. For numbers {0, 1, 2, 3} with nothing stored, daily index
    // 3, adverts {1} and diamonds {2}, the states are FREE, LOCK_ADS, LOCK_DIAMOND and LOCK_DAILY.
    for (size_t k = 0; k < nameNumbers.size(); ++k) {
        const int number = nameNumbers[k];
        char digit;
        if (number == 0) {
            digit = Digit(S::FREE);
        } else if (daily < dailyList.size() && Contains(dailyList, static_cast<int>(k))) {
            digit = Digit(S::LOCK_DAILY);
            ++daily;
        } else if (storedIs(k, S::UNLOCK)) {
            // An unlock or a lock already stored outlasts changes to the remote lists. A stored
            // FREE has no such case, so a free item that is newly listed becomes locked at the
            // next run.
            digit = Digit(S::UNLOCK);
        } else if (storedIs(k, S::LOCK_ADS)) {
            digit = Digit(S::LOCK_ADS);
        } else if (storedIs(k, S::LOCK_DIAMOND)) {
            digit = Digit(S::LOCK_DIAMOND);
        } else if (ads < lockAds.size() && Contains(lockAds, number)) {
            digit = Digit(S::LOCK_ADS);
            ++ads;
        } else if (diamond < lockDiamond.size() && Contains(lockDiamond, number)) {
            digit = Digit(S::LOCK_DIAMOND);
            ++diamond;
        } else {
            digit = Digit(S::FREE);
        }
        out += digit;
    }
    return out;
}

void UserData::CheckData() {
    ReadLockLists();
    DataCenter* data = DataCenter::Instance();
    if (data)
        data->EnsureLoaded();
    for (int t = 0; t < Configs::ITEM_TYPE_COUNT; ++t) {
        const auto type = static_cast<Configs::ITEM_TYPE>(t);
        std::vector<int> numbers;
        if (data) {
            // An empty preview still adds an entry, so the digit at position i keeps describing
            // the preview at index i.
            for (const engine::SpritePtr& preview : data->GetPreview(type))
                numbers.push_back(preview ? NameNumber(preview->name) : -1);
        }
        std::vector<int> dailyList;
        // The -1 of types without a daily item must not reach the lookup, because NameNumber also
        // gives -1 to names without a two-digit ending.
        if (const int daily = DailyItemNameNumber(type); daily >= 0)
            dailyList.push_back(ConvertItemNameIndexToItemIndex(type, daily));
        // The old string is read as an argument before the new one is stored, so earlier unlocks
        // feed into the result.
        SetDataByItemType(type, RandomLockItem(numbers, GetDataByItemType(type), dailyList,
                                               _listLockAds[static_cast<size_t>(t)],
                                               _listLockDiamond[static_cast<size_t>(t)]));
    }
    // Has to follow the loop: it changes digits in the finished strings, and the loop would lock
    // the daily items again.
    UnlockEarnedDailyItems();
    IsLockItemDone = true;
}

void UserData::UnlockEarnedDailyItems() {
    // The state rule puts every daily item back behind the daily reward; what the player has
    // already claimed stays theirs.
    const int claimed = DailyRewardCount();
    if (claimed <= 0)
        return;
    const DailyRewardTable table = DailyRewardTable::Load();
    auto unlock = [this](const DailyRewardItem& item) {
        // Uses the lookup that reports a missing preview, so a reward without one is logged
        // instead of unlocking the item at index 0.
        const int index = FindItemIndex(item.itemType, item.itemIndex);
        if (index < 0) {
            LOG_ERROR(kTag, "daily reward item %d of %s has no preview; nothing to unlock", item.itemIndex,
                      std::string(Configs::Name(item.itemType)).c_str());
            return;
        }
        HandleItemData(item.itemType, index);
    };
    for (const DailyRewardItem& slot : table.slots) {
        // Reward days count from 0 here: with 3 claimed, the slots of days 0, 1 and 2 are unlocked
        // and day 3 stays locked.
        if (slot.rewardDay < claimed)
            unlock(slot);
    }
    // The same threshold at which CheckCanReceiveDailyReward closes the reward, so the final set
    // is unlocked only once the count has passed the maximum.
    if (claimed > Configs::MAX_DAILY_REWARD_GIFT) {
        for (const DailyRewardItem& item : table.finalSet)
            unlock(item);
    }
}
