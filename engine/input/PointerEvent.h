// What a pointer handler is told. Positions are canvas units (y-up, origin
// at the canvas centre), the same space as world rectangles.
#pragma once

#include "engine/core/Geometry.h"

namespace engine {

class Node;

enum PointerHandlerMask : unsigned {
    kPointerNone = 0,
    kPointerDown = 1u << 0,
    kPointerUp = 1u << 1,
    kPointerClick = 1u << 2,
    kPointerDrag = 1u << 3,  // begin-drag, drag and end-drag come together
};

struct PointerEvent {
    Vec2 position;           // where the pointer is now
    Vec2 pressPosition;      // where it went down
    Vec2 delta;              // movement since the previous event
    Node* target = nullptr;  // the raycast target first hit at press time
};

}  // namespace engine
