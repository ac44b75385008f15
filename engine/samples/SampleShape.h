// A flat pastel shape for samples and tools that must not depend on baked
// art: an Image whose sprite is drawn in code on first use. Rounded panels and
// pills are nine-sliced, so one small texture serves every size; the other
// shapes are drawn once at a fixed resolution and stretched. The raster is
// white coverage in alpha, tinted by the node colour like any sprite, and is
// shared by every node asking for the same shape on the same device.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/Image.h"

namespace engine {

class SampleShape : public Image {
public:
    enum class Shape { Rounded, Pill, Circle, Ring, Star, Heart, Diamond };

    explicit SampleShape(std::string name = "SampleShape");
    const char* TypeName() const override { return "SampleShape"; }

    Shape GetShape() const { return _shape; }
    void SetShape(Shape shape) { _shape = shape; }
    // Corner radius of Rounded, canvas units.
    float radius = 36;
    // Width of the blurred edge, canvas units: 0 is a crisp edge, more makes a soft shadow.
    float softness = 0;

    void Draw(DrawContext& context) override;
    // Image props plus shape ("rounded" | "pill" | "circle" | "ring" | "star" | "heart" |
    // "diamond"), radius, softness.
    void ApplyProps(const nlohmann::json& props, PrefabContext& context) override;

    static bool ParseShape(const std::string& s, Shape& out);

private:
    Shape _shape = Shape::Rounded;
    const RenderDevice* _builtFor = nullptr;
    int _builtRadius = -1;
    std::vector<Vertex> _grid;  // nine-slice scratch
    std::vector<int> _gridIndices;
};

}  // namespace engine
