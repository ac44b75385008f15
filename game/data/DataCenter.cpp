/*
 * Fills the catalogue from the run's resources and answers lookups by item type. Start and
 * EnsureLoaded both lead to LoadPreview, which loads the preview folders, then the tables, and
 * only then marks the catalogue as loaded. The photo filter colours take another path: they come
 * from the prefab's properties through ApplyProps. Bad content is logged and left out or replaced,
 * so loading carries on.
 */
#include "game/data/DataCenter.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/resources/Prefab.h"
#include "engine/resources/PrefabJson.h"
#include "engine/resources/Resources.h"

namespace {

constexpr const char* kTag = "DataCenter";

// A static list, so GetPreview can return a reference that outlives the call.
const PreviewList& EmptyPreviews() {
    static const PreviewList empty;
    return empty;
}

}  // namespace

void DataCenter::Start() {
    EnsureLoaded();
}

void DataCenter::EnsureLoaded() {
    if (!_loaded)
        LoadPreview();
}

// Without resources this returns before _loaded is set, so the next EnsureLoaded tries again. A
// direct call reloads even when the catalogue is already loaded.
void DataCenter::LoadPreview() {
    engine::Resources* resources = engine::RunContext::Current().resources;
    if (!resources) {
        LOG_ERROR(kTag, "no resources to load the previews from");
        return;
    }
    size_t total = 0;
    for (int t = 0; t < Configs::ITEM_TYPE_COUNT; ++t) {
        const std::string folder =
            std::string(ITEM_DATA_ROOT) + std::string(Configs::ITEM_TYPE_FOLDER_WORDS[t]);
        PreviewList previews = resources->LoadAllSprites(folder);
        if (previews.empty())
            LOG_ERROR(kTag, "no previews in '%s'", folder.c_str());
        total += previews.size();
        _previews[static_cast<size_t>(t)] = std::move(previews);
    }
    // LoadTables uses the resources pointer without testing it and relies on the check above, so
    // it has to stay after it.
    LoadTables();
    _loaded = true;
    LOG_INFO(kTag, "%zu previews loaded", total);
}

const PreviewList& DataCenter::GetPreview(Configs::ITEM_TYPE itemType) const {
    const int t = static_cast<int>(itemType);
    // The enum may hold a value cast from a number, so it is checked before it indexes the array.
    if (t < 0 || t >= Configs::ITEM_TYPE_COUNT)
        return EmptyPreviews();
    return _previews[static_cast<size_t>(t)];
}

void DataCenter::LoadTables() {
    engine::Resources* resources = engine::RunContext::Current().resources;
    _listAvatar = resources->LoadAllSprites(AVATAR_FOLDER);
    for (int t = 0; t < Configs::ITEM_TYPE_COUNT; ++t) {
        // Not every type has a tab; only the tabs the remote list shows need an icon.
        const std::string path = std::string(TAB_ICON_ROOT) + std::string(Configs::ITEM_TYPE_FOLDER_WORDS[t]);
        listSpriteButtonTab[static_cast<size_t>(t)] =
            resources->Exists(path) ? resources->LoadSprite(path) : nullptr;
    }
    // Cleared first because LoadPreview may run again; otherwise a reload would append every
    // comment twice.
    _commentData.clear();
    if (auto comments = resources->LoadJson(COMMENT_TABLE); comments && comments->is_object()) {
        for (const auto& c : comments->value("comments", nlohmann::json::array())) {
            // One text in every language, or the five; a missing one reads as English.
            Comment comment;
            if (c.is_string()) {
                comment.fill(c.get<std::string>());
            } else if (c.is_array() && !c.empty() && c.size() <= comment.size() &&
                       std::all_of(c.begin(), c.end(), [](const auto& t) { return t.is_string(); })) {
                // Languages past the end of the list take the first text: with two texts,
                // languages 0 and 1 get their own and 2 to 4 repeat text 0. The empty list was
                // refused above, so c[0] exists.
                for (size_t lang = 0; lang < comment.size(); ++lang)
                    comment[lang] = (lang < c.size() ? c[lang] : c[0]).template get<std::string>();
            } else {
                LOG_ERROR(kTag, "comment %zu in '%s' is neither a text nor a list of texts; left out",
                          _commentData.size(), COMMENT_TABLE);
                continue;
            }
            _commentData.push_back(std::move(comment));
        }
    }
    if (_commentData.empty())
        LOG_ERROR(kTag, "no crowd comments in '%s'", COMMENT_TABLE);
    ListSkinColor.clear();
    if (auto tones = resources->LoadJson(SKIN_COLOR_TABLE); tones && tones->is_object()) {
        for (const auto& c : tones->value("ListSkinColor", nlohmann::json::array())) {
            engine::Color colour;
            if (engine::ReadColor(c, colour)) {
                ListSkinColor.push_back(colour);
            } else {
                LOG_ERROR(kTag, "skin tone %zu in '%s' is not a colour; white stands in",
                          ListSkinColor.size(), SKIN_COLOR_TABLE);
                // Tones are looked up by index, so a bad one is replaced, not skipped: if tone 3
                // is unreadable, tone 4 still sits at 4.
                ListSkinColor.push_back(engine::Color::White());
            }
        }
    }
    if (ListSkinColor.size() < 2)
        LOG_ERROR(kTag, "'%s' holds %zu skin tones; the doll needs at least 2", SKIN_COLOR_TABLE,
                  ListSkinColor.size());
}

// Without the property the current filter colours stay; a list replaces them. Entries keep their
// order because a colour's position is its filter value.
void DataCenter::ApplyProps(const nlohmann::json& props, engine::PrefabContext& context) {
    auto it = props.find("listColorFilter");
    if (it == props.end())
        return;
    if (!it->is_array()) {
        context.Error("props.listColorFilter must be a list of colours");
        return;
    }
    ListColorFilter.clear();
    for (const auto& c : *it) {
        engine::Color colour;
        if (!engine::ReadColor(c, colour)) {
            context.Error("props.listColorFilter entries must be colours");
            return;
        }
        ListColorFilter.push_back(colour);
    }
}
