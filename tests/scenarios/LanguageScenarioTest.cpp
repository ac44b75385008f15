// The five languages in the real game: the picker in the settings popup, the
// choice kept across runs, a run started in another language, and every text
// of the table laid out in every language in the box the game shows it in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/storage/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/data/DataCenter.h"
#include "game/data/UserData.h"
#include "game/shell/Language.h"
#include "game/shell/Localization.h"
#include "game/shell/UIManager.h"
#include "scenarios/ScenarioFixture.h"
#include "sdk/MediationManager.h"
#include "sdk/services/HouseAdsService.h"
#include "sdk/services/Services.h"

namespace {

constexpr const char* kPicker = "Main/Popups/PopupSetting/Languages/Lang";

// Plain labels whose words are not the interface's own, "*" for any one name:
// the product's name, players' names, and rows a template's box stands for.
const std::vector<std::string> kNotInterfaceTexts = {
    "Main/Transition/Title",
    "Main/LoadingUI/Logo",
    "Main/Ads/*/TxtProduct",
    "Main/GamePlay/*/PlayerHolder/TxtPlayerName",
    "Main/GamePlay/*/BotHolder/TxtBotName",
    "Main/Popups/PopupLeaderboard/Panel/Top/*/TxtName",
    "Main/Popups/PopupLeaderboard/Panel/Rows/Content/*/TxtName",
    // Task names, from the table in the box of the row template.
    "Main/Popups/PopupTask/Panel/List/TaskHolder/*/TxtTaskName",
};

std::vector<std::string> Split(const std::string& path) {
    std::vector<std::string> parts;
    std::stringstream in(path);
    for (std::string part; std::getline(in, part, '/');)
        parts.push_back(part);
    return parts;
}

bool Matches(const std::string& pattern, const std::string& path) {
    const std::vector<std::string> want = Split(pattern), have = Split(path);
    if (want.size() != have.size())
        return false;
    for (size_t i = 0; i < want.size(); ++i) {
        if (want[i] != "*" && want[i] != have[i])
            return false;
    }
    return true;
}

bool NotInterfaceText(const std::string& path) {
    return std::any_of(kNotInterfaceTexts.begin(), kNotInterfaceTexts.end(),
                       [&](const std::string& pattern) { return Matches(pattern, path); });
}

// Texts that carry another entry in their "{0}": the key, and the keys' common start of what goes in.
const std::map<std::string, std::string> kComposed = {
    {"ad_look", "ad_look_name_"},
};

// Two letters in a row: a word (a count, "x3" or "#12" is not one).
bool HasWords(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (std::isalpha(static_cast<unsigned char>(text[i])) &&
            std::isalpha(static_cast<unsigned char>(text[i + 1])))
            return true;
    }
    return false;
}

class LanguageScenario : public ::testing::Test, protected scenario::GameScenario {
protected:
    void SetUp() override { CreateDataFolder("doll-lang-"); }
    void TearDown() override { RemoveDataFolder(); }

    static void OpenSettings(engine::GameDriver& game) {
        ASSERT_TRUE(game.Tap("Main/Home/BtnSetting")) << game.Error();
        game.Step(0.6);
        ASSERT_TRUE(game.Visible("Main/Popups/PopupSetting/Languages")) << game.Error();
    }
    // A run in `lang` whose house ads fill at once.
    std::unique_ptr<engine::GameDriver> StartWithAds(int lang) {
        GameBoot::ResetForTesting();
        UseHouseAdsThatFill();
        auto game = std::make_unique<engine::GameDriver>(RunOptions(lang));
        EXPECT_TRUE(game->Boot()) << game->Error();
        game->Step(0.5);
        return game;
    }
    // "The <name> look" for each of the looks, in the current language.
    static std::set<std::string> LookTitles() {
        std::set<std::string> titles;
        for (int look = 1; look <= NimbrelSDK::HouseAdsService::LOOK_COUNT; ++look)
            titles.insert(
                Localization::StrWith("ad_look", Localization::Str("ad_look_name_" + std::to_string(look))));
        return titles;
    }
    static std::string Picker(int id, const std::string& child = "") {
        return kPicker + std::to_string(id) + (child.empty() ? "" : "/" + child);
    }
};

TEST_F(LanguageScenario, ThePickerChangesEveryLabelAtOnceAndTheChoiceOutlivesTheRun) {
    {
        auto game = Start();
        game->Step(11.0);
        EXPECT_EQ(game->TextOf("Main/Home/BtnBattle/Label"), "Battle");
        OpenSettings(*game);
        EXPECT_TRUE(game->Visible(Picker(0, "Selected")));
        EXPECT_EQ(game->TextOf(Picker(2, "Label")), "简体中文") << "each language is named in itself";

        ASSERT_TRUE(game->Tap(Picker(2))) << game->Error();
        game->Step(0.1);
        EXPECT_EQ(game->TextOf("Main/Popups/PopupSetting/Panel/Title"), "设置");
        EXPECT_EQ(game->TextOf("Main/Home/BtnBattle/Label"), "对决") << "behind the popup too";
        EXPECT_TRUE(game->Visible(Picker(2, "Selected")));
        EXPECT_FALSE(game->Visible(Picker(0, "Selected")));
        EXPECT_EQ(UserData::LanguageId(), 2);

        // Hidden screens follow when they are next shown.
        ASSERT_TRUE(game->Tap(Picker(4))) << game->Error();
        game->Step(0.1);
        EXPECT_EQ(UserData::LanguageId(), 4);
        ASSERT_TRUE(game->Tap("Main/Popups/PopupSetting/BtnClose"));
        game->Step(0.6);
        ASSERT_TRUE(game->Tap("Main/Home/BtnTask")) << game->Error();
        game->Step(0.6);
        EXPECT_EQ(game->TextOf("Main/Popups/PopupTask/Panel/Title"), "दैनिक टास्क");
    }
    {
        auto game = Start();
        game->Step(11.0);
        // A later start's app-open ad covers the loading; the player closes it.
        if (game->Visible("Main/Ads/AppOpen")) {
            ASSERT_TRUE(game->Tap("Main/Ads/AppOpen/BtnClose"));
        }
        game->Step(1.5);
        EXPECT_EQ(game->TextOf("Main/Home/BtnBattle/Label"), "मुकाबला");
        OpenSettings(*game);
        EXPECT_EQ(game->TextOf("Main/Popups/PopupSetting/Languages/Caption"), "भाषा");
        EXPECT_TRUE(game->Visible(Picker(4, "Selected")));
    }
}

TEST_F(LanguageScenario, ARunStartedInALanguageLeavesTheStoredChoiceAlone) {
    {
        auto game = Start(3);
        game->Step(11.0);
        EXPECT_EQ(game->TextOf("Main/Home/BtnSetting/Label"), "Настройки");
        EXPECT_EQ(UserData::LanguageId(), 0);
        // The mode title is set by code when a mode opens.
        ASSERT_TRUE(game->Tap("Main/Home/BtnDressUp"));
        game->Step(2.5);
        EXPECT_EQ(game->TextOf("Main/GamePlay/TxtMode"), "Наряды");
    }
    {
        auto game = Start();
        game->Step(11.0);
        EXPECT_EQ(game->TextOf("Main/Home/BtnSetting/Label"), "Settings");
    }
}

TEST_F(LanguageScenario, HouseAdCardsSpeakTheLanguageAndTheBannerFollowsAChange) {
    auto game = StartWithAds(3);
    auto* ads = NimbrelSDK::MediationManager::Instance();
    ASSERT_TRUE(ads);
    ads->ShowRewarded(nullptr);
    game->Step(0.1);
    ASSERT_TRUE(game->Visible("Main/Ads/Rewarded"));
    EXPECT_EQ(game->TextOf("Main/Ads/Rewarded/TxtSponsored"), "Реклама");
    EXPECT_EQ(game->TextOf("Main/Ads/Rewarded/TxtReward"), "Награда через 5 сек.");
    EXPECT_TRUE(LookTitles().count(game->TextOf("Main/Ads/Rewarded/Card/TxtLook")))
        << game->TextOf("Main/Ads/Rewarded/Card/TxtLook");
    game->Step(4.2);
    EXPECT_EQ(game->TextOf("Main/Ads/Rewarded/TxtReward"), "Награда через 1 сек.");
    game->Step(1.0);
    EXPECT_EQ(game->TextOf("Main/Ads/Rewarded/TxtReward"), "Награда твоя! Закрой, чтобы забрать");
    ASSERT_TRUE(game->Tap("Main/Ads/Rewarded/BtnClose")) << game->Error();
    game->Step(0.2);

    ads->ShowBanner(true);
    game->Step(0.5);
    ASSERT_TRUE(game->Visible("Main/Ads/Banner"));
    EXPECT_EQ(game->TextOf("Main/Ads/Banner/TxtPlay"), "Играть");
    // The banner stays up while the language changes under it.
    Localization::Instance()->ChangeLanguage(1);
    game->Step(0.1);
    EXPECT_EQ(game->TextOf("Main/Ads/Banner/TxtSponsored"), "Được tài trợ");
    EXPECT_EQ(game->TextOf("Main/Ads/Banner/TxtPlay"), "Chơi");
    EXPECT_TRUE(LookTitles().count(game->TextOf("Main/Ads/Banner/TxtLook")))
        << game->TextOf("Main/Ads/Banner/TxtLook");

    engine::RunContext::Current().prefs->SetInt("ads_interval", 0);
    ads->ShowInterstitials();
    game->Step(0.1);
    ASSERT_TRUE(game->Visible("Main/Ads/Interstitial"));
    EXPECT_EQ(game->TextOf("Main/Ads/Interstitial/BtnPlay/Label"), "Chơi ngay");
    EXPECT_EQ(game->TextOf("Main/Ads/Interstitial/TxtTagline"), Localization::Str("tagline"));
    EXPECT_EQ(game->TextOf("Main/Ads/Interstitial/TxtProduct"), "Doll Atelier");
}

TEST_F(LanguageScenario, TheCrowdCommentsInTheLanguageOfTheRun) {
    auto game = StartWithAds(3);
    game->Step(11.0);
    ASSERT_TRUE(game->Tap("Main/Home/BtnBattle")) << game->Error();
    game->Step(2.5);
    ASSERT_TRUE(game->Tap("Main/GamePlay/BtnPK")) << game->Error();
    game->Step(0.5);
    if (game->Visible("Main/Ads/Banner/Expanded/BtnCollapse"))
        game->Tap("Main/Ads/Banner/Expanded/BtnCollapse");
    ASSERT_TRUE(game->Tap("Main/GamePlay/PKPanel/BtnEnter")) << game->Error();
    game->Step(3.6 + 3.0);  // the versus intro, then three comments
    ASSERT_TRUE(game->Visible("Main/GamePlay/Battle"));

    std::set<std::string> russian, english;
    for (const DataCenter::Comment& comment : DataCenter::Instance()->_commentData) {
        english.insert(comment[0]);
        russian.insert(comment[3]);
    }
    std::vector<std::string> shown;
    std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
        if (auto* text = dynamic_cast<engine::Text*>(node);
            text && node->Name() == "TxtComment" && node->IsActiveInHierarchy() && !text->GetText().empty())
            shown.push_back(text->GetText());
        for (size_t i = 0; i < node->ChildCount(); ++i)
            walk(node->Child(i));
    };
    walk(game->Find("Main/GamePlay/Battle"));
    ASSERT_GE(shown.size(), 2u);
    for (const std::string& text : shown) {
        EXPECT_TRUE(russian.count(text)) << text;
        EXPECT_FALSE(english.count(text)) << text;
    }
}

// A label shrinks inside its own box, so a box that runs under its button's
// icon or past the side of the screen lets a long language write over the
// icon or off the screen.
TEST_F(LanguageScenario, LabelBoxesKeepClearOfTheirButtonsIconAndInsideTheScreen) {
    auto game = StartWithAds(0);
    UIManager::Instance()->ShowPopupFreeDiamondReceived(300);
    std::ostringstream crowded;
    size_t checked = 0;
    std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
        if (dynamic_cast<engine::Button*>(node)) {
            for (size_t i = 0; i < node->ChildCount(); ++i) {
                auto* label = dynamic_cast<Language*>(node->Child(i));
                if (!label)
                    continue;
                const engine::Rect box = label->WorldRect();
                for (size_t j = 0; j < node->ChildCount(); ++j) {
                    auto* icon = dynamic_cast<engine::Image*>(node->Child(j));
                    if (!icon)
                        continue;
                    ++checked;
                    const engine::Rect art = icon->WorldRect();
                    const engine::Rect both = engine::Rect::Intersect(box, art);
                    // An image under the whole label is its backdrop, not an icon beside it.
                    const bool backdrop = art.x <= box.x && art.y <= box.y &&
                                          art.x + art.w >= box.x + box.w && art.y + art.h >= box.y + box.h;
                    if (both.w > 0 && both.h > 0 && !backdrop)
                        crowded << label->Path() << " runs under " << icon->Name() << "\n";
                }
            }
        }
        for (size_t i = 0; i < node->ChildCount(); ++i)
            walk(node->Child(i));
    };
    walk(game->Find("Main"));
    EXPECT_GT(checked, 20u);
    EXPECT_EQ(crowded.str(), "");

    // The canvas is centred on the origin; only the sides matter (lists scroll up and down).
    const float half = game->Find("Main")->WorldRect().w / 2;
    ASSERT_GT(half, 0.0f);
    std::ostringstream offScreen;
    std::function<void(engine::Node*)> sides = [&](engine::Node* node) {
        if (auto* text = dynamic_cast<engine::Text*>(node)) {
            const engine::Rect box = text->WorldRect();
            if (box.x < -half - 1 || box.x + box.w > half + 1)
                offScreen << text->Path() << " spans " << box.x << ".." << box.x + box.w << "\n";
        }
        for (size_t i = 0; i < node->ChildCount(); ++i)
            sides(node->Child(i));
    };
    sides(game->Find("Main"));
    EXPECT_EQ(offScreen.str(), "");
}

// Two buttons side by side that overlap take each other's presses at the seam
// and draw one rim over the other.
TEST_F(LanguageScenario, ButtonsSideBySideDoNotOverlap) {
    auto game = StartWithAds(0);
    // The home doll's touch area lies under the home buttons on purpose, and the
    // play screen shows its Photo or its battle button by mode, never both.
    const std::set<std::string> sharedSpots = {"DollTouch", "BtnPK"};
    std::ostringstream overlapping;
    size_t pairs = 0;
    std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
        std::vector<engine::Node*> buttons;
        for (size_t i = 0; i < node->ChildCount(); ++i)
            if (dynamic_cast<engine::Button*>(node->Child(i)) && node->Child(i)->ActiveSelf() &&
                !sharedSpots.contains(node->Child(i)->Name()))
                buttons.push_back(node->Child(i));
        for (size_t a = 0; a < buttons.size(); ++a)
            for (size_t b = a + 1; b < buttons.size(); ++b) {
                ++pairs;
                const engine::Rect both =
                    engine::Rect::Intersect(buttons[a]->WorldRect(), buttons[b]->WorldRect());
                if (both.w > 0 && both.h > 0)
                    overlapping << buttons[a]->Path() << " overlaps " << buttons[b]->Name() << "\n";
            }
        for (size_t i = 0; i < node->ChildCount(); ++i)
            walk(node->Child(i));
    };
    walk(game->Find("Main"));
    EXPECT_GT(pairs, 20u);
    EXPECT_EQ(overlapping.str(), "");
}

// Every text in every language, in the box each is shown in, at the pixel
// scales of small and large phones: nothing wider or taller than its box, no
// word cut in two. Layout labels carry their own id; texts code shows name
// their boxes in the table.
TEST_F(LanguageScenario, EveryTextFitsItsBoxInEveryLanguage) {
    auto game = Start();
    game->Step(0.5);  // the loading cover's texts go with it
    // The one popup made on first use rather than at the start.
    ASSERT_TRUE(UIManager::Instance());
    UIManager::Instance()->ShowPopupFreeDiamondReceived(300);
    Localization* l10n = Localization::Instance();
    ASSERT_TRUE(l10n);
    const auto& entries = l10n->langArr().languageData;
    ASSERT_GT(entries.size(), 65u);

    struct Box {
        engine::Text* text;
        int id;  // the entry's position in the table
        std::string arg;
    };
    // Labels name entries by text id, which need not be their position.
    std::map<int, int> positionOf;
    for (size_t i = 0; i < entries.size(); ++i)
        positionOf[entries[i].textId] = static_cast<int>(i);
    std::vector<Box> boxes;
    std::set<int> covered;
    std::set<const engine::Text*> codeSet;  // labels whose words code takes from the table
    for (size_t id = 0; id < entries.size(); ++id) {
        for (const std::string& path : entries[id].box) {
            auto* text = game->FindAs<engine::Text>(path);
            EXPECT_TRUE(text) << entries[id].key << ": no text at " << path;
            if (text) {
                codeSet.insert(text);
                boxes.push_back({text, static_cast<int>(id), "00:00:00"});
            }
        }
    }
    std::ostringstream plainEnglish;
    std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
        if (auto* label = dynamic_cast<Language*>(node)) {
            const int id = label->TextId();
            const auto at = positionOf.find(id);
            EXPECT_TRUE(at != positionOf.end()) << node->Path() << " names '" << label->TextKey() << "' ("
                                                << id << "), which the table lacks";
            if (at != positionOf.end())
                boxes.push_back({label, at->second, ""});
        } else if (auto* text = dynamic_cast<engine::Text*>(node)) {
            // A plain label with words in it would stay English in every language.
            const std::string path = text->Path();
            const std::string inMain = path.substr(std::min(path.find("Main/"), path.size()));
            if (HasWords(text->GetText()) && !codeSet.count(text) && !NotInterfaceText(inMain))
                plainEnglish << path << " '" << text->GetText() << "'\n";
        }
        for (size_t i = 0; i < node->ChildCount(); ++i)
            walk(node->Child(i));
    };
    walk(game->Find("Main"));
    EXPECT_EQ(plainEnglish.str(), "") << "plain labels with words: make them Language labels, or name the "
                                         "table's entries that code puts there in their \"box\" lists";
    ASSERT_GT(boxes.size(), 50u);
    std::ostringstream overflows;
    for (const Box& box : boxes) {
        covered.insert(box.id);
        const std::string before = box.text->GetText();
        std::string arg = box.arg;
        if (auto* label = dynamic_cast<Language*>(box.text); label && arg.empty())
            arg = "100";
        for (int lang = 0; lang < Localization::LANGUAGE_COUNT; ++lang) {
            const std::string& entry =
                entries[static_cast<size_t>(box.id)].stringData[static_cast<size_t>(lang)];
            // A text made of others is tried with each of them, in the same language.
            std::vector<std::string> args{arg};
            if (auto part = kComposed.find(entries[static_cast<size_t>(box.id)].key);
                part != kComposed.end()) {
                args.clear();
                for (const auto& other : entries) {
                    if (other.key.rfind(part->second, 0) == 0)
                        args.push_back(other.stringData[static_cast<size_t>(lang)]);
                }
                EXPECT_FALSE(args.empty()) << part->first << " is made of no entries";
            }
            for (const std::string& value : args) {
                std::string s = entry;
                if (size_t at = s.find("{0}"); at != std::string::npos)
                    s.replace(at, 3, value);
                box.text->SetText(s);
                for (float ppu : {0.5f, 0.75f, 1.0f}) {
                    const engine::Text::Fit fit = box.text->Measure(ppu);
                    if (fit.Overflows()) {
                        overflows << box.text->Path() << " [" << lang << "] '" << s << "' at " << ppu << ": "
                                  << fit.widthPx << "x" << fit.heightPx << " in " << fit.boxWidthPx << "x"
                                  << fit.boxHeightPx << (fit.cutWord ? ", a word cut" : "") << "\n";
                    }
                }
            }
        }
        box.text->SetText(before);
    }
    // The crowd's comments are content, not the table's, but shown in a box all the same.
    auto* commentBox = game->FindAs<engine::Text>("Main/GamePlay/Battle/Comments/ItemComment/TxtComment");
    ASSERT_TRUE(commentBox);
    ASSERT_FALSE(DataCenter::Instance()->_commentData.empty());
    for (const DataCenter::Comment& comment : DataCenter::Instance()->_commentData) {
        for (size_t lang = 0; lang < comment.size(); ++lang) {
            commentBox->SetText(comment[lang]);
            for (float ppu : {0.5f, 0.75f, 1.0f}) {
                const engine::Text::Fit fit = commentBox->Measure(ppu);
                if (fit.Overflows())
                    overflows << commentBox->Path() << " [" << lang << "] '" << comment[lang] << "' at "
                              << ppu << ": " << fit.widthPx << "x" << fit.heightPx << " in " << fit.boxWidthPx
                              << "x" << fit.boxHeightPx << (fit.cutWord ? ", a word cut" : "") << "\n";
            }
        }
    }
    commentBox->SetText("");
    EXPECT_EQ(overflows.str(), "");
    for (size_t id = 0; id < entries.size(); ++id)
        EXPECT_TRUE(covered.count(static_cast<int>(id))) << entries[id].key << " is shown in no box";
}

}  // namespace
