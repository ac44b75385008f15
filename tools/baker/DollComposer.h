// Flattens a dressed doll into one picture, layer by layer and slot by slot
// in draw order, the way the game stacks its seven layer skeletons at their
// setup pose. Used by the bake for the avatar portraits and by the review
// tool for the look sheets; each supplies the attachment pixels its own way.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/RenderDevice.h"

namespace baker {

struct ComposeAttachment {
    std::string path;                 // sprite resource path
    double centreX = 0, centreY = 0;  // doll space, y up
    int width = 0, height = 0;        // units (= pixels of the attachment art)
};

// slot name -> attachment
using ComposeSkin = std::map<std::string, ComposeAttachment>;

struct ComposeLayer {
    std::string name;
    std::vector<std::string> slots;            // draw order
    std::map<std::string, ComposeSkin> skins;  // skin name -> attachments ("default" is the fallback)
    bool tinted = false;                       // takes the skin tone
};

struct ComposeView {
    double x = -500, y = 0, width = 1000, height = 1700;  // doll space rectangle, y up (y is the bottom)
};

// Pixels of an attachment's art, exactly width x height; nullopt when unavailable.
using AttachmentPixels = std::function<std::optional<engine::PixelBuffer>(const ComposeAttachment&)>;

// Draws `layers` in order; layer i wears the skins worn[i] composed in order
// (a later skin's attachment replaces an earlier one's for the same slot), and
// a slot no worn skin fills shows the "default" skin. Skins a layer lacks are
// skipped. The result covers `view` at one pixel per unit. *missing collects
// attachments whose pixels were unavailable.
engine::PixelBuffer ComposeDoll(const std::vector<ComposeLayer>& layers,
                                const std::vector<std::vector<std::string>>& worn, const int tint[4],
                                const ComposeView& view, const AttachmentPixels& pixels,
                                std::vector<std::string>* missing = nullptr);

}  // namespace baker
