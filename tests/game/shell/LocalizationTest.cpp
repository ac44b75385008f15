/*
 * Checks text lookup, language changes and the labels that follow them against a small invented
 * table, then checks the packaged table itself. An entry is picked by id or key, and the current
 * language picks the column within it. ChangeLanguage stores the choice and tells the labels
 * through the LanguageEvent hub, while a hidden label catches up when it is next shown. A run
 * language overrides the stored one without being saved, until the player chooses again or it is
 * set to -1. The table, the stored language and the hub are shared state, so the fixture prepares
 * them before a label is made.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "../GameTestSupport.h"
#include "engine/resources/Prefab.h"
#include "engine/scene/Scene.h"
#include "game/Boot.h"
#include "game/data/UserData.h"
#include "game/doll/GamePlay.h"
#include "game/doll/ItemBtn.h"
#include "game/gallery/CaptureController.h"
#include "game/gallery/PopupLookCode.h"
#include "game/progression/PopupDailyReward.h"
#include "game/shell/GameManager.h"
#include "game/shell/Language.h"
#include "game/shell/LanguageEvent.h"
#include "game/shell/LoadingUI.h"
#include "game/shell/Localization.h"

namespace {

// Three ids in five languages, the column's number in every string so a wrong column shows.
Localization::LanguageList SmallTable() {
    Localization::LanguageList table;
    const char* keys[] = {"hello", "bye", "day"};
    // Ids equal positions in this table, so it cannot show a mix-up between the two; the test with
    // a gap in the ids does that.
    for (int id = 0; id < 3; ++id) {
        Localization::MultipleLang entry;
        entry.textId = id;
        entry.key = keys[id];
        // Entry 0 in column 3 reads "hello 3". Entry 2 puts the placeholder before the column
        // number, so column 1 holds "day {0} 1" and an argument of 7 gives "day 7 1".
        for (int lang = 0; lang < Localization::LANGUAGE_COUNT; ++lang)
            entry.stringData.push_back(std::string(keys[id]) + (id == 2 ? " {0} " : " ") +
                                       std::to_string(lang));
        table.languageData.push_back(std::move(entry));
    }
    return table;
}

// The scene is made with the fixture object, before SetUp, and stays empty until a test adds
// labels. The Language pointers that AddLabel hands out belong to that scene.
class LocalizationTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Needed by the layout test, which builds a label from its type name.
        RegisterGameTypes();
        // The result is not used; the call makes sure the hub is there before the first label
        // listens to it.
        LanguageEvent::Instance();
        Localization::Instance()->LoadTable(SmallTable());
    }
    void TearDown() override {
        // Labels leave the hub when they are destroyed, so they have to go before the base fixture
        // tears down.
        _scene.reset();
        GameTest::TearDown();
    }

    // A label in the scene (active) or under an inactive parent.
    Language* AddLabel(const std::string& key, bool active = true) {
        engine::Node* parent = _scene->Root();
        if (!active) {
            parent = parent->Add<engine::Node>("Hidden");
            // The parent is switched off before the label is added. In the other order the label
            // would be shown for a moment and its first load would already be spent.
            parent->SetActive(false);
        }
        auto* label = parent->Add<Language>();
        label->SetTextKey(key);
        return label;
    }

    Localization& L10n() { return *Localization::Instance(); }

    std::unique_ptr<engine::Scene> _scene = std::make_unique<engine::Scene>();
};

TEST_F(LocalizationTest, TextsFollowTheStoredLanguageAndIdsBeyondTheTableAreEmpty) {
    struct Case {
        int stored;
        int id;
        std::string expected;
    };
    // Valid ids run from 0 to 2. Id 3 is the first one beyond, 1000 is far beyond and -1 lies
    // below, and each of them yields an empty string.
    const Case cases[] = {
        {0, 0, "hello 0"}, {3, 0, "hello 3"}, {4, 1, "bye 4"}, {2, 3, ""}, {2, 1000, ""}, {1, -1, ""},
    };
    for (const Case& c : cases) {
        // Writes the store directly without telling anyone, so the lookup below has to read the
        // current language at the time of the call.
        UserData::SetLanguageId(c.stored);
        EXPECT_EQ(L10n().GetStr(c.id), c.expected) << "stored " << c.stored << " id " << c.id;
    }
    UserData::SetLanguageId(1);
    EXPECT_EQ(L10n().GetStr("bye"), "bye 1");
    EXPECT_EQ(L10n().Format("day", "7"), "day 7 1");
    EXPECT_EQ(L10n().GetStr("no_such_key"), "");
    // Asked a second time on purpose: the log must then hold one line for this key, not two.
    EXPECT_EQ(L10n().GetStr("no_such_key"), "");
    EXPECT_EQ(Logged("no_such_key"), 1) << "an unknown key is logged once";
}

TEST_F(LocalizationTest, ALabelWhoseIdIsBeyondTheTableShowsNothing) {
    Language* label = AddLabel("hello");
    // Leftover text shows that an id without an entry clears the label instead of leaving it
    // alone.
    label->SetText("left over");
    label->SetTextId(3);
    EXPECT_EQ(label->GetText(), "");
    // The label was first given the key "hello", so a refresh that fell back to it would show
    // "hello 2" here.
    L10n().ChangeLanguage(2);
    EXPECT_EQ(label->GetText(), "");
}

TEST_F(LocalizationTest, LabelsShowTheNewLanguageWhetherTheyWereActiveAtTheChangeOrNot) {
    Language* shown = AddLabel("hello");
    Language* hidden = AddLabel("bye", false);
    // A label in an active scene has its text as soon as the key is set, while the hidden one
    // waits for its first showing.
    EXPECT_EQ(shown->GetText(), "hello 0");
    EXPECT_TRUE(hidden->IsFirstLoad()) << "never shown yet";

    L10n().ChangeLanguage(3);
    EXPECT_EQ(shown->GetText(), "hello 3");
    // The label was inactive during the change, so its text has to come from the language in force
    // when it is shown.
    hidden->Parent()->SetActive(true);
    EXPECT_FALSE(hidden->IsFirstLoad());
    EXPECT_EQ(hidden->GetText(), "bye 3");

    // Shown once, hidden during a change, shown again.
    hidden->Parent()->SetActive(false);
    L10n().ChangeLanguage(4);
    hidden->Parent()->SetActive(true);
    EXPECT_EQ(hidden->GetText(), "bye 4");
    EXPECT_EQ(UserData::LanguageId(), 4);
}

TEST_F(LocalizationTest, ChoosingTheStoredLanguageAgainStillRefreshesEveryLabel) {
    UserData::SetLanguageId(2);
    Language* a = AddLabel("hello");
    Language* b = AddLabel("bye");
    // Text set by hand makes a skipped refresh visible. ChangeLanguage must not return early
    // because the id equals the stored one.
    a->SetText("stale");
    b->SetText("stale");
    L10n().ChangeLanguage(2);
    EXPECT_EQ(a->GetText(), "hello 2");
    EXPECT_EQ(b->GetText(), "bye 2");
    EXPECT_EQ(UserData::LanguageId(), 2);
}

TEST_F(LocalizationTest, AStoredIdOutsideTheFiveColumnsReadsAsEnglishAndIsLogged) {
    // One past the last column, a negative id and one far out of range.
    for (int stored : {5, -1, 99}) {
        UserData::SetLanguageId(stored);
        EXPECT_EQ(Localization::CurrentLanguage(), 0) << stored;
        EXPECT_EQ(L10n().GetStr(0), "hello 0") << stored;
        // The bad value was read twice above, by CurrentLanguage and by GetStr, and must still be
        // reported once.
        EXPECT_EQ(Logged("stored language id " + std::to_string(stored)), 1) << "once per value";
    }
    // The start re-stores the language: the bad id is mended in the store.
    UserData::SetLanguageId(7);
    L10n().Start();
    EXPECT_EQ(UserData::LanguageId(), 0);
    // A bad id asked for by code is refused the same way.
    L10n().ChangeLanguage(12);
    EXPECT_EQ(UserData::LanguageId(), 0);
    EXPECT_EQ(Logged("language id 12"), 1);
}

TEST_F(LocalizationTest, ARunLanguageLeavesThePlayersChoiceUntilThePlayerChoosesAgain) {
    UserData::SetLanguageId(1);
    Language* label = AddLabel("hello");
    // Takes effect on the label only once Start runs, and ranks above the stored language 1.
    Localization::SetRunLanguage(3);
    L10n().Start();
    EXPECT_EQ(label->GetText(), "hello 3");
    EXPECT_EQ(UserData::LanguageId(), 1) << "the run's language is not stored";

    // The player's choice has to end the override as well as be stored; otherwise the current
    // language would stay at 3.
    L10n().ChangeLanguage(2);
    EXPECT_EQ(label->GetText(), "hello 2");
    EXPECT_EQ(Localization::CurrentLanguage(), 2);
    EXPECT_EQ(UserData::LanguageId(), 2);
}

TEST_F(LocalizationTest, ADestroyedLabelLeavesTheHub) {
    Language* kept = AddLabel("hello");
    Language* gone = AddLabel("bye");
    EXPECT_EQ(LanguageEvent::Instance()->ListenerCount(Localization::CHANGE_LANG), 2u);
    gone->Destroy();
    // Destroy only marks the node. The label is deleted, and so leaves the hub, when the scene
    // flushes.
    _scene->FlushDestroyed();
    EXPECT_EQ(LanguageEvent::Instance()->ListenerCount(Localization::CHANGE_LANG), 1u);
    L10n().ChangeLanguage(1);  // would call into the deleted label
    EXPECT_EQ(kept->GetText(), "hello 1");
}

TEST_F(LocalizationTest, LayoutsNameTextsByKeyOrIdAndShrinkToTheirBoxUnlessTheySayOtherwise) {
    // Wraps the properties in a one-node layout and sends it through the real prefab loader. A
    // refused property gives a null node and a message in error.
    auto build = [](const nlohmann::json& props, std::string* error) {
        nlohmann::json j = {{"type", "Language"}, {"name", "L"}, {"props", props}};
        return engine::Prefab::InstantiateJson(std::make_shared<const nlohmann::json>(j), "test", error);
    };
    std::string error;
    auto byKey = build({{"textId", "day"}, {"textArg", "3"}, {"fontSize", 50}}, &error);
    ASSERT_TRUE(byKey) << error;
    auto* label = dynamic_cast<Language*>(byKey.get());
    ASSERT_TRUE(label);
    // The raw pointer was taken before the move and stays good, since only ownership passes to the
    // scene. The text is read after the label has joined it.
    _scene->Root()->AddChild(std::move(byKey));
    EXPECT_EQ(label->GetText(), "day 3 0");
    // The layout does not mention bestFit, so shrinking is on by default, with the given font size
    // as its upper bound.
    EXPECT_TRUE(label->BestFit());
    EXPECT_EQ(label->MaxSize(), 50);
    EXPECT_EQ(label->MinSize(), 30);

    // A number in textId is taken as an id where a string was taken as a key, so 1 finds "bye".
    auto byId = build({{"textId", 1}, {"bestFit", false}}, &error);
    ASSERT_TRUE(byId) << error;
    auto* plain = dynamic_cast<Language*>(byId.get());
    _scene->Root()->AddChild(std::move(byId));
    EXPECT_EQ(plain->GetText(), "bye 0");
    EXPECT_FALSE(plain->BestFit());

    // A plain conversion to int would turn both true and 1.5 into 1 and show the wrong text, so
    // the type has to be checked. The message must name the property.
    for (const nlohmann::json& bad : {nlohmann::json(-1), nlohmann::json(true), nlohmann::json(1.5)}) {
        error.clear();
        EXPECT_FALSE(build({{"textId", bad}}, &error)) << bad;
        EXPECT_NE(error.find("textId"), std::string::npos) << error;
    }
}

// Parse is static and only returns a table, so no fixture is needed and nothing is loaded. The
// second entry shows what may be absent: it has no key, which reads as empty, and one string
// instead of five.
TEST(LocalizationTable, ParsesTheDocumentedShapeAndRefusesOthers) {
    std::string error;
    auto table = Localization::Parse(nlohmann::json::parse(R"({"languageData": [
        {"textId": 0, "key": "a", "stringData": ["A", "Á", "甲", "А", "अ"]},
        {"textId": 1, "stringData": ["B"], "box": ["Main/X"]}]})"),
                                     &error);
    ASSERT_TRUE(table) << error;
    ASSERT_EQ(table->languageData.size(), 2u);
    EXPECT_EQ(table->languageData[0].stringData[2], "甲");
    EXPECT_EQ(table->languageData[1].key, "");
    EXPECT_EQ(table->languageData[1].box, std::vector<std::string>{"Main/X"});

    // In order: a root that is no object, a missing list, a list of the wrong type, an entry that
    // is no object, an entry without strings, a string list holding a number, a repeated id and a
    // negative id.
    for (const char* bad :
         {R"([])", R"({})", R"({"languageData": {}})", R"({"languageData": [3]})",
          R"({"languageData": [{"textId": 0}]})", R"({"languageData": [{"stringData": ["a", 2]}]})",
          R"({"languageData": [{"textId": 4, "stringData": ["a"]}, {"textId": 4, "stringData": ["b"]}]})",
          R"({"languageData": [{"textId": -4, "stringData": ["a"]}]})"}) {
        // Cleared on each round so that a message left by the previous document cannot satisfy the
        // check.
        error.clear();
        EXPECT_FALSE(Localization::Parse(nlohmann::json::parse(bad), &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

// Ranges of ids are kept for texts still to come and lines are appended as they are written: a text is
// found by its id and its key wherever it sits, and an id in a gap has no text.
TEST_F(LocalizationTest, TextsAreFoundByIdAcrossAGapInTheIds) {
    std::string error;
    // The entries sit in the order 0, 350, 1. Position 1 therefore holds id 350 and position 2
    // holds id 1, so a lookup by position would give wrong text for both.
    auto table = Localization::Parse(nlohmann::json::parse(R"({"languageData": [
        {"textId": 0, "key": "first", "stringData": ["A0", "A1", "A2", "A3", "A4"]},
        {"textId": 350, "key": "later", "stringData": ["C0", "C1", "C2", "C3", "C4"]},
        {"textId": 1, "key": "second", "stringData": ["B0", "B1", "B2", "B3", "B4"]}]})"),
                                     &error);
    ASSERT_TRUE(table) << error;
    Localization::Instance()->LoadTable(std::move(*table));
    Localization::SetRunLanguage(3);
    EXPECT_EQ(L10n().GetStr(350), "C3");
    EXPECT_EQ(L10n().IdOf("later"), 350);
    EXPECT_EQ(L10n().GetStr("later"), "C3");
    EXPECT_EQ(L10n().GetStr(2), "") << "position 2 is not id 2";
    EXPECT_EQ(L10n().GetStr(1), "B3");
    // The run language is static and would outlast this test; -1 gives the stored choice its place
    // back.
    Localization::SetRunLanguage(-1);
}

// The packaged table: complete in every language, one word for the
// currency and one for the mode in each, and holding every key code names.
class PackagedTable : public gametest::GameTest {};

TEST_F(PackagedTable, EveryEntryHasAllFiveLanguagesAndTheTermsStayOne) {
    // No table is loaded here, unlike in the fixture above, so this is the one the game itself
    // brings.
    const auto& entries = Localization::Instance()->langArr().languageData;
    ASSERT_GT(entries.size(), static_cast<size_t>(ItemBtn::DAILY_ITEM_NOTICE))
        << "the baked table is missing";
    EXPECT_EQ(Localization::Instance()->IdOf("toast_daily_item"), ItemBtn::DAILY_ITEM_NOTICE)
        << "text id 65 is the item button's toast";

    // The column and the piece of text it must contain. English has no row because it decides
    // which entries are checked.
    struct Terms {
        int lang;
        const char* diamond;
        const char* cosplay;
    };
    // Stems leave the capital and the ending free ("Kim cương", "алмазов", "हीरे").
    const Terms terms[] = {
        {1, "im cương", "osplay"}, {2, "钻石", "osplay"}, {3, "лмаз", "осплей"}, {4, "हीर", "कॉस्प्ले"}};
    std::set<std::string> keys;
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        SCOPED_TRACE(e.key);
        EXPECT_FALSE(e.key.empty());
        EXPECT_TRUE(keys.insert(e.key).second) << "a key is used once";
        // Fatal on a mismatch, because the checks below index the columns directly.
        ASSERT_EQ(e.stringData.size(), static_cast<size_t>(Localization::LANGUAGE_COUNT));
        // English sets the rule for the other columns. A translation without the placeholder would
        // lose its argument, and one with an additional placeholder would have nothing to fill it.
        const bool hasArg = e.stringData[0].find("{0}") != std::string::npos;
        for (const std::string& s : e.stringData) {
            EXPECT_FALSE(s.empty());
            EXPECT_EQ(s.find("{0}") != std::string::npos, hasArg) << s;
        }
        std::string english = e.stringData[0];
        // Lower-casing lets "Diamond" and "diamond" both match. The step through unsigned char is
        // required, since tolower is undefined for negative values.
        for (char& c : english)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const Terms& t : terms) {
            const std::string& s = e.stringData[static_cast<size_t>(t.lang)];
            if (english.find("diamond") != std::string::npos) {
                EXPECT_NE(s.find(t.diamond), std::string::npos) << s;
            }
            if (english.find("cosplay") != std::string::npos) {
                EXPECT_NE(s.find(t.cosplay), std::string::npos) << s;
            }
        }
        // Vietnamese is written precomposed: loose combining marks would stack on the wrong letter.
        const std::string& vi = e.stringData[1];
        // In UTF-8 the combining marks U+0300 to U+036F run from CC 80 to CD AF, hence the test
        // for CC, or CD followed by less than B0. Writing the bound as at + 1 keeps an empty
        // string from wrapping around.
        for (size_t at = 0; at + 1 < vi.size(); ++at) {
            const auto b0 = static_cast<unsigned char>(vi[at]), b1 = static_cast<unsigned char>(vi[at + 1]);
            EXPECT_FALSE(b0 == 0xCC || (b0 == 0xCD && b1 < 0xB0)) << "combining mark in '" << vi << "'";
        }
    }
    // These constants are used from code, so a key renamed in the table alone would compile and
    // then show nothing. IdOf is expected to give an id of 0 or more for a known key.
    for (const char* key :
         {GamePlay::NOT_ENOUGH_DIAMOND, GameManager::CANNOT_SAVE_TOAST, GameManager::NO_ADS_TOAST,
          CaptureController::TOAST_SAVED, CaptureController::TOAST_FAILED, CaptureController::SAVING_TEXT,
          LoadingUI::LOADING_TEXT, PopupLookCode::HINT, PopupLookCode::ADDED, PopupLookCode::ADDED_LOCKED,
          PopupLookCode::COPIED, PopupLookCode::COPY_FAILED, LookImport::ENTRY_NAME_KEY}) {
        EXPECT_GE(Localization::Instance()->IdOf(key), 0) << key << " is named by code";
    }
    // The reasons are listed by hand, so a new Refusal value has to be added here to have its
    // message checked.
    for (auto refusal :
         {LookCode::Refusal::Empty, LookCode::Refusal::BadCharacter, LookCode::Refusal::Truncated,
          LookCode::Refusal::TooLong, LookCode::Refusal::Damaged, LookCode::Refusal::OtherVersion}) {
        EXPECT_GE(Localization::Instance()->IdOf(LookCode::MessageKey(refusal)), 0)
            << LookCode::MessageKey(refusal) << " explains a refused look code";
    }
}

}  // namespace
