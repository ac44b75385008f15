// Clips its children to its rectangle (the axis-aligned canvas bounds when
// rotated). It is an Image, so it can show a panel graphic of its own behind
// the clipped content, or hide it (showGraphic false) and only clip; hit
// tests outside the rectangle miss its children either way.
#pragma once

#include "engine/ui/Image.h"

namespace engine {

class Mask : public Image {
public:
    explicit Mask(std::string name = "Mask");
    const char* TypeName() const override { return "Mask"; }

    bool ShowGraphic() const { return _showGraphic; }
    void SetShowGraphic(bool show) { _showGraphic = show; }

    bool ClipsChildren() const override { return true; }
    void Draw(DrawContext& context) override;
    // Image props plus showGraphic.
    void ApplyProps(const nlohmann::json& props, PrefabContext& context) override;

private:
    bool _showGraphic = true;
};

}  // namespace engine
