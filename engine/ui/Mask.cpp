/*
 * Draws the inherited image only while _showGraphic is set, a flag read after the Image props with
 * its current value as default.
 */
#include "engine/ui/Mask.h"

#include "engine/resources/PrefabJson.h"

namespace engine {

Mask::Mask(std::string name) : Image(std::move(name)) {}

void Mask::Draw(DrawContext& context) {
    if (_showGraphic)
        DrawGraphic(context);
}

void Mask::ApplyProps(const nlohmann::json& props, PrefabContext& context) {
    Image::ApplyProps(props, context);
    _showGraphic = PropBool(props, "showGraphic", _showGraphic, context);
}

}  // namespace engine
