// What a player does, by node path: the shared vocabulary of the test
// driver and of the binary's step scripts. Paths are node names from the
// scene root (below the canvas) joined by '/'.
#pragma once

#include <string>

#include "engine/core/Geometry.h"
#include "engine/input/InputSystem.h"

namespace engine {

class App;
class Node;

namespace actions {

Node* Find(App& app, const std::string& path);
// Active in the hierarchy and not faded out.
bool Visible(App& app, const std::string& path);
// Presses and releases at the node's centre (through hit testing, as a finger would).
// False with *error when the node is missing or not visible.
bool Tap(App& app, const std::string& path, std::string* error);
// Presses at the node's centre, moves by (dx, dy) canvas units over `frames` frames, releases.
bool Drag(App& app, const std::string& path, float dx, float dy, float frameDt, int frames,
          std::string* error);
void TypeText(App& app, const std::string& utf8);
void PressKey(App& app, Key key);
// True for the key names scripts use: "Return", "Back" and the chords "Ctrl+Z", "Ctrl+Shift+Z".
bool IsKeyName(const std::string& name);
// Presses a named key; a chord goes in as the SDL key event a keyboard sends, so the App's own
// mapping decides what it means. False for a name IsKeyName refuses.
bool PressNamedKey(App& app, const std::string& name);
// Writes the last drawn frame as a PNG.
bool Screenshot(App& app, const std::string& file, std::string* error);
// Writes the part of the last drawn frame under one node's world rectangle as a PNG.
// False with *error when the node is missing or hidden, or its rectangle is off screen.
bool ScreenshotNode(App& app, const std::string& path, const std::string& file, std::string* error);
// The text a node displays (Text widgets); false when the node shows no text.
bool ReadText(Node* node, std::string* out);

}  // namespace actions
}  // namespace engine
