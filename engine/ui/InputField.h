// A one-line text input. A click focuses it (InputSystem::SetFocus), which
// opens the on-screen keyboard; typed text arrives through OnTextInput and
// editing keys through OnKey. Editing works on whole UTF-8 code points: the
// caret never sits inside one, Backspace and Delete remove one, and the
// character limit counts them. Control characters (below U+0020 and
// U+007F..U+009F, so newline and tab too) and malformed UTF-8 never enter
// the text, typed or set from code.
//
// Events: onSelect when editing starts, onValueChanged after every change,
// onEndEdit when editing ends (Return, a press elsewhere, another field taking
// focus, the field disabled). Display: the "Text" child shows the value and
// the "Placeholder" child shows while the value is empty; both are optional,
// the value logic works without them. The caret blinks on the frame clock
// while focused; it is drawn by a "Caret" child the field adds as its last child.
#pragma once

#include <string>
#include <string_view>

#include "engine/input/InputSystem.h"
#include "engine/scene/Node.h"
#include "engine/ui/NodeRef.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Text;

class InputField : public Node, public TextInputReceiver {
public:
    explicit InputField(std::string name = "InputField");
    const char* TypeName() const override { return "InputField"; }

    const std::string& GetText() const { return _text; }
    // The value, for scripts and tests (the placeholder answers for itself on its own path).
    const std::string* DisplayedText() const override { return &_text; }
    // Cleans and limits the value like typed text; the caret goes to the end.
    void SetText(std::string_view text);
    void SetTextWithoutNotify(std::string_view text);
    // In code points; 0 is no limit. Lowering it cuts the current value.
    int CharacterLimit() const { return _characterLimit; }
    void SetCharacterLimit(int limit);
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable);

    bool IsFocused() const { return _focused; }
    // Starts editing as a click would (through RunContext::Current().input).
    void Select();
    // Ends editing, as Return does.
    void Deselect();

    // Caret as a byte offset into GetText(), always on a code point boundary.
    size_t CaretByte() const { return _caret; }
    // Caret as a count of code points before it.
    int CaretIndex() const;
    void SetCaretIndex(int index);
    // Whether the blinking caret is showing this frame.
    bool CaretVisible() const;
    // Blinks a second; 0 keeps the caret on.
    float caretBlinkRate = 0.85f;
    Color caretColor{0.2f, 0.2f, 0.2f, 1.0f};
    float caretWidth = 3.0f;  // canvas units

    UiEvent<const std::string&> onSelect;
    UiEvent<const std::string&> onValueChanged;
    UiEvent<const std::string&> onEndEdit;

    Text* TextComponent() const { return _textComponent.Get(); }
    Node* Placeholder() const { return _placeholder.Get(); }
    void SetTextComponent(Text* text);
    void SetPlaceholder(Node* placeholder);

    // TextInputReceiver
    void OnTextInput(const std::string& utf8) override;
    void OnKey(Key key) override;
    void OnFocusLost() override;

    bool IsRaycastTarget() const override { return true; }
    void OnPointerClick(const PointerEvent& e) override;
    void Update(float deltaTime) override;
    void OnDisable() override;

    // text, characterLimit, interactable, caretBlinkRate, caretColor, caretWidth.
    void ApplyProps(const nlohmann::json& props, PrefabContext& context) override;
    void Bind(PrefabBinder& binder) override;

    // Where the caret is drawn, in the text component's space (x of its left
    // edge, y of the line's centre), or false without a text component.
    bool CaretPoint(float pixelsPerUnit, Vec2& out, float& height) const;

private:
    // Inserts cleaned text at the caret, up to the limit. True when something went in.
    bool Insert(std::string_view utf8);
    void Changed(bool notify);
    void RefreshDisplay();
    void EnsureCaretNode();
    int CaretIndexForPoint(Vec2 canvasPoint) const;
    // The text's single line as the caret sees it, in the text component's space.
    struct CaretLine {
        float pixelsPerUnit = 1;
        int pixelSize = 1;
        bool bold = false;
        float left = 0;  // x where the text starts
        float y = 0;     // the line's centre
        float height = 0;
    };
    bool MeasureCaretLine(float pixelsPerUnit, CaretLine& line) const;
    float MeasurePrefix(const CaretLine& line, size_t caretByte) const;

    std::string _text;
    size_t _caret = 0;
    int _characterLimit = 0;
    bool _interactable = true;
    bool _focused = false;
    float _blinkTime = 0.0f;
    NodeRef<Text> _textComponent;
    NodeRef<Node> _placeholder;
    NodeRef<Node> _caretNode;
};

}  // namespace engine
