/*
 * Holds a one-line UTF-8 string and a caret kept as a byte offset into it, and edits both in
 * response to typed text, keys, clicks and calls from code. Incoming text passes through Clean
 * before it is stored, so the helpers that step by code point can rely on well-formed bytes. Edits
 * then go through Changed, which updates the child nodes before it tells listeners. Focus is
 * shared with the InputSystem: Select claims it, and editing ends in OnFocusLost. Caret drawing
 * and click placement use the same line measurement, so they agree on where each character
 * boundary lies.
 */
#include "engine/ui/InputField.h"

#include <algorithm>
#include <cmath>

#include "engine/app/App.h"
#include "engine/render/DrawContext.h"
#include "engine/resources/Prefab.h"
#include "engine/resources/PrefabJson.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"

namespace engine {
namespace {

// UTF-8 bytes after the first of a code point have the bit pattern 10xxxxxx: 0xA9 masks to 0x80
// and continues, 0xC3 masks to 0xC0 and starts one.
bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Tested on decoded code points, not bytes, because 0x80 to 0x9F also occur as continuation bytes
// of ordinary characters.
bool IsControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

int CountCodePoints(std::string_view s) {
    int n = 0;
    for (unsigned char c : s)
        n += IsContinuation(c) ? 0 : 1;
    return n;
}

// Byte offset after `count` code points of well-formed text.
size_t ByteOfIndex(std::string_view s, int count) {
    size_t i = 0;
    // A count past the end stops at s.size(), which SetCaretIndex relies on for clamping. For
    // "aéb" (4 bytes) a count of 2 gives offset 3.
    while (i < s.size() && count > 0) {
        ++i;
        while (i < s.size() && IsContinuation(static_cast<unsigned char>(s[i])))
            ++i;
        --count;
    }
    return i;
}

size_t PreviousBoundary(std::string_view s, size_t i) {
    if (i == 0)
        return 0;
    --i;
    // Backs over continuation bytes to the lead byte: in "é" (C3 A9), offset 2 goes to 1, then to
    // 0.
    while (i > 0 && IsContinuation(static_cast<unsigned char>(s[i])))
        --i;
    return i;
}

size_t NextBoundary(std::string_view s, size_t i) {
    if (i >= s.size())
        return s.size();
    ++i;
    while (i < s.size() && IsContinuation(static_cast<unsigned char>(s[i])))
        ++i;
    return i;
}

// Typed or set text reduced to what a one-line field accepts, at most `room` code points (negative: any).
std::string Clean(std::string_view in, int room) {
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    // A negative room never reaches zero, since only a positive one is decremented, so it means no
    // limit.
    while (i < in.size() && room != 0) {
        const size_t start = i;
        const char32_t cp = DecodeUtf8(in, i);
        // A malformed byte reads as U+FFFD one byte long (a real U+FFFD takes three): drop it, keep
        // what follows.
        if (cp == 0xFFFD && i - start == 1)
            continue;
        // Dropped characters use up no room: "a", tab, "b" with room 2 gives "ab".
        if (!IsControl(cp)) {
            out.append(in.substr(start, i - start));
            if (room > 0)
                --room;
        }
    }
    return out;
}

// Draws the field's caret above the field's other children.
class InputCaret : public Node {
public:
    explicit InputCaret(InputField* field) : Node("Caret"), _field(field) {}
    void Draw(DrawContext& context) override {
        InputField* field = _field.Get();
        Text* text = field ? field->TextComponent() : nullptr;
        // The field is held through a NodeRef and looked up on each draw, so a null field or text
        // component simply draws nothing.
        if (!text || !field->CaretVisible())
            return;
        Vec2 point;
        float height = 0;
        if (!field->CaretPoint(context.PixelsPerUnit(), point, height))
            return;
        // From the text's space into ours, both under the same scene.
        Vec2 at = WorldMatrix().Inverse().Apply(text->WorldMatrix().Apply(point));
        // The bar is centred on the caret point: width 3 at x = 100 covers 98.5 to 101.5.
        float w = field->caretWidth;
        context.DrawRect({at.x - w * 0.5f, at.y - height * 0.5f, w, height}, field->caretColor);
    }

private:
    NodeRef<InputField> _field;
};

}  // namespace

InputField::InputField(std::string name) : Node(std::move(name)) {
    SetPointerHandlers(kPointerClick);
}

void InputField::SetText(std::string_view text) {
    // A limit of 0 means unlimited here but "no room" to Clean, hence the switch to -1.
    std::string cleaned = Clean(text, _characterLimit > 0 ? _characterLimit : -1);
    bool changed = cleaned != _text;
    _text = std::move(cleaned);
    // The caret moves to the end even when the value is unchanged and no event follows.
    _caret = _text.size();
    if (changed)
        Changed(true);
}

void InputField::SetTextWithoutNotify(std::string_view text) {
    _text = Clean(text, _characterLimit > 0 ? _characterLimit : -1);
    _caret = _text.size();
    Changed(false);
}

void InputField::SetCharacterLimit(int limit) {
    _characterLimit = std::max(0, limit);
    if (_characterLimit > 0 && CountCodePoints(_text) > _characterLimit) {
        // Cuts on a code point boundary: "añob" with limit 3 keeps the 4 bytes of "año". A caret
        // beyond the cut moves to the new end, so it stays on a boundary too.
        _text.resize(ByteOfIndex(_text, _characterLimit));
        _caret = std::min(_caret, _text.size());
        Changed(true);
    }
}

void InputField::SetInteractable(bool interactable) {
    _interactable = interactable;
    if (!_interactable && _focused)
        Deselect();
}

int InputField::CaretIndex() const {
    return CountCodePoints(std::string_view(_text).substr(0, _caret));
}

void InputField::SetCaretIndex(int index) {
    _caret = ByteOfIndex(_text, std::max(0, index));
    _blinkTime = 0.0f;
}

bool InputField::CaretVisible() const {
    if (!_focused)
        return false;
    if (caretBlinkRate <= 0.0f)
        return true;
    // At 0.85 blinks a second the period is about 1.18 s, and the caret shows for the first 0.59 s
    // of it. Resetting _blinkTime to 0 therefore makes it visible at once.
    float period = 1.0f / caretBlinkRate;
    return std::fmod(_blinkTime, period) < period * 0.5f;
}

void InputField::Select() {
    if (_focused || !_interactable || !IsActiveInHierarchy())
        return;
    InputSystem* input = RunContext::Current().input;
    if (input)
        input->SetFocus(this, this);
    // Editing starts even when the context has no InputSystem. The state is complete before
    // onSelect fires, so listeners see a focused field with its caret at the end.
    _focused = true;
    _caret = _text.size();
    _blinkTime = 0.0f;
    EnsureCaretNode();
    InvokeAll(onSelect, _text);
}

void InputField::Deselect() {
    if (!_focused)
        return;
    InputSystem* input = RunContext::Current().input;
    if (input && input->FocusedNode() == this) {
        input->ClearFocus();  // calls OnFocusLost
    } else {
        // Reached when the InputSystem is absent or its focus is elsewhere; the field then ends
        // its own edit.
        OnFocusLost();
    }
}

void InputField::OnFocusLost() {
    if (!_focused)
        return;
    // Cleared before the event, so a listener that calls Deselect returns at once and onEndEdit
    // fires once per edit.
    _focused = false;
    InvokeAll(onEndEdit, _text);
}

void InputField::OnTextInput(const std::string& utf8) {
    if (!_focused || !_interactable)
        return;
    if (Insert(utf8))
        Changed(true);
}

bool InputField::Insert(std::string_view utf8) {
    int room = -1;
    if (_characterLimit > 0) {
        room = _characterLimit - CountCodePoints(_text);
        // Stops here because Clean would take a negative room as unlimited. With limit 5 and 3
        // code points present, room is 2 and longer input is cut to fit.
        if (room <= 0)
            return false;
    }
    std::string cleaned = Clean(utf8, room);
    if (cleaned.empty())
        return false;
    _text.insert(_caret, cleaned);
    _caret += cleaned.size();
    return true;
}

void InputField::OnKey(Key key) {
    if (!_focused)
        return;
    // Restarting the blink keeps the caret lit while it is being moved.
    _blinkTime = 0.0f;
    switch (key) {
        case Key::Left:
            _caret = PreviousBoundary(_text, _caret);
            break;
        case Key::Right:
            _caret = NextBoundary(_text, _caret);
            break;
        case Key::Home:
            _caret = 0;
            break;
        case Key::End:
            _caret = _text.size();
            break;
        case Key::Backspace:
            if (_interactable && _caret > 0) {
                size_t from = PreviousBoundary(_text, _caret);
                _text.erase(from, _caret - from);
                _caret = from;
                Changed(true);
            }
            break;
        case Key::Delete:
            if (_interactable && _caret < _text.size()) {
                // Removes the code point after the caret, so the caret's own offset stays valid.
                _text.erase(_caret, NextBoundary(_text, _caret) - _caret);
                Changed(true);
            }
            break;
        case Key::Return:
            Deselect();
            break;
        case Key::Back:
        case Key::Undo:
        case Key::Redo:
            break;
    }
}

void InputField::Changed(bool notify) {
    _blinkTime = 0.0f;
    // The children are updated first, so onValueChanged listeners find the display already
    // matching the value.
    RefreshDisplay();
    if (notify)
        InvokeAll(onValueChanged, _text);
}

void InputField::RefreshDisplay() {
    if (Text* text = _textComponent.Get())
        text->SetText(_text);
    if (Node* placeholder = _placeholder.Get()) {
        bool show = _text.empty();
        if (placeholder->ActiveSelf() != show)
            placeholder->SetActive(show);
    }
}

void InputField::SetTextComponent(Text* text) {
    _textComponent.Set(text);
    RefreshDisplay();
}

void InputField::SetPlaceholder(Node* placeholder) {
    _placeholder.Set(placeholder);
    RefreshDisplay();
}

void InputField::EnsureCaretNode() {
    Node* caret = _caretNode.Get();
    if (!caret) {
        auto node = std::make_unique<InputCaret>(this);
        node->Rect().SetStretch();
        caret = AddChild(std::move(node));
        _caretNode.Set(caret);
    }
    // Repeated on each Select, so the caret is drawn over children added since the last one.
    caret->SetAsLastSibling();
}

void InputField::OnPointerClick(const PointerEvent& e) {
    if (!_interactable)
        return;
    // The first click only starts editing, with the caret at the end; its position is not used.
    if (!_focused) {
        Select();
        return;
    }
    // Already editing: the click moves the caret.
    int index = CaretIndexForPoint(e.position);
    if (index >= 0)
        SetCaretIndex(index);
}

void InputField::Update(float deltaTime) {
    if (_focused)
        _blinkTime += deltaTime;
}

void InputField::OnDisable() {
    Deselect();
}

bool InputField::CaretPoint(float pixelsPerUnit, Vec2& out, float& height) const {
    CaretLine line;
    if (!MeasureCaretLine(pixelsPerUnit, line))
        return false;
    out = {line.left + MeasurePrefix(line, _caret), line.y};
    height = line.height;
    return true;
}

bool InputField::MeasureCaretLine(float pixelsPerUnit, CaretLine& line) const {
    Text* text = _textComponent.Get();
    if (!text || pixelsPerUnit <= 0.0f)
        return false;
    line.pixelsPerUnit = pixelsPerUnit;
    // Measuring uses whole pixels, at least 1, and the width is divided back into units: font size
    // 30 at 1.5 pixels per unit is measured at 45.
    line.pixelSize = std::max(1, static_cast<int>(std::lround(text->FontSize() * pixelsPerUnit)));
    line.bold = text->Bold();
    float whole = MeasureLine(_text, line.bold, line.pixelSize) / pixelsPerUnit;
    engine::Rect r = text->LocalRect();
    int alignment = static_cast<int>(text->GetAlignment());
    // Alignment values run row by row, three columns each: 5 gives column 2 and row 1, so
    // right-aligned and vertically centred. Row 0 is the top, at the larger y.
    int column = alignment % 3, row = alignment / 3;
    line.left = column == 0 ? r.x : column == 1 ? r.x + (r.w - whole) * 0.5f : r.x + r.w - whole;
    line.height = text->FontSize() * 1.2f;
    line.y = row == 0   ? r.y + r.h - line.height * 0.5f
             : row == 1 ? r.y + r.h * 0.5f
                        : r.y + line.height * 0.5f;
    return true;
}

float InputField::MeasurePrefix(const CaretLine& line, size_t caretByte) const {
    if (caretByte == 0)
        return 0.0f;
    return MeasureLine(std::string_view(_text).substr(0, caretByte), line.bold, line.pixelSize) /
           line.pixelsPerUnit;
}

int InputField::CaretIndexForPoint(Vec2 canvasPoint) const {
    Text* text = _textComponent.Get();
    App* app = RunContext::Current().app;
    CaretLine line;
    // Falls back to one pixel per unit without a usable App. The -1 result tells OnPointerClick to
    // leave the caret alone.
    if (!text || !MeasureCaretLine(app && app->PixelsPerUnit() > 0 ? app->PixelsPerUnit() : 1.0f, line))
        return -1;
    float x = text->WorldMatrix().Inverse().Apply(canvasPoint).x;
    // The boundary nearest the click; names are short, so measuring each prefix is cheap.
    int best = 0;
    float bestDistance = -1.0f;
    int index = 0;
    for (size_t at = 0;; at = NextBoundary(_text, at), ++index) {
        float distance = std::fabs(line.left + MeasurePrefix(line, at) - x);
        // The negative start value accepts the first boundary, and a tie keeps the earlier one.
        // With boundaries at 0, 10 and 22, a click at 14 is 14, 4 and 8 away, so index 1 wins.
        if (bestDistance < 0.0f || distance < bestDistance) {
            bestDistance = distance;
            best = index;
        }
        // Tested after measuring, so the end of the text is a candidate too, and empty text yields
        // index 0.
        if (at >= _text.size())
            break;
    }
    return best;
}

void InputField::ApplyProps(const nlohmann::json& props, PrefabContext& context) {
    // Read before "text", so the new value is cut to the new limit. Setting it without notify
    // keeps loading from firing onValueChanged.
    _characterLimit = std::max(0, PropInt(props, "characterLimit", _characterLimit, context));
    _interactable = PropBool(props, "interactable", _interactable, context);
    caretBlinkRate = PropFloat(props, "caretBlinkRate", caretBlinkRate, context);
    caretColor = PropColor(props, "caretColor", caretColor, context);
    caretWidth = PropFloat(props, "caretWidth", caretWidth, context);
    if (props.contains("text"))
        SetTextWithoutNotify(PropString(props, "text", "", context));
}

void InputField::Bind(PrefabBinder& binder) {
    Text* text = nullptr;
    Node* placeholder = nullptr;
    binder.BindOptional(this, "Text", text);
    binder.BindOptional(this, "Placeholder", placeholder);
    // Both references are set directly and followed by one refresh; the setters would refresh
    // twice, the first time with the previous placeholder.
    _textComponent.Set(text);
    _placeholder.Set(placeholder);
    RefreshDisplay();
}

}  // namespace engine
