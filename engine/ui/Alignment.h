// Where a block sits in its rectangle: text in its box, children in a layout
// group. Nine places, upper-left first, row by row (the order prefabs and
// stored layouts number them in).
#pragma once

#include <string>

namespace engine {

enum class Alignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// Accepts the names ("upperLeft", any case) and word forms ("top left", "center", "bottom right").
bool ParseAlignment(const std::string& s, Alignment& out);

}  // namespace engine
