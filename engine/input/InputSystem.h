// One pointer for mouse and touch (only the first finger counts), hit tested
// against the scene and dispatched to the nearest handler up the tree.
//
// Press: down goes to the nearest kPointerDown handler of the hit target; the
// click and drag handlers are chosen at the same moment. Once the pointer has
// moved dragThreshold from the press the click is cancelled (whether or not
// anything takes the drag) and begin-drag goes to the nearest kPointerDrag
// handler. Release: up to the down handler, end-drag if a drag began, click if
// the press never moved that far and the release lands on a target with the
// same click handler.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/RunContext.h"
#include "engine/input/PointerEvent.h"

namespace engine {

class Node;
class Scene;

// Undo and Redo are the desktop's edit chords (Ctrl+Z, Ctrl+Shift+Z), named for what they ask.
enum class Key { Return, Back, Backspace, Delete, Left, Right, Home, End, Undo, Redo };

// The key a desktop chord names; nothing for a chord the game does not use.
std::optional<Key> ChordKey(int sdlKeycode, unsigned sdlModifiers);

// Implemented by widgets that take typed text (InputField).
class TextInputReceiver {
public:
    virtual ~TextInputReceiver() = default;
    virtual void OnTextInput(const std::string& utf8) = 0;
    virtual void OnKey(Key key) = 0;
    // Focus moved elsewhere (a press outside, another field, Return).
    virtual void OnFocusLost() = 0;
};

class InputSystem {
public:
    explicit InputSystem(Scene& scene);
    ~InputSystem();

    // Pointer in canvas units.
    void PointerDown(Vec2 position);
    void PointerMove(Vec2 position);
    void PointerUp(Vec2 position);
    // Ends a press without a click (focus lost, app paused).
    void CancelPointer();
    bool IsPressed() const { return _pressed; }
    // The node that takes this press's drag, if any (scroll views stop their fling on a press).
    Node* DragHandler() const { return _dragHandler; }
    // The node this press would click on release; none once it travelled past dragThreshold.
    Node* ClickHandler() const { return _clickHandler; }
    Vec2 PointerPosition() const { return _position; }

    // Keys: Back (Android back, Escape on desktop) goes to the back listeners,
    // newest first, until one answers true; Undo and Redo go to the focused
    // receiver when a text field has focus, else to the shortcut listeners the
    // same way; the rest go to the focused receiver.
    void KeyPressed(Key key);
    void TextInput(const std::string& utf8);
    // Returns an id for RemoveBackListener.
    int AddBackListener(std::function<bool()> listener);
    void RemoveBackListener(int id);
    // Hears Undo and Redo while no text field has focus; answers true when it used the key.
    int AddShortcutListener(std::function<bool(Key)> listener);
    void RemoveShortcutListener(int id);

    // Hears the canvas position of every press before it is dispatched, whatever
    // it lands on (touch effects). Returns an id for RemovePressListener.
    int AddPressListener(std::function<void(Vec2)> listener);
    void RemovePressListener(int id);

    void SetFocus(Node* node, TextInputReceiver* receiver);
    void ClearFocus();
    Node* FocusedNode() const { return _focusNode; }

    // Canvas units the pointer must travel before a press becomes a drag.
    float dragThreshold = 20.0f;

private:
    static Node* FindHandler(Node* from, unsigned bit);
    void Forget(Node* node);

    Scene& _scene;
    // Shared with the scene's destroy listener, which may outlive this system.
    std::shared_ptr<InputSystem*> _self;
    bool _pressed = false;
    bool _dragging = false;
    bool _movedPastThreshold = false;
    Vec2 _position;
    Vec2 _pressPosition;
    Node* _pressTarget = nullptr;
    Node* _downHandler = nullptr;
    Node* _clickHandler = nullptr;
    Node* _dragHandler = nullptr;
    Node* _focusNode = nullptr;
    TextInputReceiver* _focusReceiver = nullptr;
    struct BackListener {
        int id;
        std::function<bool()> fn;
    };
    std::vector<BackListener> _backListeners;
    struct ShortcutListener {
        int id;
        std::function<bool(Key)> fn;
    };
    std::vector<ShortcutListener> _shortcutListeners;
    struct PressListener {
        int id;
        std::function<void(Vec2)> fn;
    };
    std::vector<PressListener> _pressListeners;
    int _nextListenerId = 1;
};

}  // namespace engine
