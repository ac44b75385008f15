// Shakes: a property jitters around the value it had when the shake started and
// is back on that value at the end.
//
// The path is drawn once, at the start, from the engine RNG (so a seeded run
// repeats): `vibrato` shakes per second, each one turned about 180 degrees from
// the last plus a random angle within +-randomness degrees, its length
// `strength` (fading linearly to nothing when fadeOut is on); the value moves
// along straight lines between them. A float shake uses the x part of the same
// walk. The ease applies to the time along the path and defaults to Linear.
#pragma once

#include <functional>

#include "engine/core/Geometry.h"
#include "engine/tween/Tween.h"

namespace engine {

// strength: the largest offset on each axis, in the property's units.
Tween Shake(std::function<Vec2()> getter, std::function<void(Vec2)> setter, float duration, Vec2 strength,
            int vibrato = 10, float randomness = 90.0f, bool fadeOut = true);
Tween Shake(std::function<float()> getter, std::function<void(float)> setter, float duration, float strength,
            int vibrato = 10, float randomness = 90.0f, bool fadeOut = true);

}  // namespace engine
