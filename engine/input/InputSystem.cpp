/*
 * Turns pointer, key and text calls into callbacks on scene nodes, a focused text receiver and
 * registered listeners. PointerDown picks the handlers for a press, PointerMove may turn it into a
 * drag, and PointerUp or CancelPointer ends it. Nodes are held as raw pointers, so the scene's
 * destroy listener calls Forget to drop them. Press state and focus are cleared before the
 * callbacks that end them, and listener lists are copied before they are walked, because those
 * callbacks may call back in here.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>

#include <SDL2/SDL.h>

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {
InputSystem::InputSystem(Scene& scene) : _scene(scene), _self(std::make_shared<InputSystem*>(this)) {
    // The scene keeps its listeners for its whole life; an input system torn
    // down first must not be called through a dangling pointer.
    std::weak_ptr<InputSystem*> self = _self;
    // The lambda captures only the weak_ptr. A shared one would keep the holder alive, and lock()
    // would still succeed after this object is gone.
    _scene.AddDestroyListener([self](Node* node) {
        if (std::shared_ptr<InputSystem*> alive = self.lock())
            (*alive)->Forget(node);
    });
}

InputSystem::~InputSystem() {
    // Another input system may have been registered since, and its entry must stay.
    if (RunContext::Current().input == this)
        RunContext::Current().input = nullptr;
}

// The walk starts at the node itself, so a hit node with the bit wins over its ancestors. A null
// start, as when a press hits nothing, gives null.
Node* InputSystem::FindHandler(Node* from, unsigned bit) {
    for (Node* n = from; n; n = n->Parent()) {
        if (n->PointerHandlers() & bit)
            return n;
    }
    return nullptr;
}

void InputSystem::PointerDown(Vec2 position) {
    if (_pressed)
        return;  // a second finger: ignored
    _pressed = true;
    _dragging = false;
    _movedPastThreshold = false;
    _position = position;
    _pressPosition = position;
    _pressTarget = _scene.HitTest(position);
    // The three handlers are looked up separately and may be different nodes: a button can take
    // the click while an ancestor takes the drag. They stay fixed for the press, so a drag keeps
    // its node after the pointer leaves it.
    _downHandler = FindHandler(_pressTarget, kPointerDown);
    _clickHandler = FindHandler(_pressTarget, kPointerClick);
    _dragHandler = FindHandler(_pressTarget, kPointerDrag);

    // A press anywhere but the focused field ends its editing.
    if (_focusNode) {
        // This runs before OnPointerDown, so focus set by a down handler is not cleared again by
        // the same press.
        bool insideFocus = false;
        for (Node* n = _pressTarget; n; n = n->Parent()) {
            if (n == _focusNode)
                insideFocus = true;
        }
        if (!insideFocus)
            ClearFocus();
    }

    // A copy: a listener may add or remove listeners.
    std::vector<PressListener> pressListeners = _pressListeners;
    for (const PressListener& listener : pressListeners)
        listener.fn(position);

    // Built after the listeners have run, so a target that Forget dropped meanwhile is already
    // null here, as is _downHandler below.
    PointerEvent e{position, position, {0, 0}, _pressTarget};
    if (_downHandler)
        _downHandler->OnPointerDown(e);
}

int InputSystem::AddPressListener(std::function<void(Vec2)> listener) {
    // All three listener lists draw from this counter, so an id from one list matches nothing in
    // another.
    int id = _nextListenerId++;
    _pressListeners.push_back({id, std::move(listener)});
    return id;
}

void InputSystem::RemovePressListener(int id) {
    std::erase_if(_pressListeners, [id](const PressListener& l) { return l.id == id; });
}

void InputSystem::PointerMove(Vec2 position) {
    Vec2 delta = position - _position;
    _position = position;
    if (!_pressed)
        return;
    PointerEvent e{position, _pressPosition, delta, _pressTarget};
    // Measured in a straight line from the press, not along the path. With the default threshold
    // of 20, a press at (0,0) moved to (12,16) has length 20 and counts as travelled.
    if (!_movedPastThreshold && (position - _pressPosition).Length() >= dragThreshold) {
        // A press that travelled is no tap, even where nothing takes the drag.
        _movedPastThreshold = true;
        _clickHandler = nullptr;
        if (_dragHandler) {
            _dragging = true;
            // The drag starts from the press position so no movement is lost.
            PointerEvent begin{position, _pressPosition, position - _pressPosition, _pressTarget};
            _dragHandler->OnBeginDrag(begin);
            // The begin event already carries the whole distance. For moves from 0 to 12 to 25
            // along one axis, the first sends nothing and the second sends begin with delta 25, so
            // an OnDrag with 13 would count that part twice.
            return;
        }
    }
    if (_dragging && _dragHandler)
        _dragHandler->OnDrag(e);
}

void InputSystem::PointerUp(Vec2 position) {
    if (!_pressed)
        return;
    // The release may be far from the last reported move. Running it as a move first lets it
    // cancel the click or begin a drag, which then ends below.
    PointerMove(position);
    _pressed = false;
    PointerEvent e{position, _pressPosition, {0, 0}, _pressTarget};
    // Taken before the reset, so the handlers are called with no press in progress and IsPressed()
    // already false.
    Node* down = _downHandler;
    Node* click = _clickHandler;
    Node* drag = _dragging ? _dragHandler : nullptr;
    _downHandler = _clickHandler = _dragHandler = _pressTarget = nullptr;
    _dragging = false;
    _movedPastThreshold = false;

    if (down)
        down->OnPointerUp(e);
    if (drag)
        drag->OnEndDrag(e);
    if (click) {
        // Hit tested again after the up callback, which may have changed the scene. Comparing
        // handlers rather than targets lets a press on one child of a button and a release on
        // another still click.
        Node* releaseTarget = _scene.HitTest(position);
        if (FindHandler(releaseTarget, kPointerClick) == click && click->IsActiveInHierarchy()) {
            click->OnPointerClick(e);
        }
    }
}

void InputSystem::CancelPointer() {
    if (!_pressed)
        return;
    // There is no release position, so the last known one is used. PointerMove is not called, so
    // cancelling cannot begin a drag.
    PointerEvent e{_position, _pressPosition, {0, 0}, _pressTarget};
    Node* down = _downHandler;
    Node* drag = _dragging ? _dragHandler : nullptr;
    _pressed = false;
    _dragging = false;
    _movedPastThreshold = false;
    _downHandler = _clickHandler = _dragHandler = _pressTarget = nullptr;
    if (down)
        down->OnPointerUp(e);
    if (drag)
        drag->OnEndDrag(e);
}

void InputSystem::KeyPressed(Key key) {
    if (key == Key::Back) {
        // Copy: a listener may add or remove listeners.
        auto listeners = _backListeners;
        // Listeners added during this press are not in the copy and are first asked on the next
        // one.
        for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
            // One removed by a newer listener during this press is not asked.
            int id = it->id;
            bool registered = std::any_of(_backListeners.begin(), _backListeners.end(),
                                          [id](const BackListener& l) { return l.id == id; });
            if (registered && it->fn && it->fn())
                return;
        }
        // Back stops here even when no listener took it; the focused receiver never gets it.
        return;
    }
    // With a receiver focused, Undo and Redo skip this block and reach OnKey below like ordinary
    // keys.
    if ((key == Key::Undo || key == Key::Redo) && !_focusReceiver) {
        auto listeners = _shortcutListeners;
        for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
            int id = it->id;
            bool registered = std::any_of(_shortcutListeners.begin(), _shortcutListeners.end(),
                                          [id](const ShortcutListener& l) { return l.id == id; });
            if (registered && it->fn && it->fn(key))
                return;
        }
        return;
    }
    if (_focusReceiver) {
        TextInputReceiver* receiver = _focusReceiver;
        receiver->OnKey(key);
    }
}

int InputSystem::AddShortcutListener(std::function<bool(Key)> listener) {
    int id = _nextListenerId++;
    _shortcutListeners.push_back({id, std::move(listener)});
    return id;
}

void InputSystem::RemoveShortcutListener(int id) {
    std::erase_if(_shortcutListeners, [id](const ShortcutListener& l) { return l.id == id; });
}

std::optional<Key> ChordKey(int sdlKeycode, unsigned sdlModifiers) {
    // Either Ctrl key will do, but Alt rules the chord out: Ctrl+Shift+Z gives Redo, Ctrl+Alt+Z
    // gives nothing.
    if (sdlKeycode != SDLK_z || !(sdlModifiers & KMOD_CTRL) || (sdlModifiers & KMOD_ALT))
        return std::nullopt;
    return (sdlModifiers & KMOD_SHIFT) ? Key::Redo : Key::Undo;
}

void InputSystem::TextInput(const std::string& utf8) {
    if (_focusReceiver)
        _focusReceiver->OnTextInput(utf8);
}

int InputSystem::AddBackListener(std::function<bool()> listener) {
    int id = _nextListenerId++;
    _backListeners.push_back({id, std::move(listener)});
    return id;
}

void InputSystem::RemoveBackListener(int id) {
    std::erase_if(_backListeners, [id](const BackListener& l) { return l.id == id; });
}

void InputSystem::SetFocus(Node* node, TextInputReceiver* receiver) {
    if (_focusNode == node)
        return;
    // The old receiver hears OnFocusLost before the new one is stored. Focusing the same node
    // again returns above, so it causes no such call.
    ClearFocus();
    _focusNode = node;
    _focusReceiver = receiver;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_StartTextInput();
}

void InputSystem::ClearFocus() {
    if (!_focusNode)
        return;
    // Kept in a local because the fields are cleared before the callback; a ClearFocus from inside
    // OnFocusLost then returns at once. The receiver is called unchecked, so a focused node must
    // come with one.
    TextInputReceiver* receiver = _focusReceiver;
    _focusNode = nullptr;
    _focusReceiver = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_StopTextInput();
    receiver->OnFocusLost();
}

// Only compares the pointer and never reads through it. The press itself goes on: _pressed stays
// set and the remaining handlers still get their events.
void InputSystem::Forget(Node* node) {
    if (_pressTarget == node)
        _pressTarget = nullptr;
    if (_downHandler == node)
        _downHandler = nullptr;
    if (_clickHandler == node)
        _clickHandler = nullptr;
    if (_dragHandler == node) {
        _dragHandler = nullptr;
        // Without this, a release would still look for a drag to end.
        _dragging = false;
    }
    if (_focusNode == node) {
        // The field is gone: nobody is told, but the on-screen keyboard must close.
        _focusNode = nullptr;
        _focusReceiver = nullptr;
        if (SDL_WasInit(SDL_INIT_VIDEO))
            SDL_StopTextInput();
    }
}

}  // namespace engine
