/*
 * Loads SVG text through librsvg and rasterises it with cairo. Load keeps both the text and the
 * parsed handle: Render draws from the handle, while RootAttribute and IdsWithPrefix scan the raw
 * text with the small helpers at the top. Load also settles the document size, which Render later
 * uses as its viewport. Failures come back as an empty result with a message in *error, so callers
 * must pass a valid error pointer.
 */
#include "SvgDocument.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <string_view>

namespace baker {
namespace {

// Takes over the GError: the message is copied out before the error is freed. A null error gives
// the fallback text.
std::string TakeError(GError* error) {
    std::string message = error && error->message ? error->message : "unknown librsvg error";
    if (error)
        g_error_free(error);
    return message;
}

// The root start tag, skipping the prolog, comments and doctype.
std::string_view RootTag(std::string_view text) {
    size_t pos = 0;
    while ((pos = text.find("<svg", pos)) != std::string_view::npos) {
        // The name must end right after "<svg", so a longer tag name that merely starts with it is
        // passed over. At the end of the text '\0' stands in, which matches no delimiter.
        char next = pos + 4 < text.size() ? text[pos + 4] : '\0';
        if (next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '>' || next == '/')
            break;
        pos += 4;
    }
    if (pos == std::string_view::npos)
        return {};
    size_t end = text.find('>', pos);
    return text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos + 1);
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Every value of attribute `name` inside `text` (quoted with ' or ").
std::vector<std::string> AttributeValues(std::string_view text, std::string_view name) {
    std::vector<std::string> values;
    size_t pos = 0;
    while ((pos = text.find(name, pos)) != std::string_view::npos) {
        size_t at = pos;
        pos += name.size();
        // Whitespace must stand before the name, so a search for "id" does not match inside
        // "data-id". As pos is already past the name, each continue still moves the scan forward.
        if (at == 0 || !IsSpace(text[at - 1]))
            continue;
        size_t i = pos;
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        // This also turns down longer names: in "idle=" the "id" is followed by "l", not by an
        // equals sign.
        if (i >= text.size() || text[i] != '=')
            continue;
        ++i;
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
            continue;
        char quote = text[i];
        // The value runs to the next quote of the same kind, so "it's" in double quotes stays
        // whole. It is returned as written, with no entities decoded.
        size_t close = text.find(quote, i + 1);
        if (close == std::string_view::npos)
            break;
        values.emplace_back(text.substr(i + 1, close - i - 1));
        // Resuming after the closing quote keeps the scan from matching text inside the value just
        // read.
        pos = close + 1;
    }
    return values;
}

}  // namespace

std::unique_ptr<SvgDocument> SvgDocument::Load(std::string text, std::string* error) {
    std::unique_ptr<SvgDocument> doc(new SvgDocument());
    // The text is moved into the document first, as the handle is built from that copy. On the
    // early returns below, the destructor releases a handle already made.
    doc->_text = std::move(text);
    GError* gerror = nullptr;
    doc->_handle = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(doc->_text.data()),
                                             doc->_text.size(), &gerror);
    if (!doc->_handle) {
        *error = TakeError(gerror);
        return nullptr;
    }
    gboolean hasWidth = false, hasHeight = false, hasViewBox = false;
    RsvgLength width{}, height{};
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(doc->_handle, &hasWidth, &width, &hasHeight, &height, &hasViewBox,
                                         &viewBox);
    if (hasViewBox)
        doc->_viewBox = ViewBox{viewBox.x, viewBox.y, viewBox.width, viewBox.height};
    gdouble w = 0, h = 0;
    // When librsvg cannot give a size in pixels, the viewBox size is used; with neither, the size
    // stays 0 and is refused below.
    if (rsvg_handle_get_intrinsic_size_in_pixels(doc->_handle, &w, &h)) {
        doc->_width = w;
        doc->_height = h;
    } else if (hasViewBox) {
        doc->_width = viewBox.width;
        doc->_height = viewBox.height;
    }
    // The lower bound is written as a negated test so that NaN fails it too. A side of exactly 1
    // or 16384 is accepted.
    if (!(doc->_width >= 1 && doc->_height >= 1) || doc->_width > 16384 || doc->_height > 16384) {
        *error = "the <svg> root needs a size (width and height, or a viewBox) between 1 and 16384";
        return nullptr;
    }
    return doc;
}

SvgDocument::~SvgDocument() {
    if (_handle)
        g_object_unref(_handle);
}

std::optional<std::string> SvgDocument::RootAttribute(const std::string& name) const {
    std::vector<std::string> values = AttributeValues(RootTag(_text), name);
    if (values.empty())
        return std::nullopt;
    return values.front();
}

std::vector<std::string> SvgDocument::IdsWithPrefix(const std::string& prefix) const {
    std::vector<std::string> ids;
    for (std::string& id : AttributeValues(_text, "id")) {
        // rfind with position 0 tests only the start of the id. With prefix "part-", the id
        // "part-arm" yields "arm".
        if (id.rfind(prefix, 0) == 0)
            ids.push_back(id.substr(prefix.size()));
    }
    return ids;
}

std::optional<engine::PixelBuffer> SvgDocument::Render(const std::string* elementId, int outWidth,
                                                       int outHeight, double scale, double originX,
                                                       double originY, std::string* error) const {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, outWidth, outHeight);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        *error =
            "cannot allocate a " + std::to_string(outWidth) + "x" + std::to_string(outHeight) + " surface";
        // Cairo returns a surface object even when creation fails, so it has to be destroyed on
        // this path as well.
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    cairo_t* cr = cairo_create(surface);
    // Cairo applies the later call to a point first, so the origin is taken off before scaling.
    // With originX 10 and scale 2, document x 30 lands on pixel 40. Swapping the two calls would
    // leave the origin unscaled.
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -originX, -originY);
    RsvgRectangle viewport{0, 0, _width, _height};
    GError* gerror = nullptr;
    gboolean ok = elementId
                      ? rsvg_handle_render_layer(_handle, cr, ("#" + *elementId).c_str(), &viewport, &gerror)
                      : rsvg_handle_render_document(_handle, cr, &viewport, &gerror);
    // The context can go before the pixels are read, because the surface has its own reference.
    cairo_destroy(cr);
    if (!ok) {
        *error = TakeError(gerror);
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    // Pending drawing must reach memory before the pixels are read directly.
    cairo_surface_flush(surface);
    engine::PixelBuffer out;
    out.width = outWidth;
    out.height = outHeight;
    // The cast comes first so the product is computed in size_t and not in int.
    out.rgba.resize(static_cast<size_t>(outWidth) * outHeight * 4);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Cairo stores premultiplied native-endian 0xAARRGGBB words.
    for (int y = 0; y < outHeight; ++y) {
        // Stride is in bytes and may be larger than four times the width, so rows are found
        // through it.
        const uint32_t* src = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        uint8_t* dst = out.At(0, y);
        for (int x = 0; x < outWidth; ++x) {
            uint32_t p = src[x];
            uint32_t a = p >> 24;
            uint8_t* d = dst + x * 4;
            // Fully transparent pixels are written as zeros, which also avoids dividing by zero
            // below.
            if (a == 0) {
                d[0] = d[1] = d[2] = d[3] = 0;
                continue;
            }
            // Undoes the premultiplication; adding a / 2 rounds to nearest. A stored red of 64 at
            // alpha 128 gives (16320 + 64) / 128 = 128.
            d[0] = static_cast<uint8_t>((((p >> 16) & 0xFF) * 255 + a / 2) / a);
            d[1] = static_cast<uint8_t>((((p >> 8) & 0xFF) * 255 + a / 2) / a);
            d[2] = static_cast<uint8_t>(((p & 0xFF) * 255 + a / 2) / a);
            d[3] = static_cast<uint8_t>(a);
        }
    }
    cairo_surface_destroy(surface);
    return out;
}

}  // namespace baker
