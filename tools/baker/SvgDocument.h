// One parsed SVG file rendered with librsvg into straight-alpha RGBA8.
// A handle is used by one thread at a time; separate documents render in
// parallel.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/RenderDevice.h"

typedef struct _RsvgHandle RsvgHandle;

namespace baker {

struct ViewBox {
    double x = 0, y = 0, width = 0, height = 0;
};

class SvgDocument {
public:
    // nullptr and *error set when the text is not a usable SVG (XML errors, no size).
    static std::unique_ptr<SvgDocument> Load(std::string text, std::string* error);
    ~SvgDocument();
    SvgDocument(const SvgDocument&) = delete;
    SvgDocument& operator=(const SvgDocument&) = delete;

    // Size in pixels at scale 1 (width/height attributes, else the viewBox).
    double Width() const { return _width; }
    double Height() const { return _height; }
    std::optional<ViewBox> GetViewBox() const { return _viewBox; }

    // Attribute of the root <svg> element, e.g. "data-border".
    std::optional<std::string> RootAttribute(const std::string& name) const;
    // Ids of every element whose id starts with `prefix`, in document order, without the prefix.
    std::vector<std::string> IdsWithPrefix(const std::string& prefix) const;

    // Renders the document, or only the element `elementId` in its place, into
    // an image of outWidth x outHeight where document pixel (x, y) lands on
    // ((x - originX) * scale, (y - originY) * scale).
    std::optional<engine::PixelBuffer> Render(const std::string* elementId, int outWidth, int outHeight,
                                              double scale, double originX, double originY,
                                              std::string* error) const;

private:
    SvgDocument() = default;

    std::string _text;
    RsvgHandle* _handle = nullptr;
    double _width = 0, _height = 0;
    std::optional<ViewBox> _viewBox;
};

}  // namespace baker
