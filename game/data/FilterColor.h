// Colour filters of the photo and gallery screens; the overlay opacity is
// strength x Configs::MAX_CAPTURE_ALPHA.
#pragma once

enum class FilterColor : int { None = 0, Green = 1, Yellow = 2, Purple = 3, Red = 4 };
