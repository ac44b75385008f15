// The five languages in the real game: the picker in the settings popup, the
// choice kept across runs, a run started in another language, and every text
// of the table laid out in every language in the box the game shows it in.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ui/Text.h"
#include "game/data/UserData.h"
#include "game/shell/Language.h"
#include "game/shell/Localization.h"
#include "game/shell/UIManager.h"
#include "scenarios/ScenarioFixture.h"

namespace {

constexpr const char* kPicker = "Main/Popups/PopupSetting/Languages/Lang";

class LanguageScenario : public ::testing::Test, protected scenario::GameScenario {
protected:
    void SetUp() override { CreateDataFolder("doll-lang-"); }
    void TearDown() override { RemoveDataFolder(); }

    static void OpenSettings(engine::GameDriver& game) {
        ASSERT_TRUE(game.Tap("Main/Home/BtnSetting")) << game.Error();
        game.Step(0.6);
        ASSERT_TRUE(game.Visible("Main/Popups/PopupSetting/Languages")) << game.Error();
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
        int id;
        std::string arg;
    };
    std::vector<Box> boxes;
    std::set<int> covered;
    std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
        if (auto* label = dynamic_cast<Language*>(node)) {
            const int id = label->TextId();
            EXPECT_GE(id, 0) << node->Path() << " names '" << label->TextKey() << "', which the table lacks";
            if (id >= 0)
                boxes.push_back({label, id, ""});
        }
        for (size_t i = 0; i < node->ChildCount(); ++i)
            walk(node->Child(i));
    };
    walk(game->Find("Main"));
    ASSERT_GT(boxes.size(), 50u);
    for (size_t id = 0; id < entries.size(); ++id) {
        for (const std::string& path : entries[id].box) {
            auto* text = game->FindAs<engine::Text>(path);
            EXPECT_TRUE(text) << entries[id].key << ": no text at " << path;
            if (text)
                boxes.push_back({text, static_cast<int>(id), "00:00:00"});
        }
    }
    std::ostringstream overflows;
    for (const Box& box : boxes) {
        covered.insert(box.id);
        const std::string before = box.text->GetText();
        std::string arg = box.arg;
        if (auto* label = dynamic_cast<Language*>(box.text); label && arg.empty())
            arg = "100";
        for (int lang = 0; lang < Localization::LANGUAGE_COUNT; ++lang) {
            std::string s = entries[static_cast<size_t>(box.id)].stringData[static_cast<size_t>(lang)];
            if (size_t at = s.find("{0}"); at != std::string::npos)
                s.replace(at, 3, arg);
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
        box.text->SetText(before);
    }
    EXPECT_EQ(overflows.str(), "");
    for (size_t id = 0; id < entries.size(); ++id)
        EXPECT_TRUE(covered.count(static_cast<int>(id))) << entries[id].key << " is shown in no box";
}

}  // namespace
