/*
 * Exercises a text field through simulated taps, text and keys, and compares its text, caret,
 * focus and events with what is expected. Typed text goes to whichever node holds the input's
 * focus, so a test taps the field before typing. The field's callbacks append to one shared log,
 * which records both the order of events and the text each one carried. Tests that care about
 * later events clear that log first. Caret positions are checked both as code point indexes and as
 * UTF-8 byte offsets, since the two part ways after the first non-ASCII character.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/resources/Prefab.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "engine/ui/widgets/UiFixture.h"

namespace engine {
namespace {

using testing_ui::UiFixture;

// Outlives the scene: tearing the scene down ends the edit of a focused field,
// and that onEndEdit lands here.
struct EventLog {
    std::vector<std::string> events;
};

// The order of the bases matters. Bases are destroyed in reverse, so UiFixture goes first and the
// log is still alive for a late onEndEdit. A log held as a member of this class would already be
// gone by then.
class InputFieldTest : protected EventLog, public UiFixture {
protected:
    InputFieldTest() {
        field = Make<InputField>(scene.Root(), {0, 0}, {500, 100}, "Name");
        field->onSelect.push_back([this](const std::string& t) { events.push_back("select:" + t); });
        field->onValueChanged.push_back([this](const std::string& t) { events.push_back("value:" + t); });
        field->onEndEdit.push_back([this](const std::string& t) { events.push_back("end:" + t); });
        // Somewhere else to press.
        Make<Image>(scene.Root(), {0, -500}, {500, 100}, "Elsewhere");
    }
    // A failed ASSERT here leaves just this helper; the calling test carries on. The tap at {0, 0}
    // hits the centre of the field.
    void Focus() {
        Tap({0, 0});
        ASSERT_TRUE(field->IsFocused());
    }
    InputField* field;
};

TEST_F(InputFieldTest, ClickFocusesAndTypingEdits) {
    input.TextInput("ignored");  // nothing has focus yet
    Focus();
    EXPECT_EQ(input.FocusedNode(), field);
    input.TextInput("Ann");
    input.TextInput("a");
    EXPECT_EQ(field->GetText(), "Anna");
    // The ignored text left no event. Each value event carries the whole text, so the second one
    // is "Anna" and not "a".
    EXPECT_EQ(events, (std::vector<std::string>{"select:", "value:Ann", "value:Anna"}));
}

TEST_F(InputFieldTest, CharacterLimitCountsCodePoints) {
    struct Case {
        int limit;
        std::vector<std::string> typed;
        const char* expected;
    } cases[] = {
        {5, {"héllo wörld"}, "héllo"},
        {2, {"日本語"}, "日本"},
        {3, {"a", "😀", "é", "z"}, "a😀é"},
        {4, {"ab", "\n\t", "cd", "e"}, "abcd"},  // refused characters take no room
        {0, {"no limit at all"}, "no limit at all"},
    };
    // A limit cuts a long input instead of refusing it: with 5, "héllo wörld" keeps five code
    // points, which are six bytes. A limit of 0 means none.
    for (const Case& c : cases) {
        field->SetTextWithoutNotify("");
        field->SetCharacterLimit(c.limit);
        Focus();
        for (const std::string& t : c.typed)
            input.TextInput(t);
        EXPECT_EQ(field->GetText(), c.expected) << "limit " << c.limit;
        // Drops focus so that the next case starts from an unfocused field and Focus() proves
        // something again.
        input.ClearFocus();
    }
}

TEST_F(InputFieldTest, ControlCharactersAndMalformedBytesNeverEnter) {
    struct Case {
        const char* typed;
        const char* expected;
    } cases[] = {
        {"a\nb", "ab"},
        {"\ttab", "tab"},
        {"x\ry\x1f", "xy"},
        {"del\x7f", "del"},
        {"c1\xc2\x80\xc2\x85\xc2\x9f", "c1"},  // U+0080, U+0085 (next line), U+009F
        {"nbsp\xc2\xa0", "nbsp\xc2\xa0"},      // U+00A0 is text
        {" space ", " space "},
        {"bad\xff", "bad"},              // never valid
        {"over\xc0\xaf", "over"},        // overlong '/'
        {"sur\xed\xa0\x80", "sur"},      // a UTF-16 surrogate
        {"cut\xe6\x97", "cut"},          // a sequence cut short
        {"big\xf4\x90\x80\x80", "big"},  // beyond U+10FFFF
        {"ok\xf0\x9f\x98\x80", "ok\xf0\x9f\x98\x80"},
    };
    Focus();
    // Only the offending bytes are dropped and the text around them stays, so each input keeps its
    // readable part. Focus is taken once and lasts through all the cases, and the text is emptied
    // for each.
    for (const Case& c : cases) {
        field->SetTextWithoutNotify("");
        input.TextInput(c.typed);
        EXPECT_EQ(field->GetText(), c.expected) << c.typed;
    }
    // Text set from code is cleaned the same way.
    field->SetText("line\none\xc2\x85");
    EXPECT_EQ(field->GetText(), "lineone");
}

TEST_F(InputFieldTest, BackspaceAndDeleteRemoveWholeCodePoints) {
    Focus();
    input.TextInput("aé日😀");  // 1, 2, 3 and 4 bytes
    // Four code points take 1 + 2 + 3 + 4 = 10 bytes, so an index counted in bytes would be 10
    // here. The backspaces then remove 4, 3, 2 and 1 bytes in turn.
    ASSERT_EQ(field->CaretIndex(), 4);
    std::vector<std::string> after;
    for (int i = 0; i < 4; ++i) {
        input.KeyPressed(Key::Backspace);
        after.push_back(field->GetText());
    }
    EXPECT_EQ(after, (std::vector<std::string>{"aé日", "aé", "a", ""}));
    input.KeyPressed(Key::Backspace);  // nothing left
    EXPECT_EQ(field->GetText(), "");

    input.TextInput("😀é日");
    input.KeyPressed(Key::Home);
    // Delete removes the code point after the caret and leaves the caret where it is. From the
    // start it takes the emoji; after Right has crossed the two bytes of é, it takes 日.
    input.KeyPressed(Key::Delete);
    EXPECT_EQ(field->GetText(), "é日");
    input.KeyPressed(Key::Right);
    EXPECT_EQ(field->CaretByte(), 2u);
    input.KeyPressed(Key::Delete);
    EXPECT_EQ(field->GetText(), "é");
    input.KeyPressed(Key::Delete);  // at the end
    EXPECT_EQ(field->GetText(), "é");
}

TEST_F(InputFieldTest, CaretMovesByCodePointAndInsertsThere) {
    Focus();
    input.TextInput("ñandú");
    input.KeyPressed(Key::Left);
    EXPECT_EQ(field->CaretIndex(), 4);
    // ñ takes 2 bytes and a, n and d one each, so index 4 lies at byte 5 of 7.
    EXPECT_EQ(field->CaretByte(), 5u) << "before the two-byte ú, not inside it";
    input.TextInput("-");
    EXPECT_EQ(field->GetText(), "ñand-ú");
    input.KeyPressed(Key::Home);
    input.KeyPressed(Key::Left);  // stays at the start
    EXPECT_EQ(field->CaretByte(), 0u);
    input.KeyPressed(Key::Right);
    EXPECT_EQ(field->CaretByte(), 2u);
    input.KeyPressed(Key::End);
    input.KeyPressed(Key::Right);  // stays at the end
    EXPECT_EQ(field->CaretByte(), field->GetText().size());
    // An index past the end is clamped to the end of the text.
    field->SetCaretIndex(99);
    EXPECT_EQ(field->CaretByte(), field->GetText().size());
}

TEST_F(InputFieldTest, ReturnEndsEditingOnce) {
    Focus();
    input.TextInput("Mia");
    events.clear();
    input.KeyPressed(Key::Return);
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(input.FocusedNode(), nullptr);
    EXPECT_EQ(events, std::vector<std::string>{"end:Mia"});
    // With focus gone, neither this text nor the second Return reaches the field, so the log keeps
    // its single entry.
    input.TextInput("x");
    input.KeyPressed(Key::Return);
    EXPECT_EQ(field->GetText(), "Mia");
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(InputFieldTest, PressElsewhereEndsEditingAndPressInsideKeepsIt) {
    Focus();
    input.TextInput("Zoe");
    events.clear();
    // The field is 500 x 100 around the origin, so it reaches 250 to each side and 50 up and down;
    // this point is well within it.
    Tap({100, 10});  // inside: still editing
    EXPECT_TRUE(field->IsFocused());
    EXPECT_TRUE(events.empty());
    // Editing ends on the press itself, which is why the checks come before the pointer is
    // released.
    input.PointerDown({0, -500});
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(events, std::vector<std::string>{"end:Zoe"});
    input.PointerUp({0, -500});
    input.PointerDown({0, 900});  // on nothing at all: no second end
    input.PointerUp({0, 900});
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(InputFieldTest, AnotherFieldTakingFocusEndsThisOne) {
    // Its 100 units of height around y = 300 keep it clear of the first field, so the taps cannot
    // be confused. It has no log callbacks, so the events seen belong to the first field.
    auto* other = Make<InputField>(scene.Root(), {0, 300}, {500, 100}, "Other");
    Focus();
    Tap({0, 300});
    EXPECT_FALSE(field->IsFocused());
    EXPECT_TRUE(other->IsFocused());
    EXPECT_EQ(input.FocusedNode(), other);
    EXPECT_EQ(events.back(), "end:");
    input.TextInput("b");
    EXPECT_EQ(other->GetText(), "b");
    EXPECT_EQ(field->GetText(), "");
}

TEST_F(InputFieldTest, HidingOrDisablingTheFieldEndsEditing) {
    Focus();
    field->SetActive(false);
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(input.FocusedNode(), nullptr);
    EXPECT_EQ(events.back(), "end:");
    field->SetActive(true);
    Focus();
    field->SetInteractable(false);
    EXPECT_FALSE(field->IsFocused());
    Tap({0, 0});
    EXPECT_FALSE(field->IsFocused()) << "a field that is not interactable does not take focus";
}

TEST_F(InputFieldTest, CaretBlinksOnTheFrameClock) {
    EXPECT_FALSE(field->CaretVisible());
    Focus();
    // 0.85 blinks a second: on for the first ~0.59 s of each ~1.18 s.
    std::vector<bool> seen;
    // The steps add up to 0, 0.3, 0.7, 1.1 and 1.3 s. The last lies 0.12 s into the second blink,
    // so the caret shows again.
    for (float dt : {0.0f, 0.3f, 0.4f, 0.4f, 0.2f}) {
        Step(dt);
        seen.push_back(field->CaretVisible());
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, true, false, false, true}));
    Step(0.6f);  // 1.9 s: off
    ASSERT_FALSE(field->CaretVisible());
    // Typing restarts the blink, since at 1.9 s the caret would otherwise stay hidden until about
    // 2.35 s.
    input.TextInput("k");  // typing shows it again at once
    EXPECT_TRUE(field->CaretVisible());
}

TEST_F(InputFieldTest, TextAndPlaceholderChildrenShowTheValue) {
    auto* text = Make<Text>(field, {0, 0}, {480, 80}, "Text");
    auto* placeholder = Make<Text>(field, {0, 0}, {480, 80}, "Placeholder");
    placeholder->SetText("Your name");
    // The field has to be told which children to use. From then on it writes its value into one
    // and hides the other while the value is not empty.
    field->SetTextComponent(text);
    field->SetPlaceholder(placeholder);
    EXPECT_TRUE(placeholder->ActiveSelf());
    Focus();
    input.TextInput("Kai");
    EXPECT_EQ(text->GetText(), "Kai");
    EXPECT_FALSE(placeholder->ActiveSelf());
    for (int i = 0; i < 3; ++i)
        input.KeyPressed(Key::Backspace);
    EXPECT_EQ(text->GetText(), "");
    EXPECT_TRUE(placeholder->ActiveSelf());
    // The caret draws above the children.
    EXPECT_EQ(field->Child(field->ChildCount() - 1)->Name(), "Caret");
}

TEST(InputFieldPrefab, BindsChildrenAndCleansItsStartingText) {
    RegisterEngineTypes();
    auto json = std::make_shared<const nlohmann::json>(nlohmann::json::parse(R"({
        "type": "InputField", "name": "InputName",
        "props": {"characterLimit": 4, "text": "Lu\ncas!"},
        "children": [{"type": "Text", "name": "Text"}, {"type": "Text", "name": "Placeholder"}]
    })"));
    std::unique_ptr<Node> node = Prefab::InstantiateJson(json, "Test/InputName");
    auto* field = dynamic_cast<InputField*>(node.get());
    ASSERT_NE(field, nullptr);
    // Cleaning comes before the limit. Without the newline the text is "Lucas!", cut to "Luca"; if
    // the newline counted towards the 4, just "Luc" would remain.
    EXPECT_EQ(field->GetText(), "Luca");
    EXPECT_EQ(field->CharacterLimit(), 4);
    // No property names the children, so the field found them itself, by the time loading ended,
    // and passed the starting text on.
    ASSERT_NE(field->TextComponent(), nullptr);
    EXPECT_EQ(field->TextComponent()->GetText(), "Luca");
    EXPECT_FALSE(field->Placeholder()->ActiveSelf());
}

}  // namespace
}  // namespace engine
