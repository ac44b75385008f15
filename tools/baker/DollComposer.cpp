/*
 * Paints a dressed doll into one picture. For each layer the worn skins are merged into a single
 * slot table, then the slots are painted in list order, so later slots and layers cover earlier
 * ones. Doll space has y up and the picture has y down, so heights are measured from the view's
 * top edge.
 */
#include "DollComposer.h"

#include <cmath>

#include "ImageOps.h"

namespace baker {

engine::PixelBuffer ComposeDoll(const std::vector<ComposeLayer>& layers,
                                const std::vector<std::vector<std::string>>& worn, const int tint[4],
                                const ComposeView& view, const AttachmentPixels& pixels,
                                std::vector<std::string>* missing) {
    engine::PixelBuffer out;
    out.width = static_cast<int>(std::lround(view.width));
    out.height = static_cast<int>(std::lround(view.height));
    // Starts fully transparent.
    out.rgba.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
    const double top = view.y + view.height;
    for (size_t l = 0; l < layers.size(); ++l) {
        const ComposeLayer& layer = layers[l];
        ComposeSkin composed;
        // worn may be shorter than layers; the remaining layers show only their default skin.
        if (l < worn.size()) {
            for (const std::string& name : worn[l]) {
                auto skin = layer.skins.find(name);
                if (skin == layer.skins.end())
                    continue;
                // When two worn skins fill the same slot, the later name wins.
                for (const auto& [slot, a] : skin->second)
                    composed[slot] = a;
            }
        }
        auto fallback = layer.skins.find("default");
        for (const std::string& slot : layer.slots) {
            const ComposeAttachment* a = nullptr;
            if (auto it = composed.find(slot); it != composed.end()) {
                // A worn attachment hides the default skin's one in that slot.
                a = &it->second;
            } else if (fallback != layer.skins.end()) {
                if (auto f = fallback->second.find(slot); f != fallback->second.end())
                    a = &f->second;
            }
            if (!a)
                continue;
            const int left = static_cast<int>(std::lround(a->centreX - a->width / 2.0 - view.x));
            // With the view from y 0 to 1700, a 200-high part centred at 850 starts at row 1700 -
            // 950 = 750.
            const int up = static_cast<int>(std::lround(top - (a->centreY + a->height / 2.0)));
            // Parts wholly outside the view are dropped before their pixels are requested, so they
            // are not listed as missing.
            if (left >= out.width || up >= out.height || left + a->width <= 0 || up + a->height <= 0)
                continue;
            std::optional<engine::PixelBuffer> image = pixels(*a);
            if (!image) {
                if (missing)
                    missing->push_back(a->path);
                continue;
            }
            AlphaOver(out, *image, left, up, layer.tinted ? tint : nullptr);
        }
    }
    return out;
}

}  // namespace baker
