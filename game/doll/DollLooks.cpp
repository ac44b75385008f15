/*
 * Dresses a doll in one numbered look at a time so the looks can be stepped through. The next and
 * previous buttons and the first Bind all go through ShowLook, which brings the number into range,
 * has LookOutfit build the outfit string, decodes it for the doll and updates the label.
 * LookOutfit picks items by the number in their preview names, minus the types the looks table
 * leaves off.
 */
#include "game/doll/DollLooks.h"

#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/resources/Prefab.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/data/DataCenter.h"
#include "game/data/UserData.h"
#include "game/doll/DollController.h"

namespace {

constexpr const char* kTag = "DollLooks";
using T = Configs::ITEM_TYPE;

// Folder word -> the looks that leave the type off.
std::map<std::string, std::set<int>> LeaveOff() {
    std::map<std::string, std::set<int>> out;
    engine::Resources* resources = engine::RunContext::Current().resources;
    const std::optional<nlohmann::json> doc =
        resources ? resources->LoadJson(DollLooks::LOOKS_TABLE) : std::nullopt;
    const nlohmann::json table =
        doc && doc->is_object() ? doc->value("leaveOff", nlohmann::json()) : nlohmann::json();
    if (!table.is_object()) {
        LOG_ERROR(kTag, "'%s' has no leaveOff table; every look wears everything it has",
                  DollLooks::LOOKS_TABLE);
        return out;
    }
    for (const auto& entry : table.items()) {
        if (!entry.value().is_array())
            continue;
        for (const nlohmann::json& n : entry.value()) {
            if (n.is_number_integer())
                out[entry.key()].insert(n.get<int>());
        }
    }
    return out;
}

}  // namespace

// The leave-off table is read on the first call and kept for the rest of the run, so later edits
// to it do not show. Types without a matching item stay empty strings in the list, which keeps
// each link at its type's index.
std::string DollLooks::LookOutfit(int look) {
    static const std::map<std::string, std::set<int>> leaveOff = LeaveOff();
    DataCenter* data = DataCenter::Instance();
    if (data)
        data->EnsureLoaded();
    std::vector<std::string> outfit(Configs::ITEM_TYPE_COUNT);
    // The drawn types, the skin tone and the scenery follow the look; the other backdrops stay off.
    for (int t = 0; t <= static_cast<int>(T::SCENERY); ++t) {
        const auto type = static_cast<T>(t);
        const std::string word(Configs::FolderWord(type));
        if (auto off = leaveOff.find(word); off != leaveOff.end() && off->second.count(look))
            continue;
        if (!data)
            continue;
        for (const engine::SpritePtr& preview : data->GetPreview(type)) {
            if (preview && UserData::NameNumber(preview->name) == look) {
                outfit[static_cast<size_t>(t)] = UserData::GetSkinLink(type, preview->name);
                break;
            }
        }
    }
    return UserData::ConvertListToStringSkinData(outfit);
}

void DollLooks::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "Doll", _doll);
    binder.Bind(this, "TxtLook", _txtLook);
    if (binder.Bind(this, "BtnNext", _btnNext))
        _btnNext->AddListener([this] { ShowLook(_look + 1); });
    if (binder.Bind(this, "BtnPrev", _btnPrev))
        _btnPrev->AddListener([this] { ShowLook(_look - 1); });
    // The first look is drawn only when both the doll and the label were bound.
    if (_doll && _txtLook)
        ShowLook(1);
}

void DollLooks::ShowLook(int look) {
    // Steps past either end wrap: 13 gives (12 + 12) % 12 + 1 = 1, and 0 gives (-1 + 12) % 12 + 1
    // = 12.
    _look = (look - 1 + LOOK_COUNT) % LOOK_COUNT + 1;
    if (_doll) {
        _doll->SetDollData(UserData::ConvertStringToListSkinData(LookOutfit(_look)));
        _doll->SetIdleAnim();
    }
    if (_txtLook)
        _txtLook->SetText(std::to_string(_look) + " / " + std::to_string(LOOK_COUNT));
}
