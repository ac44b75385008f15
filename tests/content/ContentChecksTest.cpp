// Checks on the baked content the game ships: every name the game can ask for
// exists, and the content stays within its memory budget. They read the bake
// of this build tree, the catalogue and rig of the source tree, and the remote
// defaults the game starts from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "BakeCache.h"
#include "Config.h"
#include "engine/render/RecordingDevice.h"
#include "engine/resources/Resources.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/testing/ScopedRunContext.h"
#include "game/data/Configs.h"

namespace {

using nlohmann::json;

const std::string kArt = std::string(DOLL_SOURCE_DIR) + "/content/art";

// Item types in the game's order (the value is the index).
std::vector<std::string> TypeWords(const baker::Catalogue& catalogue) {
    std::vector<std::string> words;
    for (const baker::ItemType& t : catalogue.types)
        words.push_back(t.word);
    return words;
}

// The one item of each of these types that only the daily reward gives (by name number).
const std::map<std::string, int> kDailyItems = {
    {"LeftEye", 14}, {"RightEye", 14},    {"FrontHair", 14},    {"BackHair", 14},  {"Outfit", 14},
    {"Choker", 14},  {"LeftEarring", 14}, {"RightEarring", 14}, {"Headdress", 14}, {"Wings", 3}};

int NameNumber(const std::string& name) {
    return std::atoi(name.c_str() + name.size() - 2);
}

class BakedContent : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        ASSERT_TRUE(baker::LoadCatalogue(kArt + "/catalogue.json", &catalogue, &error)) << error;
        ASSERT_TRUE(baker::LoadRig(kArt + "/doll/rig.json", catalogue, &rig, &error)) << error;
        ASSERT_EQ(catalogue.types.size(), 33u);
        json remote =
            json::parse(baker::ReadFile(kArt + "/../data/RemoteConfig/RemoteConfigData.json").value_or(""),
                        nullptr, false);
        if (remote.is_object()) {
            for (const json& e : remote.value("Data", json::array())) {
                json value = json::parse(e.value("DefaultValue", ""), nullptr, false);
                if (value.is_object())
                    remoteDefaults[e.value("VariableName", "")] = value;
            }
        }
    }

    void SetUp() override {
        engine::SkeletonData::ClearCache();
        resources = std::make_unique<engine::Resources>(DOLL_ASSET_DIR, &device);
        _run.Use(resources.get());
    }
    void TearDown() override { engine::SkeletonData::ClearCache(); }

    std::vector<std::string> PreviewNames(const std::string& word) {
        std::vector<std::string> names;
        for (const engine::SpritePtr& s : resources->LoadAllSprites("ItemData/" + word))
            names.push_back(s->name);
        return names;
    }

    engine::SkeletonDataPtr Layer(const std::string& name) {
        for (const baker::Layer& l : rig.layers) {
            if (l.name == name)
                return engine::SkeletonData::Load(l.file);
        }
        return nullptr;
    }

    // The layer an item type's skins live in, and the companion layers that follow it.
    std::vector<std::pair<engine::SkeletonDataPtr, std::string>> SkinsOf(const baker::ItemType& type,
                                                                         const std::string& code) {
        std::vector<std::pair<engine::SkeletonDataPtr, std::string>> out;
        const baker::SlotInfo* slot = rig.FindSlot(type.slot);
        out.emplace_back(engine::SkeletonData::Load(rig.layers[slot->layer].file),
                         type.word + "/" + type.word + code);
        for (const baker::Layer& l : rig.layers) {
            if (l.companion && l.companion->type == type.word) {
                out.emplace_back(engine::SkeletonData::Load(l.file),
                                 l.companion->skinWord + "/" + l.companion->skinWord + code);
            }
        }
        return out;
    }

    bool HasPreview(const std::string& word, int number) {
        for (const std::string& n : PreviewNames(word)) {
            if (NameNumber(n) == number)
                return true;
        }
        return false;
    }

    static baker::Catalogue catalogue;
    static baker::Rig rig;
    static std::map<std::string, json> remoteDefaults;
    engine::RecordingDevice device{64, 64};
    std::unique_ptr<engine::Resources> resources;
    engine::ScopedRunContext _run;
};

baker::Catalogue BakedContent::catalogue;
baker::Rig BakedContent::rig;
std::map<std::string, json> BakedContent::remoteDefaults;

TEST_F(BakedContent, EveryPreviewIsNamedInOrderWithinTheCatalogueRange) {
    for (const baker::ItemType& type : catalogue.types) {
        SCOPED_TRACE(type.word);
        const std::vector<std::string> names = PreviewNames(type.word);
        ASSERT_FALSE(names.empty());
        int previous = -1;
        for (const std::string& name : names) {
            ASSERT_EQ(name.size(), type.word.size() + 2) << name;
            EXPECT_EQ(name.compare(0, type.word.size(), type.word), 0) << name;
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(name[name.size() - 2])) &&
                        std::isdigit(static_cast<unsigned char>(name.back())))
                << name;
            const int n = NameNumber(name);
            EXPECT_GT(n, previous) << name << " lists out of order";
            EXPECT_LE(n, type.last) << name;
            previous = n;
        }
        // The none item is catalogue index 0 of every type that has one; skin tones start at 01.
        EXPECT_EQ(NameNumber(names.front()) == 0, type.none) << names.front();
    }
}

// Every skin link the catalogue can produce, plus the fixed ones the doll composes.
TEST_F(BakedContent, EverySkinLinkExistsInItsLayer) {
    for (const baker::Layer& l : rig.layers)
        ASSERT_NE(engine::SkeletonData::Load(l.file), nullptr) << l.file;
    for (const baker::ItemType& type : catalogue.types) {
        if (type.kind != baker::ItemKind::Doll)
            continue;
        for (const std::string& name : PreviewNames(type.word)) {
            for (const auto& [data, link] : SkinsOf(type, name.substr(name.size() - 2))) {
                EXPECT_NE(data->FindSkin(link), nullptr) << link << " missing from " << data->Name();
            }
        }
    }
    EXPECT_NE(Layer("front")->FindSkin("HeadPink/HeadPink"), nullptr);
    EXPECT_NE(Layer("body")->DefaultSkin(), nullptr) << "the body and head";
    // The 00 forms draw nothing.
    for (const baker::ItemType& type : catalogue.types) {
        if (type.kind != baker::ItemKind::Doll || !type.none)
            continue;
        for (const auto& [data, link] : SkinsOf(type, "00")) {
            const engine::Skin* skin = data->FindSkin(link);
            ASSERT_NE(skin, nullptr) << link;
            EXPECT_EQ(skin->Count(), 0u) << link << " should be empty";
        }
    }
}

// The outfit a fresh doll and every reset shows must be drawn.
TEST_F(BakedContent, DefaultOutfitItemsExist) {
    for (const char* word : {"Skin", "LeftEye", "RightEye", "LeftIris", "RightIris", "LeftEyebrow",
                             "RightEyebrow", "FrontHair", "BackHair", "Nose", "Mouth", "Cheeks", "Outfit"}) {
        EXPECT_TRUE(HasPreview(word, 1)) << word << "01";
    }
}

TEST_F(BakedContent, DailyRewardItemsExist) {
    for (const auto& [word, number] : kDailyItems)
        EXPECT_TRUE(HasPreview(word, number)) << word << number;
}

TEST_F(BakedContent, EveryLayerHasTheSameIdleLoop) {
    std::set<std::string> bones;
    float duration = -1;
    for (const baker::Layer& l : rig.layers) {
        SCOPED_TRACE(l.file);
        engine::SkeletonDataPtr data = engine::SkeletonData::Load(l.file);
        ASSERT_NE(data, nullptr);
        const engine::Animation* idle = data->FindAnimation("animation");
        ASSERT_NE(idle, nullptr);
        std::set<std::string> keyed;
        for (const engine::Timeline& t : idle->timelines) {
            if (t.kind != engine::Timeline::Kind::SlotColor)
                keyed.insert(data->Bones()[t.target].name);
            // A loop: every track ends where it starts.
            for (int v = 0; v < t.ValueCount(); ++v) {
                EXPECT_NEAR(t.keys.front().values[v], t.keys.back().values[v], 1e-3)
                    << data->Bones()[t.target].name;
            }
        }
        if (duration < 0) {
            duration = idle->duration;
            bones = keyed;
        }
        EXPECT_FLOAT_EQ(idle->duration, duration);
        EXPECT_EQ(keyed, bones);
    }
    EXPECT_FLOAT_EQ(duration, 3.0f);
    for (const char* bone : {"torso", "head", "hairBack", "hairFront", "leftPigtail", "rightPigtail"}) {
        EXPECT_TRUE(bones.count(bone)) << bone;
    }
}

// The doll tints with entry max(code - 1, 1) of the tone table.
TEST_F(BakedContent, EverySkinCodeHasATone) {
    std::optional<json> tones = resources->LoadJson("Json/ListSkinColor");
    ASSERT_TRUE(tones && tones->contains("ListSkinColor"));
    const json& list = (*tones)["ListSkinColor"];
    for (const std::string& name : PreviewNames("Skin")) {
        const size_t index = static_cast<size_t>(std::max(NameNumber(name) - 1, 1));
        ASSERT_LT(index, list.size()) << name;
        ASSERT_EQ(list[index].size(), 4u);
        for (const json& c : list[index])
            EXPECT_TRUE(c.is_number() && c >= 0 && c <= 1) << name;
    }
}

TEST_F(BakedContent, EveryTabTypeHasPreviewsAndAnIcon) {
    const std::vector<std::string> words = TypeWords(catalogue);
    std::vector<int> tabs;
    if (remoteDefaults.count("list_tab_show")) {
        for (int v : remoteDefaults["list_tab_show"].value("listTabShow", std::vector<int>()))
            tabs.push_back(v - 1);
    } else {
        for (size_t t = 0; t < words.size(); ++t)
            tabs.push_back(static_cast<int>(t));
    }
    ASSERT_FALSE(tabs.empty());
    for (int t : tabs) {
        ASSERT_TRUE(t >= 0 && t < static_cast<int>(words.size())) << t;
        EXPECT_FALSE(PreviewNames(words[t]).empty()) << words[t];
    }
    // The icon table is indexed by item type, so a remote tab list may show any type.
    for (const std::string& word : words)
        EXPECT_NE(resources->LoadSprite("UI/Tabs/" + word), nullptr) << "tab icon UI/Tabs/" << word;
}

TEST_F(BakedContent, PreviewAtlasesStayUnder48MiB) {
    std::map<const engine::TexturePage*, size_t> pages;
    for (const baker::ItemType& type : catalogue.types) {
        for (const engine::SpritePtr& s : resources->LoadAllSprites("ItemData/" + type.word)) {
            ASSERT_NE(s->page, nullptr) << s->path;
            pages[s->page.get()] = s->page->Bytes();
        }
    }
    size_t bytes = 0;
    for (const auto& [page, size] : pages)
        bytes += size;
    EXPECT_LT(bytes, 48u << 20) << pages.size() << " preview pages";
}

// Every full-screen picture a layout names (the loading and transition
// screens): a loose picture at the screen's size, so it costs its own pixels
// only while its screen shows, never an atlas page of its own.
TEST_F(BakedContent, ScreenBackdropsAreLoosePicturesAtTheScreenSize) {
    std::set<std::string> named;
    std::function<void(const json&)> collect = [&](const json& j) {
        if (j.is_string() && j.get<std::string>().rfind("Background/UI/", 0) == 0)
            named.insert(j.get<std::string>());
        for (const json& child : j.is_structured() ? j : json::array())
            collect(child);
    };
    for (const auto& e :
         std::filesystem::recursive_directory_iterator(std::string(DOLL_SOURCE_DIR) + "/content/layouts")) {
        if (e.path().extension() == ".json")
            collect(json::parse(baker::ReadFile(e.path().string()).value_or(""), nullptr, false));
    }
    for (const char* screen : {"Background/UI/Loading", "Background/UI/Transition"})
        EXPECT_TRUE(named.count(screen)) << screen << " is no longer named by a layout";
    for (const std::string& path : named) {
        engine::SpritePtr s = resources->LoadSprite(path);
        ASSERT_NE(s, nullptr) << path;
        EXPECT_EQ(s->region.w, catalogue.screenWidth) << path;
        EXPECT_EQ(s->region.h, catalogue.screenHeight) << path;
        EXPECT_EQ(s->page->Width(), s->region.w) << path << " shares a texture";
        EXPECT_EQ(s->page->Height(), s->region.h) << path << " shares a texture";
    }
    json index = *resources->LoadJson("atlases/index.json");
    for (const json& p : index["pages"]) {
        // Named: a loop over a member of the temporary would outlive it.
        const json sprites = resources->LoadJson(p.get<std::string>())
                                 .value_or(json::object())
                                 .value("sprites", json::object());
        for (const auto& [path, entry] : sprites.items()) {
            EXPECT_NE(path.rfind("UI/Backdrop/", 0), 0u) << path << " on " << p;
            EXPECT_NE(path.rfind("Background/", 0), 0u) << path << " on " << p;
        }
    }
}

// Loading the doll's skeletons loads no picture; a worn item brings only its own pages.
TEST_F(BakedContent, DollAttachmentsLoadOnDemand) {
    const int before = device.LiveTextures();
    std::vector<engine::SkeletonDataPtr> layers;
    for (const baker::Layer& l : rig.layers)
        layers.push_back(engine::SkeletonData::Load(l.file));
    EXPECT_EQ(device.LiveTextures(), before);

    // No atlas page mixes previews (all loaded at start) with doll parts (loaded when worn).
    json index = *resources->LoadJson("atlases/index.json");
    for (const json& p : index["pages"]) {
        json page = *resources->LoadJson(p.get<std::string>());
        bool previews = false, doll = false;
        for (const auto& [path, entry] : page["sprites"].items()) {
            previews = previews || path.rfind("ItemData/", 0) == 0;
            doll = doll || path.rfind("Doll/", 0) == 0;
        }
        EXPECT_FALSE(previews && doll) << p;
    }

    // Wearing one outfit loads the pages of its own attachments only.
    const engine::Skin* outfit = layers[rig.FindSlot("Outfit")->layer]->FindSkin("Outfit/Outfit01");
    ASSERT_NE(outfit, nullptr);
    std::vector<engine::SpritePtr> held;
    std::set<const engine::Texture*> pages;
    for (const auto& [key, attachment] : outfit->Entries()) {
        held.push_back(resources->LoadSprite(attachment->path));
        ASSERT_NE(held.back(), nullptr) << attachment->path;
        pages.insert(held.back()->DrawTexture());
    }
    EXPECT_EQ(device.LiveTextures() - before, static_cast<int>(pages.size()));
}

TEST_F(BakedContent, AvatarsAndTheVsEmblemAreBaked) {
    const std::vector<engine::SpritePtr> avatars = resources->LoadAllSprites("UI/Avatars");
    ASSERT_GE(avatars.size(), 24u);
    for (size_t i = 0; i < avatars.size(); ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Avatar%02d", static_cast<int>(i + 1));
        EXPECT_EQ(avatars[i]->name, name);
        EXPECT_EQ(avatars[i]->region.w, avatars[i]->region.h) << name;
    }
    engine::SkeletonDataPtr vs = engine::SkeletonData::Load("Skeleton/Vs");
    ASSERT_NE(vs, nullptr);
    ASSERT_NE(vs->FindAnimation("animation"), nullptr);
    for (const auto& [key, attachment] : vs->DefaultSkin()->Entries()) {
        EXPECT_NE(resources->LoadSprite(attachment->path), nullptr) << attachment->path;
    }
}

// Cosplay k targets item k of the default cosplay tabs and of its bonus tabs.
TEST_F(BakedContent, EveryCosplayTargetItemExists) {
    ASSERT_TRUE(remoteDefaults.count("list_item_cosplay")) << "no cosplay list in the remote defaults";
    const std::vector<std::string> words = TypeWords(catalogue);
    const json& list = remoteDefaults["list_item_cosplay"].at("listItemCosplay");
    ASSERT_FALSE(list.empty());
    for (const json& c : list) {
        const int id = c.at("cosplayId").get<int>();
        std::vector<int> types = {1, 2, 3, 4, 5, 6, 7, 8, 14, 15, 19};
        for (int b : c.value("bonusItem", std::vector<int>()))
            types.push_back(b - 1);
        for (int t : types) {
            ASSERT_TRUE(t >= 0 && t < static_cast<int>(words.size())) << "cosplay " << id << " type " << t;
            EXPECT_TRUE(HasPreview(words[t], id)) << "cosplay " << id << ": " << words[t] << id;
            auto d = kDailyItems.find(words[t]);
            EXPECT_FALSE(d != kDailyItems.end() && d->second == id)
                << "cosplay " << id << " targets a daily item";
        }
    }
}

// A random outfit draws catalogue indexes 2 .. count-2 (0 .. count-2 for two items or fewer)
// until it finds a free one; on a fresh install every shown type needs one there.
TEST_F(BakedContent, LockListsLeaveEveryShownTypeAFreeItemToDraw) {
    ASSERT_TRUE(remoteDefaults.count("list_item_lock")) << "no lock lists in the remote defaults";
    ASSERT_TRUE(remoteDefaults.count("list_tab_show")) << "no tab lists in the remote defaults";
    const std::vector<std::string> words = TypeWords(catalogue);
    const json& locks = remoteDefaults["list_item_lock"];
    ASSERT_EQ(locks.at("lockAds").size(), words.size());
    ASSERT_EQ(locks.at("lockDiamond").size(), words.size());
    std::set<int> drawn;
    for (const char* list : {"listTabShow", "listTabMixDoll"}) {
        for (int v : remoteDefaults["list_tab_show"].value(list, std::vector<int>()))
            drawn.insert(v - 1);
    }
    for (int t : drawn) {
        ASSERT_TRUE(t >= 0 && t < static_cast<int>(words.size())) << t;
        std::set<int> locked;
        for (const json& n : locks["lockAds"][t])
            locked.insert(n.get<int>());
        for (const json& n : locks["lockDiamond"][t])
            locked.insert(std::abs(n.get<int>()));
        if (auto d = kDailyItems.find(words[t]); d != kDailyItems.end())
            locked.insert(d->second);
        const std::vector<std::string> names = PreviewNames(words[t]);
        const int count = static_cast<int>(names.size());
        bool any = false;
        for (int i = count > 2 ? 2 : 0; i <= count - 2; ++i)
            any = any || !locked.count(NameNumber(names[i]));
        EXPECT_TRUE(any) << words[t] << ": no free item among catalogue indexes " << (count > 2 ? 2 : 0)
                         << ".." << count - 2;
    }
}

// The catalogue the bake follows and the game's item types must agree in order:
// item states, outfits and remote lists all address types by position.
TEST_F(BakedContent, CatalogueListsTheGamesItemTypesInOrder) {
    const std::vector<std::string> words = TypeWords(catalogue);
    ASSERT_EQ(words.size(), Configs::ITEM_TYPE_FOLDER_WORDS.size());
    for (size_t t = 0; t < words.size(); ++t)
        EXPECT_EQ(words[t], Configs::ITEM_TYPE_FOLDER_WORDS[t]) << "item type " << t;
}

// Locks name real items; the none item is always free and a daily item is the
// daily reward's alone, so neither may ever be locked another way.
TEST_F(BakedContent, LockListsNameRealItemsButNeverTheNoneOrADailyItem) {
    ASSERT_TRUE(remoteDefaults.count("list_item_lock")) << "no lock lists in the remote defaults";
    const std::vector<std::string> words = TypeWords(catalogue);
    const json& locks = remoteDefaults["list_item_lock"];
    ASSERT_EQ(locks.at("lockAds").size(), words.size());
    ASSERT_EQ(locks.at("lockDiamond").size(), words.size());
    for (size_t t = 0; t < words.size(); ++t) {
        SCOPED_TRACE(words[t]);
        std::set<int> ads;
        for (const json& n : locks["lockAds"][t])
            ads.insert(n.get<int>());
        std::set<int> diamond;
        for (const json& n : locks["lockDiamond"][t])
            diamond.insert(std::abs(n.get<int>()));
        auto daily = kDailyItems.find(words[t]);
        for (const auto& [list, numbers] : {std::pair{"lockAds", &ads}, std::pair{"lockDiamond", &diamond}}) {
            for (int n : *numbers) {
                EXPECT_NE(n, 0) << list << " locks the none item";
                EXPECT_FALSE(daily != kDailyItems.end() && daily->second == n)
                    << list << " locks the daily item " << n;
                EXPECT_TRUE(HasPreview(words[t], n)) << list << " names " << n << ", which has no preview";
            }
        }
        // The advert lock is tested first, so a number in both lists would never ask for diamonds.
        for (int n : diamond)
            EXPECT_FALSE(ads.count(n)) << n << " is in both lock lists";
    }
}

// Days 1 to 6 and the seventh claim between them hand out every daily item exactly once.
TEST_F(BakedContent, DailyRewardGivesEveryDailyItemOnce) {
    std::optional<json> doc = resources->LoadJson("Json/DailyReward");
    ASSERT_TRUE(doc && doc->is_object());
    struct Reward {
        const char* type;
        int number;
    };
    const Reward days[] = {{"RIGHT_EYE", 14},    {"FRONT_HAIR", 14}, {"BACK_HAIR", 14},
                           {"LEFT_EARRING", 14}, {"HEADDRESS", 14},  {"WINGS", 3}};
    const Reward seventh[] = {{"CHOKER", 14}, {"LEFT_EYE", 14}, {"OUTFIT", 14}, {"RIGHT_EARRING", 14}};
    auto word = [](const std::string& typeName) -> std::string {
        for (size_t t = 0; t < Configs::ITEM_TYPE_NAMES.size(); ++t) {
            if (Configs::ITEM_TYPE_NAMES[t] == typeName)
                return std::string(Configs::ITEM_TYPE_FOLDER_WORDS[t]);
        }
        return "";
    };
    std::map<std::string, int> given;
    auto check = [&](const json& entry, const Reward& expected, const std::string& where) {
        SCOPED_TRACE(where);
        const std::string type = entry.value("itemType", "");
        const int number = entry.value("itemIndex", -1);
        EXPECT_EQ(type, expected.type);
        EXPECT_EQ(number, expected.number);
        const std::string w = word(type);
        ASSERT_FALSE(w.empty()) << "unknown item type " << type;
        EXPECT_TRUE(HasPreview(w, number)) << w << number;
        EXPECT_TRUE(given.emplace(w, number).second) << w << " is given twice";
    };
    const json& slots = doc->value("slots", json::array());
    ASSERT_EQ(slots.size(), std::size(days));
    for (size_t d = 0; d < slots.size(); ++d) {
        EXPECT_EQ(slots[d].value("rewardDay", -1), static_cast<int>(d));
        check(slots[d], days[d], "day " + std::to_string(d + 1));
    }
    const json& finalSet = doc->value("finalSet", json::array());
    ASSERT_EQ(finalSet.size(), std::size(seventh));
    for (size_t i = 0; i < finalSet.size(); ++i)
        check(finalSet[i], seventh[i], "seventh claim item " + std::to_string(i + 1));
    EXPECT_EQ(given, kDailyItems) << "the daily items and the rewards that unlock them differ";
}

// The play screen pages tabs four at a time: the doll tabs fill whole pages and
// the four backdrops make the last one; a random outfit draws up to seven more
// shown types beside the ones it always dresses.
TEST_F(BakedContent, TabPagesShowDollTypesThenTheFourBackdrops) {
    ASSERT_TRUE(remoteDefaults.count("list_tab_show")) << "no tab lists in the remote defaults";
    const std::vector<std::string> words = TypeWords(catalogue);
    std::vector<int> shown, mix;
    for (int v : remoteDefaults["list_tab_show"].value("listTabShow", std::vector<int>()))
        shown.push_back(v - 1);
    for (int v : remoteDefaults["list_tab_show"].value("listTabMixDoll", std::vector<int>()))
        mix.push_back(v - 1);
    auto isBackdrop = [&](int t) { return catalogue.types[t].kind == baker::ItemKind::Backdrop; };
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown.size() % 4, 0u) << "a part-filled tab page";
    std::set<int> seen;
    for (size_t i = 0; i < shown.size(); ++i) {
        const int t = shown[i];
        ASSERT_TRUE(t >= 0 && t < static_cast<int>(words.size())) << t + 1;
        EXPECT_TRUE(seen.insert(t).second) << words[t] << " has two tabs";
        EXPECT_EQ(isBackdrop(t), i >= shown.size() - 4) << words[t] << " at tab " << i;
    }
    std::set<int> mixed;
    for (int t : mix) {
        ASSERT_TRUE(t >= 0 && t < static_cast<int>(words.size())) << t + 1;
        EXPECT_TRUE(mixed.insert(t).second) << words[t] << " mixed twice";
        EXPECT_FALSE(isBackdrop(t)) << words[t] << ": the mix shows no backdrop unless drawn";
    }
    size_t candidates = 0;
    for (int t : shown)
        candidates += mixed.count(t) ? 0 : 1;
    EXPECT_GE(candidates, 7u) << "too few shown types left for the random outfit to draw";
}

// Cosplay k is the character of look k; it unlocks by adverts or diamonds and adds
// tabs beyond the default cosplay ones.
TEST_F(BakedContent, CosplaysAreTheTwelveLooksWithPricesAndNewBonusTabs) {
    ASSERT_TRUE(remoteDefaults.count("list_item_cosplay")) << "no cosplay list in the remote defaults";
    const std::set<int> defaults = {1, 2, 3, 4, 5, 6, 7, 8, 14, 15, 19};
    const json& list = remoteDefaults["list_item_cosplay"].at("listItemCosplay");
    ASSERT_EQ(list.size(), 12u);
    for (size_t i = 0; i < list.size(); ++i) {
        const json& c = list[i];
        SCOPED_TRACE("cosplay entry " + std::to_string(i));
        EXPECT_EQ(c.value("cosplayId", -1), static_cast<int>(i + 1));
        EXPECT_GE(c.value("numWatchAds", 0), 1);
        EXPECT_GT(c.value("numDiamond", 0), 0);
        std::set<int> bonus;
        for (int b : c.value("bonusItem", std::vector<int>())) {
            EXPECT_FALSE(defaults.count(b - 1)) << "bonus type " << b << " is a default cosplay tab";
            EXPECT_TRUE(bonus.insert(b).second) << "bonus type " << b << " twice";
        }
        EXPECT_FALSE(bonus.empty());
    }
}

// Pictures the battle picks by index: one cheer word per CheerType and the five reactions.
TEST_F(BakedContent, BattlePictureListsAreComplete) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> folders = {
        {"UI/Cheer", {"Custom", "Cute", "Gorgeous", "Perfect", "Pretty"}},
        {"UI/Reactions", {"Reaction0", "Reaction1", "Reaction2", "Reaction3", "Reaction4"}},
    };
    for (const auto& [folder, expected] : folders) {
        std::vector<std::string> names;
        for (const engine::SpritePtr& s : resources->LoadAllSprites(folder))
            names.push_back(s->name);
        EXPECT_EQ(names, expected) << folder;
    }
    for (const char* banner : {"UI/BannerWin", "UI/BannerLose"})
        EXPECT_NE(resources->LoadSprite(banner), nullptr) << banner;
}

}  // namespace
