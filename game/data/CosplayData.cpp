/*
 * Keeps the cosplay collection in step with its stored form and with the remote list. Stored JSON
 * goes through ReadEntry, which is strict: one bad entry refuses the whole collection. Remote text
 * goes through FromJsonText, which is lenient: a bad entry is logged and skipped. MergeRemote then
 * reprices or appends entries by position, so a stored collection has to be read before the merge.
 * Adding an entry or editing an existing one ends in Save, which writes everything ToJson builds.
 */
#include "game/data/CosplayData.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/resources/JsonLimits.h"
#include "engine/storage/SaveStore.h"
#include "game/data/EntryList.h"
#include "game/data/Slave.h"

namespace {

constexpr const char* kTag = "CosplayData";
// Both ToJson and FromJson use this key; changing it would make stored collections unreadable.
constexpr const char* kList = "_listUserCosplayData";

// The position in ITEM_TYPE_NAMES is the enum value, so the index of an exact match is cast
// straight to the type.
std::optional<Configs::ITEM_TYPE> ItemTypeFromName(std::string_view name) {
    for (int i = 0; i < Configs::ITEM_TYPE_COUNT; ++i) {
        if (Configs::ITEM_TYPE_NAMES[static_cast<size_t>(i)] == name)
            return static_cast<Configs::ITEM_TYPE>(i);
    }
    return std::nullopt;
}

std::optional<int> IntMember(const nlohmann::json& item, const char* member) {
    auto it = item.find(member);
    if (it == item.end() || !it->is_number_integer())
        return std::nullopt;
    // Read as long long first so the range test sees the wider number: 3000000000 is refused
    // instead of being narrowed to some other int.
    const auto value = it->get<long long>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(value);
}

// Numbers do not count: a stored 0 or 1 gives nullopt, not false or true.
std::optional<bool> BoolMember(const nlohmann::json& item, const char* member) {
    auto it = item.find(member);
    if (it == item.end() || !it->is_boolean())
        return std::nullopt;
    return it->get<bool>();
}

// Every member is required. A failure may leave `out` half filled, which is harmless because
// ReadEntryList then drops the entry. ReadEntryList also passes a non-null `error`, which the
// lambda below writes without checking.
bool ReadEntry(const nlohmann::json& item, size_t index, UserCosplayData* out, std::string* error) {
    auto fail = [&](const std::string& what) {
        *error = "entry " + std::to_string(index) + ": " + what;
        return false;
    };
    if (!item.is_object())
        return fail("not an object");
    // Names and target pointers are paired by position, so a new integer member needs the same
    // index in both arrays.
    const char* ints[] = {"cosplayId", "numAdsNeedWatch", "numDiamondUnlock", "numWatchedAds",
                          "prevProgress"};
    int* targets[] = {&out->cosplayId, &out->numAdsNeedWatch, &out->numDiamondUnlock, &out->numWatchedAds,
                      &out->prevProgress};
    for (size_t i = 0; i < std::size(ints); ++i) {
        auto value = IntMember(item, ints[i]);
        if (!value)
            return fail(std::string(ints[i]) + " is not an integer");
        *targets[i] = *value;
    }
    auto complete = BoolMember(item, "isComplete");
    auto unlock = BoolMember(item, "isUnlock");
    if (!complete || !unlock)
        return fail("isComplete or isUnlock is not true or false");
    out->isComplete = *complete;
    out->isUnlock = *unlock;
    auto types = item.find("totalItemType");
    if (types == item.end() || !types->is_array())
        return fail("totalItemType is not a list");
    out->totalItemType.clear();
    for (const auto& type : *types) {
        // A value that is not a string leaves this empty and so fails the same way as an unknown
        // name.
        std::optional<Configs::ITEM_TYPE> value;
        if (type.is_string())
            value = ItemTypeFromName(type.get_ref<const std::string&>());
        if (!value)
            return fail("totalItemType holds " + type.dump() + ", not an item type");
        out->totalItemType.push_back(*value);
    }
    return true;
}

// The outputs are written only after all three members were read, so a false return leaves the
// caller's values as they were.
bool ReadRemoteEntry(const nlohmann::json& item, int* id, int* ads, int* diamond) {
    if (!item.is_object())
        return false;
    auto a = IntMember(item, "cosplayId");
    auto b = IntMember(item, "numWatchAds");
    auto c = IntMember(item, "numDiamond");
    if (!a || !b || !c)
        return false;
    *id = *a;
    *ads = *b;
    *diamond = *c;
    return true;
}

}  // namespace

ListItemCosplay ListItemCosplay::FromJsonText(const std::string& text) {
    ListItemCosplay list;
    // The depth is checked on the raw text because parsing is what would build the nested tree.
    if (!engine::JsonDepthWithin(text)) {
        LOG_ERROR(kTag, "the remote cosplay list nests too deep; read as empty");
        return list;
    }
    // With exceptions turned off, malformed text gives a discarded value; that is not an object,
    // so it ends in the same empty list as a document of the wrong shape.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    auto entries = doc.is_object() ? doc.find("listItemCosplay") : doc.end();
    if (!doc.is_object() || entries == doc.end() || !entries->is_array()) {
        LOG_ERROR(kTag, "the remote cosplay list is not an object with a list; read as empty");
        return list;
    }
    for (size_t i = 0; i < entries->size(); ++i) {
        const nlohmann::json& item = (*entries)[i];
        RemoteCosplay entry;
        int id = 0;
        int ads = 0;
        int diamond = 0;
        if (!ReadRemoteEntry(item, &id, &ads, &diamond)) {
            LOG_WARN(kTag, "remote cosplay %zu is not a cosplay entry; skipped", i);
            continue;
        }
        if (id < 0 || id > MAX_COSPLAY_ID) {
            LOG_WARN(kTag, "remote cosplay %zu has id %d, outside 0..%d; skipped", i, id, MAX_COSPLAY_ID);
            continue;
        }
        entry.cosplayId = id;
        // A negative price does not cost the entry its place: -5 ads is kept as 0 ads.
        entry.numWatchAds = ads < 0 ? 0 : ads;
        entry.numDiamond = diamond < 0 ? 0 : diamond;
        auto bonus = item.find("bonusItem");
        if (bonus != item.end() && bonus->is_array()) {
            for (const auto& value : *bonus) {
                // Anything but an integer is turned into 0, which the range test refuses, so both
                // kinds of bad value share one warning and only that bonus is lost.
                const long long v = value.is_number_integer() ? value.get<long long>() : 0;
                // Item type values plus one: 1 is the first type.
                if (v < 1 || v > Configs::ITEM_TYPE_COUNT) {
                    LOG_WARN(kTag, "remote cosplay %d: bonus %s is not an item type; left out", id,
                             value.dump().c_str());
                    continue;
                }
                entry.bonusItem.push_back(static_cast<int>(v));
            }
        }
        list.listItemCosplay.push_back(std::move(entry));
    }
    return list;
}

bool CosplayData::InRange(int index) const {
    if (index >= 0 && index < GetDataCount())
        return true;
    LOG_ERROR(kTag, "no cosplay %d: the collection holds %d", index, GetDataCount());
    return false;
}

// The new entry's index is the count before the call. Its flags, watched ads and progress start
// from the struct's defaults.
void CosplayData::AddNewCosplay(int cosplayId, int numAdsNeedWatch, int numDiamondUnlock,
                                const std::vector<Configs::ITEM_TYPE>& totalItemType) {
    auto entry = std::make_unique<UserCosplayData>();
    entry->cosplayId = cosplayId;
    entry->numAdsNeedWatch = numAdsNeedWatch;
    entry->numDiamondUnlock = numDiamondUnlock;
    entry->totalItemType = totalItemType;
    _listUserCosplayData.push_back(std::move(entry));
    Save();
}

// The overloads are told apart by where the bool stands. With an int in place of isUnlock, the
// call would set the prices instead.
void CosplayData::EditDataCosplay(int itemId, int numWatchedAds, bool isUnlock) {
    if (!InRange(itemId))
        return;
    UserCosplayData& entry = *_listUserCosplayData[static_cast<size_t>(itemId)];
    entry.numWatchedAds = numWatchedAds;
    entry.isUnlock = isUnlock;
    Save();
}

void CosplayData::EditDataCosplay(int itemId, bool isComplete, int prevProgress) {
    if (!InRange(itemId))
        return;
    UserCosplayData& entry = *_listUserCosplayData[static_cast<size_t>(itemId)];
    // The OR makes completion one-way: passing false for a finished cosplay keeps it true.
    // prevProgress is simply replaced, so the caller passes the value to keep.
    entry.isComplete = entry.isComplete || isComplete;
    entry.prevProgress = prevProgress;
    Save();
}

void CosplayData::EditDataCosplay(int itemId, int numAdsNeedWatch, int numDiamondUnlock) {
    if (!InRange(itemId))
        return;
    UserCosplayData& entry = *_listUserCosplayData[static_cast<size_t>(itemId)];
    entry.numAdsNeedWatch = numAdsNeedWatch;
    entry.numDiamondUnlock = numDiamondUnlock;
    Save();
}

// Unlike InRange this does not log, so callers can probe for an entry. The collection keeps
// ownership, and a change made through the pointer is not stored until the next Save.
UserCosplayData* CosplayData::GetCosplayByIndex(int index) const {
    if (index < 0 || index >= GetDataCount())
        return nullptr;
    return _listUserCosplayData[static_cast<size_t>(index)].get();
}

// With 3 saved entries and 5 remote ones, positions 0 to 2 are repriced unless complete, and 3 and
// 4 are appended. Saved entries past the end of the remote list stay untouched. Each edit or
// append saves on its own.
void CosplayData::MergeRemote(const ListItemCosplay& remote) {
    for (size_t k = 0; k < remote.listItemCosplay.size(); ++k) {
        const RemoteCosplay& item = remote.listItemCosplay[k];
        const int index = static_cast<int>(k);
        if (index < GetDataCount()) {
            if (!GetCosplayByIndex(index)->isComplete)
                EditDataCosplay(index, item.numWatchAds, item.numDiamond);
            continue;
        }
        std::vector<Configs::ITEM_TYPE> types = Slave::GetTabDefaultCosplay();
        // FromJsonText lets only 1..ITEM_TYPE_COUNT through, so bonus 1 becomes type value 0 and
        // the subtraction cannot go negative.
        for (int bonus : item.bonusItem)
            types.push_back(static_cast<Configs::ITEM_TYPE>(bonus - 1));
        AddNewCosplay(item.cosplayId, item.numWatchAds, item.numDiamond, types);
    }
}

// The store is looked up on each call, and running without one is allowed: changes then stay in
// memory.
void CosplayData::Save() const {
    engine::SaveStore* store = engine::RunContext::Current().saves;
    if (!store) {
        LOG_WARN(kTag, "no save store open; cosplay progress lives in memory for this run");
        return;
    }
    store->SaveOrdered(SaveName::COSPLAY_DATA_SAVE_NAME, ToJson());
}

// ReadEntry requires every entry key written here, with the same name and kind, so the two must
// change together. ordered_json keeps the keys in the order they are set.
nlohmann::ordered_json CosplayData::ToJson() const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& entry : _listUserCosplayData) {
        nlohmann::ordered_json item;
        item["cosplayId"] = entry->cosplayId;
        item["numAdsNeedWatch"] = entry->numAdsNeedWatch;
        item["numDiamondUnlock"] = entry->numDiamondUnlock;
        item["isComplete"] = entry->isComplete;
        item["isUnlock"] = entry->isUnlock;
        item["numWatchedAds"] = entry->numWatchedAds;
        nlohmann::ordered_json types = nlohmann::ordered_json::array();
        for (Configs::ITEM_TYPE type : entry->totalItemType)
            types.push_back(Configs::Name(type));
        item["totalItemType"] = std::move(types);
        item["prevProgress"] = entry->prevProgress;
        list.push_back(std::move(item));
    }
    nlohmann::ordered_json object;
    object[kList] = std::move(list);
    return object;
}

// The collection is built aside and returned only when every entry was read, so a failure touches
// nothing the caller already holds. Nothing is saved here.
std::optional<CosplayData> CosplayData::FromJson(const nlohmann::json& object, std::string* error) {
    CosplayData data;
    if (!ReadEntryList(object, kList, ReadEntry, &data._listUserCosplayData, error))
        return std::nullopt;
    return data;
}

// Each type takes two characters at offset 2 * its enum value, so order and duplicates in
// totalItemType do not matter. Id 7 with type values 0 and 2 starts "070007"; id 42 would give
// "42" in those places. An id outside 0..99 leaves the code at "00", the same as no target.
std::string CosplayData::ConvertDataDoll(int cosplayId,
                                         const std::vector<Configs::ITEM_TYPE>& totalItemType) {
    std::string code = "00";
    if (cosplayId >= 0 && cosplayId <= ListItemCosplay::MAX_COSPLAY_ID) {
        code[0] = static_cast<char>('0' + cosplayId / 10);
        code[1] = static_cast<char>('0' + cosplayId % 10);
    }
    std::string out;
    out.reserve(static_cast<size_t>(Configs::ITEM_TYPE_COUNT) * 2);
    for (int t = 0; t < Configs::ITEM_TYPE_COUNT; ++t) {
        bool target = false;
        for (Configs::ITEM_TYPE type : totalItemType)
            target = target || static_cast<int>(type) == t;
        out += target ? code : "00";
    }
    return out;
}
