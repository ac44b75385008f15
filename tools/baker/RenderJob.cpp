/*
 * Turns one SVG job into PNG-independent pixel buffers stored through the bake cache, plus
 * metadata that can rebuild the result. RunJob reads the source and overlay bytes, hashes them
 * with the settings into a key, and returns the cached result if its metadata can be read.
 * Otherwise it parses the documents and hands them to the render function for the job's kind.
 * Those functions pass each finished picture through Store, which numbers the images under the
 * key, and fill the JobResult. Metadata is written last, once every image has been stored.
 * Failures travel back as false or nullopt with the reason in *error.
 */
#include "RenderJob.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <sstream>

#include "Hash.h"
#include "ImageOps.h"
#include "SvgDocument.h"

namespace baker {
namespace {

// Bump when rendering or trimming changes, so every cached result is redone.
constexpr int kRenderVersion = 3;
// Transparent pixels around a sprite that get their neighbours' colour.
constexpr int kBleedPasses = 4;
// SVG ids that start with this mark the slot groups. IdsWithPrefix hands back the names without
// it, so it is put back on before a group is rendered.
constexpr const char* kSlotPrefix = "slot:";

using nlohmann::json;

// Must use the same keys as RefFromJson, which throws on a missing one.
json RefJson(const ImageRef& ref) {
    return json{{"file", ref.file}, {"w", ref.width}, {"h", ref.height}};
}

ImageRef RefFromJson(const json& j) {
    return ImageRef{j.at("file").get<std::string>(), j.at("w").get<int>(), j.at("h").get<int>()};
}

// Writes what ResultFromJson needs to rebuild the result, with preview and image present only when
// the job made them. The key and fromCache are left out, since they are set on lookup. "files"
// gathers the name of every image in the result; ResultFromJson doesn't read it. A change of
// layout here has to be matched there.
json ResultJson(const JobResult& r) {
    json files = json::array();
    json meta;
    json parts = json::array();
    for (const SlotPart& p : r.parts) {
        parts.push_back(json{{"slot", p.slot}, {"image", RefJson(p.image)}, {"x", p.x}, {"y", p.y}});
        files.push_back(p.image.file);
    }
    meta["parts"] = parts;
    if (r.preview) {
        meta["preview"] = RefJson(*r.preview);
        files.push_back(r.preview->file);
    }
    if (r.image) {
        meta["image"] = RefJson(*r.image);
        files.push_back(r.image->file);
    }
    meta["canvas"] = {r.canvas.x, r.canvas.y, r.canvas.width, r.canvas.height};
    meta["pivot"] = {r.pivotX, r.pivotY};
    meta["border"] = {r.border[0], r.border[1], r.border[2], r.border[3]};
    meta["files"] = files;
    return meta;
}

// The inverse of ResultJson. Absent preview or image entries are normal and leave the optional
// empty, while a missing "parts" or "canvas" throws and makes the whole entry count as unreadable.
std::optional<JobResult> ResultFromJson(const json& meta) {
    try {
        JobResult r;
        for (const json& p : meta.at("parts")) {
            r.parts.push_back(SlotPart{p.at("slot").get<std::string>(), RefFromJson(p.at("image")),
                                       p.at("x").get<int>(), p.at("y").get<int>()});
        }
        if (meta.contains("preview"))
            r.preview = RefFromJson(meta["preview"]);
        if (meta.contains("image"))
            r.image = RefFromJson(meta["image"]);
        const json& c = meta.at("canvas");
        r.canvas = DollCanvas{c.at(0).get<double>(), c.at(1).get<double>(), c.at(2).get<double>(),
                              c.at(3).get<double>()};
        r.pivotX = meta.at("pivot")[0].get<double>();
        r.pivotY = meta.at("pivot")[1].get<double>();
        for (int i = 0; i < 4; ++i)
            r.border[i] = meta.at("border")[i].get<float>();
        r.fromCache = true;
        return r;
    } catch (const json::exception&) {
        return std::nullopt;  // an unreadable entry is simply rendered again
    }
}

// Rounds to the nearest pixel but never below 1, so a very thin picture scaled to 0.3 pixels still
// gets a row or column.
int Pixels(double size) {
    return std::max(1, static_cast<int>(std::lround(size)));
}

// Absolute slack for comparing canvas sizes held as doubles: rounding noise passes, a real
// difference of 0.01 units doesn't.
bool NearlyEqual(double a, double b) {
    return std::fabs(a - b) < 1e-6;
}

// Stores a finished image (bled) in the cache; fills *ref.
bool Store(const BakeCache& cache, const std::string& key, int& index, engine::PixelBuffer& image,
           ImageRef* ref, std::string* error) {
    // Changes the caller's image in place, so the colours under transparent pixels are already
    // filled in when it is written.
    BleedColour(image, kBleedPasses);
    // Each image of a job takes the next number under the same key. A render function must
    // therefore use one index for all its Store calls, or two images would ask for the same
    // number.
    std::string file = cache.StoreImage(key, index++, image);
    if (file.empty()) {
        *error = "cannot write to the bake cache " + cache.Folder();
        return false;
    }
    *ref = ImageRef{file, image.width, image.height};
    return true;
}

// A whole, untrimmed picture (a backdrop, a screen) stored as the job's image; one that shows nothing
// is a mistake in the art.
bool StoreWholePicture(std::optional<engine::PixelBuffer> image, const BakeCache& cache,
                       const std::string& key, int& index, JobResult* result, std::string* error) {
    // The render that produced the empty optional was given the same error pointer, so *error is
    // left alone here.
    if (!image)
        return false;
    // The bounds serve only as a test for visible pixels; the picture keeps its margins.
    if (AlphaBounds(*image).w == 0) {
        *error = "draws nothing";
        return false;
    }
    ImageRef ref;
    if (!Store(cache, key, index, *image, &ref, error))
        return false;
    result->image = ref;
    return true;
}

// Renders the document region `bounds` (document pixels) scaled to fit `size` on its longer side.
std::optional<engine::PixelBuffer> RenderFitted(const SvgDocument& doc, const RectI& bounds, int size,
                                                std::string* error) {
    // Bounds of 400x800 with size 120 give a scale of 0.15 and a 60x120 picture. Smaller art is
    // scaled up the same way. The bounds must not be empty, which callers check first.
    const double scale = static_cast<double>(size) / std::max(bounds.w, bounds.h);
    return doc.Render(nullptr, Pixels(bounds.w * scale), Pixels(bounds.h * scale), scale, bounds.x, bounds.y,
                      error);
}

// Succeeds only for exactly `count` numbers separated by whitespace: for four, both "1 2 3" and "1
// 2 3 4 5" fail. On failure `out` may already be partly overwritten.
bool ParseNumbers(const std::string& text, int count, double* out) {
    std::istringstream in(text);
    for (int i = 0; i < count; ++i) {
        if (!(in >> out[i]))
            return false;
    }
    std::string rest;
    return !(in >> rest);
}

// The item and its overlays on one doll canvas, in the item's final orientation.
std::optional<engine::PixelBuffer> ComposeOverlays(const Job& job, engine::PixelBuffer full,
                                                   const std::vector<const SvgDocument*>& overlays,
                                                   std::string* error) {
    // The item is turned first, because each overlay follows its own mirror flag and must not be
    // flipped along with it.
    if (job.mirror)
        FlipHorizontal(full);
    for (size_t i = 0; i < overlays.size(); ++i) {
        std::optional<engine::PixelBuffer> layer =
            overlays[i]->Render(nullptr, full.width, full.height, 1.0, 0, 0, error);
        // Errors from the document carry no file name, and the caller would take this one for the
        // item's own, so the overlay's path is added.
        if (!layer) {
            *error = job.previewOverlays[i].source + ": " + *error;
            return std::nullopt;
        }
        if (job.previewOverlays[i].mirror)
            FlipHorizontal(*layer);
        // Overlays share the doll canvas, so they line up at (0, 0); later ones cover earlier
        // ones.
        AlphaOver(full, *layer, 0, 0);
    }
    return full;
}

// Checks that the art sits on the expected canvas, renders it whole, splits it by slot group, then
// mirrors, trims and stores each part with its position. The optional preview comes last. Checks
// on the groups run on the unmirrored pixels, as drawn in the source.
bool RenderDollPart(const Job& job, const SvgDocument& doc, const std::vector<const SvgDocument*>& overlays,
                    const BakeCache& cache, const std::string& key, JobResult* result, std::string* error) {
    std::optional<ViewBox> vb = doc.GetViewBox();
    DollCanvas c = job.canvas;
    // Art with its own canvas brings its viewBox along, which then becomes the canvas the common
    // check below compares against. Size and viewBox must agree, or a pixel would no longer be one
    // unit.
    if (job.ownCanvas) {
        if (!vb || !NearlyEqual(vb->width, doc.Width()) || !NearlyEqual(vb->height, doc.Height())) {
            *error = "needs a viewBox the same size as its width and height (one pixel per unit)";
            return false;
        }
        c = DollCanvas{vb->x, vb->y, vb->width, vb->height};
    }
    result->canvas = c;
    // Origin, extent and pixel size must all match, since part positions are stored as pixels on
    // this canvas and would otherwise be shifted or scaled.
    if (!vb || !NearlyEqual(vb->x, c.x) || !NearlyEqual(vb->y, c.y) || !NearlyEqual(vb->width, c.width) ||
        !NearlyEqual(vb->height, c.height) || !NearlyEqual(doc.Width(), c.width) ||
        !NearlyEqual(doc.Height(), c.height)) {
        char expected[160];
        std::snprintf(expected, sizeof expected, "viewBox=\"%g %g %g %g\" width=\"%g\" height=\"%g\"", c.x,
                      c.y, c.width, c.height, c.width, c.height);
        *error = std::string("doll art must be drawn on the doll canvas: ") + expected;
        return false;
    }
    const int w = Pixels(c.width), h = Pixels(c.height);
    // The whole art is rendered even when it has slot groups: it shows whether anything is drawn,
    // reveals strokes outside the groups, and gives the preview its bounds or base.
    std::optional<engine::PixelBuffer> full = doc.Render(nullptr, w, h, 1.0, 0, 0, error);
    if (!full)
        return false;
    const RectI fullBounds = AlphaBounds(*full);
    if (fullBounds.w == 0) {
        *error = "draws nothing (an item's 00 form needs no file)";
        return false;
    }

    std::vector<std::string> groups = doc.IdsWithPrefix(kSlotPrefix);
    std::vector<std::pair<std::string, engine::PixelBuffer>> images;
    // Without slot groups the whole art becomes a single part in the job's default slot.
    if (groups.empty()) {
        images.emplace_back(job.defaultSlot, *full);
    } else {
        std::set<std::string> seen;
        std::vector<uint8_t> covered(static_cast<size_t>(w) * h, 0);
        for (const std::string& group : groups) {
            if (!seen.insert(group).second) {
                *error = "slot group '" + group + "' appears twice";
                return false;
            }
            std::string id = kSlotPrefix + group;
            // Each group is rendered alone but on the full canvas, so its pixels have the same
            // coordinates as in `full` and in the other parts.
            std::optional<engine::PixelBuffer> part = doc.Render(&id, w, h, 1.0, 0, 0, error);
            if (!part)
                return false;
            // Union of all pixels that some group touches.
            for (size_t i = 0; i < covered.size(); ++i)
                covered[i] |= part->rgba[i * 4 + 3] != 0;
            // Only the slot name is swapped here; the pixels are flipped in the storing loop,
            // after the coverage test has compared them with the unmirrored picture.
            images.emplace_back(job.mirror ? SwapSides(group) : group, std::move(*part));
        }
        for (size_t i = 0; i < covered.size(); ++i) {
            // A pixel visible in the whole picture but in no group would be lost from the parts,
            // so the job fails at the first one.
            if (full->rgba[i * 4 + 3] != 0 && !covered[i]) {
                const int x = static_cast<int>(i % w), y = static_cast<int>(i / w);
                char where[96];
                // Converts to doll space with y up: on a canvas starting at (-500, -1700), pixel
                // (10, 20) is reported as x = -490, y = 1680.
                std::snprintf(where, sizeof where, " (first at doll x=%g, y=%g)", c.x + x, -(c.y + y));
                *error = std::string(
                             "draws outside its slot groups; with slot groups, everything drawn must be "
                             "inside one") +
                         where;
                return false;
            }
        }
    }
    // Shared by the parts and the preview, so their image numbers continue in one sequence.
    int index = 0;
    for (auto& [slot, image] : images) {
        // Flipping the full canvas before measuring makes the stored position the mirrored one:
        // content in columns 100 to 149 of a 1000 pixel canvas moves to 850 to 899, so part.x is
        // 850. Flipping after the crop would keep the old 100.
        if (job.mirror)
            FlipHorizontal(image);
        const RectI bounds = AlphaBounds(image);
        if (bounds.w == 0) {
            *error = "slot group '" + slot + "' draws nothing";
            return false;
        }
        engine::PixelBuffer trimmed = Crop(image, bounds);
        SlotPart part;
        part.slot = slot;
        part.x = bounds.x;
        part.y = bounds.y;
        if (!Store(cache, key, index, trimmed, &part.image, error))
            return false;
        result->parts.push_back(part);
    }
    if (job.withPreview) {
        std::optional<engine::PixelBuffer> preview;
        if (overlays.empty()) {
            // With no overlays the vector art is drawn afresh at preview size instead of
            // resampling the canvas pixels. The bounds refer to the unmirrored source, so the flip
            // has to follow the render.
            preview = RenderFitted(doc, fullBounds, job.previewSize, error);
            if (preview && job.mirror)
                FlipHorizontal(*preview);
        } else {
            std::optional<engine::PixelBuffer> composed = ComposeOverlays(job, *full, overlays, error);
            if (!composed)
                return false;
            // Measured again because overlays can reach beyond the item. The composed picture is
            // already in its final orientation and needs no further flip.
            const RectI bounds = AlphaBounds(*composed);
            const double scale = static_cast<double>(job.previewSize) / std::max(bounds.w, bounds.h);
            preview = ResizeArea(Crop(*composed, bounds), Pixels(bounds.w * scale), Pixels(bounds.h * scale));
        }
        if (!preview)
            return false;
        ImageRef ref;
        if (!Store(cache, key, index, *preview, &ref, error))
            return false;
        result->preview = ref;
    }
    return true;
}

// Renders twice: once at the document's own size just to find what is visible, then that region
// alone at preview size.
bool RenderPreview(const Job& job, const SvgDocument& doc, const BakeCache& cache, const std::string& key,
                   JobResult* result, std::string* error) {
    std::optional<engine::PixelBuffer> full =
        doc.Render(nullptr, Pixels(doc.Width()), Pixels(doc.Height()), 1.0, 0, 0, error);
    if (!full)
        return false;
    const RectI bounds = AlphaBounds(*full);
    if (bounds.w == 0) {
        *error = "draws nothing";
        return false;
    }
    std::optional<engine::PixelBuffer> preview = RenderFitted(doc, bounds, job.previewSize, error);
    if (!preview)
        return false;
    // Last, because the bounds were measured on the unmirrored art.
    if (job.mirror)
        FlipHorizontal(*preview);
    int index = 0;
    ImageRef ref;
    if (!Store(cache, key, index, *preview, &ref, error))
        return false;
    result->preview = ref;
    return true;
}

// Stores the full picture first and its preview second under the same running index. The job's
// mirror flag plays no part here.
bool RenderBackdrop(const Job& job, const SvgDocument& doc, const BakeCache& cache, const std::string& key,
                    JobResult* result, std::string* error) {
    const int w = Pixels(doc.Width()), h = Pixels(doc.Height());
    int index = 0;
    if (!StoreWholePicture(doc.Render(nullptr, w, h, 1.0, 0, 0, error), cache, key, index, result, error))
        return false;
    ImageRef ref;
    // The preview covers the whole document rectangle rather than the visible bounds, so empty
    // margins stay and the framing matches the full picture.
    std::optional<engine::PixelBuffer> preview = RenderFitted(doc, RectI{0, 0, w, h}, job.previewSize, error);
    if (!preview)
        return false;
    if (!Store(cache, key, index, *preview, &ref, error))
        return false;
    result->preview = ref;
    return true;
}

// The game stretches these over the whole canvas, so they are drawn at its size;
// art of another shape would come out squashed.
bool RenderScreen(const Job& job, const SvgDocument& doc, const BakeCache& cache, const std::string& key,
                  JobResult* result, std::string* error) {
    const int w = Pixels(job.canvas.width), h = Pixels(job.canvas.height);
    // Shapes are compared as width over height, so the art's size is free. For a 1920x1080 screen
    // (1.778) the slack is about 0.018: 1600x900 passes, 1600x1000 (1.6) doesn't.
    const double shape = doc.Width() / doc.Height(), screen = static_cast<double>(w) / h;
    if (std::fabs(shape - screen) > 0.01 * screen) {
        char message[160];
        std::snprintf(message, sizeof message,
                      "is %gx%g; a full-screen picture needs the screen's shape (%dx%d or a multiple)",
                      doc.Width(), doc.Height(), w, h);
        *error = message;
        return false;
    }
    int index = 0;
    // One scale, taken from the width, serves both axes, so the art itself isn't distorted.
    return StoreWholePicture(doc.Render(nullptr, w, h, w / doc.Width(), 0, 0, error), cache, key, index,
                             result, error);
}

// Reads the nine-slice borders, pivot and trim switch from attributes on the SVG root, renders at
// the document's size, then moves borders and pivot from the untrimmed art onto the trimmed image.
bool RenderUi(const SvgDocument& doc, const BakeCache& cache, const std::string& key, JobResult* result,
              std::string* error) {
    const int w = Pixels(doc.Width()), h = Pixels(doc.Height());
    double border[4] = {0, 0, 0, 0};
    if (std::optional<std::string> text = doc.RootAttribute("data-border")) {
        // Opposite borders may together fill the sprite but not overlap, so left + right is held
        // to w and bottom + top to h.
        if (!ParseNumbers(*text, 4, border) || border[0] < 0 || border[1] < 0 || border[2] < 0 ||
            border[3] < 0 || border[0] + border[2] > w || border[1] + border[3] > h) {
            *error = "data-border=\"" + *text +
                     "\" must be four pixel sizes \"left bottom right top\" that fit the " +
                     std::to_string(w) + "x" + std::to_string(h) + " sprite";
            return false;
        }
    }
    double pivot[2] = {0, 0};
    // When the attribute is absent the result keeps its default pivot, the centre of the trimmed
    // image.
    std::optional<std::string> pivotText = doc.RootAttribute("data-pivot");
    if (pivotText && !ParseNumbers(*pivotText, 2, pivot)) {
        *error = "data-pivot=\"" + *pivotText + "\" must be two numbers \"x y\" in the SVG's pixels";
        return false;
    }
    // Trimming is on unless the attribute reads exactly "false".
    const bool trim = doc.RootAttribute("data-trim").value_or("true") != "false";

    std::optional<engine::PixelBuffer> image = doc.Render(nullptr, w, h, 1.0, 0, 0, error);
    if (!image)
        return false;
    // Stays the whole sprite when trimming is off, which makes the offsets below zero and leaves
    // the borders as given.
    RectI bounds{0, 0, w, h};
    if (trim) {
        bounds = AlphaBounds(*image);
        if (bounds.w == 0) {
            *error = "draws nothing";
            return false;
        }
        *image = Crop(*image, bounds);
    }
    // Borders are measured on the untrimmed art; trimming eats into them.
    result->border[0] = static_cast<float>(std::max(0.0, border[0] - bounds.x));
    // Image y runs down, so the bottom margin is what remains below the bounds. With h = 100,
    // bounds.y = 10 and bounds.h = 80 that is 10, and a bottom border of 16 becomes 6. A margin
    // wider than the border gives 0.
    result->border[1] = static_cast<float>(std::max(0.0, border[1] - (h - bounds.y - bounds.h)));
    result->border[2] = static_cast<float>(std::max(0.0, border[2] - (w - bounds.x - bounds.w)));
    result->border[3] = static_cast<float>(std::max(0.0, border[3] - bounds.y));
    if (pivotText) {
        // Scales to fractions of the trimmed image and turns y up: for bounds at (10, 10) sized
        // 80x80, pivot (50, 90) becomes (0.5, 0), the middle of the bottom edge. A pivot in the
        // trimmed-off margin falls outside 0..1.
        result->pivotX = (pivot[0] - bounds.x) / bounds.w;
        result->pivotY = 1.0 - (pivot[1] - bounds.y) / bounds.h;
    }
    int index = 0;
    ImageRef ref;
    if (!Store(cache, key, index, *image, &ref, error))
        return false;
    result->image = ref;
    return true;
}

}  // namespace

// Replaces in a single pass over the input, so a "Left" just turned into "Right" isn't turned
// back: "LeftToRight" becomes "RightToLeft". Matching is case-sensitive and applies anywhere in
// the name.
std::string SwapSides(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size();) {
        if (name.compare(i, 4, "Left") == 0) {
            out += "Right";
            i += 4;
        } else if (name.compare(i, 5, "Right") == 0) {
            out += "Left";
            i += 5;
        } else {
            out += name[i++];
        }
    }
    return out;
}

// Hashes contents and settings but neither paths nor label, so identical art under another name
// shares an entry. A new Job field that affects the pixels must be added here, or stale results
// would be reused. The kind goes in as its enum number, so reordering JobKind calls for a new
// kRenderVersion. overlayBytes must be in the order of job.previewOverlays.
std::string JobKey(const Job& job, const std::string& sourceBytes,
                   const std::vector<std::string>& overlayBytes) {
    Hasher h;
    h.AddInt(kRenderVersion).AddInt(static_cast<int>(job.kind)).AddInt(job.mirror).Add(job.defaultSlot);
    h.AddInt(job.withPreview).AddInt(job.previewSize).AddInt(job.ownCanvas);
    h.AddFloat(job.canvas.x).AddFloat(job.canvas.y).AddFloat(job.canvas.width).AddFloat(job.canvas.height);
    h.Add(sourceBytes);
    for (size_t i = 0; i < overlayBytes.size(); ++i) {
        h.AddInt(job.previewOverlays[i].mirror).Add(overlayBytes[i]);
    }
    return h.Hex();
}

std::optional<JobResult> RunJob(const Job& job, const BakeCache& cache, std::string* error) {
    // Sources are read even when the result is cached, since the key depends on their contents.
    std::optional<std::string> bytes = ReadFile(job.source);
    if (!bytes) {
        *error = "cannot read the file";
        return std::nullopt;
    }
    std::vector<std::string> overlayBytes;
    for (const PreviewOverlay& o : job.previewOverlays) {
        std::optional<std::string> b = ReadFile(o.source);
        if (!b) {
            *error = "cannot read " + o.source;
            return std::nullopt;
        }
        overlayBytes.push_back(std::move(*b));
    }
    // Has to come before parsing, which moves the byte strings away.
    const std::string key = JobKey(job, *bytes, overlayBytes);
    if (std::optional<json> meta = cache.Lookup(key)) {
        // Metadata that can't be read back falls through to a fresh render under the same key.
        if (std::optional<JobResult> cached = ResultFromJson(*meta)) {
            cached->key = key;
            return cached;
        }
    }
    std::unique_ptr<SvgDocument> doc = SvgDocument::Load(std::move(*bytes), error);
    if (!doc)
        return std::nullopt;
    // overlayDocs owns the documents and `overlays` only points at them, so both live until
    // rendering is done. Their order follows job.previewOverlays, which ComposeOverlays relies on
    // to find each mirror flag.
    std::vector<std::unique_ptr<SvgDocument>> overlayDocs;
    std::vector<const SvgDocument*> overlays;
    for (size_t i = 0; i < overlayBytes.size(); ++i) {
        overlayDocs.push_back(SvgDocument::Load(std::move(overlayBytes[i]), error));
        if (!overlayDocs.back()) {
            *error = job.previewOverlays[i].source + ": " + *error;
            return std::nullopt;
        }
        overlays.push_back(overlayDocs.back().get());
    }
    JobResult result;
    result.key = key;
    bool ok = false;
    switch (job.kind) {
        case JobKind::DollPart:
            ok = RenderDollPart(job, *doc, overlays, cache, key, &result, error);
            break;
        case JobKind::Preview:
            ok = RenderPreview(job, *doc, cache, key, &result, error);
            break;
        case JobKind::Backdrop:
            ok = RenderBackdrop(job, *doc, cache, key, &result, error);
            break;
        case JobKind::Ui:
            ok = RenderUi(*doc, cache, key, &result, error);
            break;
        case JobKind::Screen:
            ok = RenderScreen(job, *doc, cache, key, &result, error);
            break;
    }
    if (!ok)
        return std::nullopt;
    // Written only after the render succeeded, so a job that failed halfway stores no metadata for
    // its images.
    if (!cache.StoreMeta(key, ResultJson(result))) {
        *error = "cannot write to the bake cache " + cache.Folder();
        return std::nullopt;
    }
    return result;
}

}  // namespace baker
