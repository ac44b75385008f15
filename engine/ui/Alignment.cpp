/*
 * Turns alignment text into one of the nine enum values. A table of joined names is tried first;
 * otherwise the text is read word by word, filling a row and a column that are combined at the
 * end. `out` is written only on success, so a caller's default survives a bad string.
 */
#include "engine/ui/Alignment.h"

#include <cctype>

namespace engine {

bool ParseAlignment(const std::string& s, Alignment& out) {
    // Joined names need the table because the word scan would read "upperleft" as a single unknown
    // word and fail.
    static const struct {
        const char* name;
        Alignment value;
    } kNamed[] = {
        {"upperleft", Alignment::UpperLeft},       {"uppercenter", Alignment::UpperCenter},
        {"upperright", Alignment::UpperRight},     {"middleleft", Alignment::MiddleLeft},
        {"middlecenter", Alignment::MiddleCenter}, {"middleright", Alignment::MiddleRight},
        {"lowerleft", Alignment::LowerLeft},       {"lowercenter", Alignment::LowerCenter},
        {"lowerright", Alignment::LowerRight},
    };
    std::string lower;
    for (char c : s)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& n : kNamed) {
        if (lower == n.name) {
            out = n.value;
            return true;
        }
    }
    // -1 means not named yet, which is how "center" decides which axis it fills.
    int column = -1, row = -1;
    size_t i = 0;
    bool any = false;
    while (i < lower.size()) {
        // Anything but a letter separates words, so "top-left" and "top, left" read alike.
        if (!std::isalpha(static_cast<unsigned char>(lower[i]))) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < lower.size() && std::isalpha(static_cast<unsigned char>(lower[j])))
            ++j;
        std::string word = lower.substr(i, j - i);
        i = j;
        any = true;
        // A later word overwrites an earlier one: in "center left" the column goes from 1 to 0,
        // and the unset row falls to the middle, giving MiddleLeft.
        if (word == "left") {
            column = 0;
        } else if (word == "right") {
            column = 2;
        } else if (word == "center" || word == "centre") {
            // "center center": the second one is the vertical middle.
            if (column < 0)
                column = 1;
            else
                row = 1;
        } else if (word == "top" || word == "upper") {
            row = 0;
        } else if (word == "middle") {
            row = 1;
        } else if (word == "bottom" || word == "lower") {
            row = 2;
        } else {
            return false;
        }
    }
    // Empty text or bare punctuation fails instead of meaning the centre.
    if (!any)
        return false;
    // Relies on the enum running row by row. "bottom right" gives 2 * 3 + 2 = 8, LowerRight; "top"
    // alone gives 0 * 3 + 1 = 1, UpperCenter.
    out = static_cast<Alignment>((row < 0 ? 1 : row) * 3 + (column < 0 ? 1 : column));
    return true;
}

}  // namespace engine
