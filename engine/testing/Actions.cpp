/*
 * Turns node paths into the input a player would give an App, and reads back what it shows.
 * Gestures look the node up with Find, refuse it unless Visible agrees, then press at its centre
 * through the InputSystem. Named keys go in as SDL events, and both screenshot calls end in
 * WriteShot. Tap, typing and key presses run no frame, so the caller must step the App, while Drag
 * runs its own frames. On failure the reason is written through the error pointer, which must not
 * be null.
 */
#include "engine/testing/Actions.h"

#include <filesystem>

#include <SDL2/SDL.h>

#include "engine/app/App.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Png.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine::actions {

Node* Find(App& app, const std::string& path) {
    return path.empty() ? nullptr : app.GetScene().Root()->Find(path);
}

bool Visible(App& app, const std::string& path) {
    // A missing node counts as not visible. Alpha has to exceed 0.01, so a node at 0.005 near the
    // end of a fade is already hidden.
    Node* node = Find(app, path);
    return node && node->IsActiveInHierarchy() && node->EffectiveAlpha() > 0.01f;
}

bool Tap(App& app, const std::string& path, std::string* error) {
    Node* node = Find(app, path);
    if (!node) {
        *error = "no node at '" + path + "'";
        return false;
    }
    if (!Visible(app, path)) {
        // Faded out counts as hidden, as for expectHidden: a player cannot aim at it.
        *error = "node '" + path + "' is not visible";
        return false;
    }
    // The centre is taken in the node's own space and mapped by its world matrix, so a moved or
    // scaled node is hit where it is drawn.
    Vec2 centre = node->WorldMatrix().Apply(node->LocalRect().Center());
    app.Input().PointerDown(centre);
    app.Input().PointerUp(centre);
    return true;
}

bool Drag(App& app, const std::string& path, float dx, float dy, float frameDt, int frames,
          std::string* error) {
    Node* node = Find(app, path);
    if (!node) {
        *error = "no node at '" + path + "'";
        return false;
    }
    if (!Visible(app, path)) {
        // Faded out counts as hidden, as for expectHidden: a player cannot aim at it.
        *error = "node '" + path + "' is not visible";
        return false;
    }
    Vec2 start = node->WorldMatrix().Apply(node->LocalRect().Center());
    // Zero or negative counts become one frame, so at least one move is sent between press and
    // release.
    frames = std::max(1, frames);
    app.Input().PointerDown(start);
    for (int i = 1; i <= frames; ++i) {
        // The fraction runs from 1/frames to exactly 1: with dx 120 over 12 frames the pointer is
        // at 10, 20 and so on up to 120. Offsets are taken from the first press point, so a node
        // that moves along does not bend the path.
        float t = static_cast<float>(i) / frames;
        app.Input().PointerMove(start + Vec2{dx, dy} * t);
        app.RunFrame(frameDt);
    }
    app.Input().PointerUp(start + Vec2{dx, dy});
    return true;
}

void TypeText(App& app, const std::string& utf8) {
    app.Input().TextInput(utf8);
}

void PressKey(App& app, Key key) {
    app.Input().KeyPressed(key);
}

namespace {

struct KeyName {
    const char* name;
    SDL_Keycode code;
    Uint16 modifiers;
};
// IsKeyName and PressNamedKey both search this table, so they accept the same names. Matching is
// exact, including case.
constexpr KeyName kKeyNames[] = {
    {"Return", SDLK_RETURN, KMOD_NONE},
    {"Back", SDLK_ESCAPE, KMOD_NONE},
    {"Ctrl+Z", SDLK_z, KMOD_LCTRL},
    {"Ctrl+Shift+Z", SDLK_z, KMOD_LCTRL | KMOD_LSHIFT},
};

const KeyName* FindKeyName(const std::string& name) {
    for (const KeyName& key : kKeyNames) {
        if (name == key.name)
            return &key;
    }
    return nullptr;
}

}  // namespace

bool IsKeyName(const std::string& name) {
    return FindKeyName(name) != nullptr;
}

bool PressNamedKey(App& app, const std::string& name) {
    const KeyName* key = FindKeyName(name);
    if (!key)
        return false;
    // Fields not set below stay zero. Only the key-down is sent; no release follows.
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key->code;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key->code);
    event.key.keysym.mod = key->modifiers;
    app.HandleEvent(event);
    return true;
}

namespace {

bool WriteShot(const PixelBuffer& pixels, const std::string& file, std::string* error) {
    if (pixels.Empty()) {
        *error = "nothing to capture";
        return false;
    }
    // A failure to create the folder is not reported here; it shows up as the failed write below.
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(file).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent, ec);
    if (!WritePng(file, pixels)) {
        *error = "cannot write '" + file + "'";
        return false;
    }
    return true;
}

}  // namespace

bool Screenshot(App& app, const std::string& file, std::string* error) {
    return WriteShot(app.Capture(), file, error);
}

bool ScreenshotNode(App& app, const std::string& path, const std::string& file, std::string* error) {
    Node* node = Find(app, path);
    if (!node) {
        *error = "no node at '" + path + "'";
        return false;
    }
    if (!Visible(app, path)) {
        *error = "'" + path + "' is not visible";
        return false;
    }
    return WriteShot(app.Capture(node->WorldRect()), file, error);
}

// Accepts null, so a Find result can be passed straight in. On false, *out keeps its old value.
bool ReadText(Node* node, std::string* out) {
    if (!node)
        return false;
    const std::string* text = node->DisplayedText();
    if (!text)
        return false;
    *out = *text;
    return true;
}

}  // namespace engine::actions
