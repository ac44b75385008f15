// Review pictures drawn from a finished bake: what the game will show, laid
// out for people to judge. Reads the asset folder the way the game does
// (atlas pages, skeleton files, the skin tones) plus the art folder's
// catalogue and rig for names, layer order and tinting.
#pragma once

#include <iosfwd>
#include <string>

namespace review {

struct ReviewOptions {
    std::string artDir;    // content/art
    std::string assetDir;  // the baked asset folder
    std::string outDir;    // where the PNGs go
};

// Writes <Word>.png per item type, Avatars.png, Look01.png..Look12.png and
// Looks.png (the twelve side by side). false with a message on `err` when the
// bake is missing or unreadable.
bool WriteReviewSheets(const ReviewOptions& options, std::ostream& out, std::ostream& err);

}  // namespace review
