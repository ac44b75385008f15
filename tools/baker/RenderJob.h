// One source SVG turned into trimmed images: the unit of parallel work and
// of caching. A job's result depends only on its key inputs, so it is
// reused from the cache whenever they are unchanged.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "BakeCache.h"

namespace baker {

enum class JobKind {
    DollPart,  // doll-canvas art split into slot parts (+ optionally its preview)
    Preview,   // art on its own canvas, trimmed and fitted into the preview size
    Backdrop,  // full picture at its own size, untrimmed, plus its preview
    Ui,        // UI sprite: trimmed, with nine-slice borders and pivot from the root
    Screen,    // full-screen picture scaled to the screen size, untrimmed, no preview
};

// The doll canvas in SVG user units: viewBox x, y, width, height.
struct DollCanvas {
    double x = -500, y = -1700, width = 1000, height = 1700;
};

// Other doll-canvas art drawn over an item's preview (what a hand holds).
struct PreviewOverlay {
    std::string source;
    bool mirror = false;
};

struct Job {
    JobKind kind = JobKind::Preview;
    std::string source;  // file read (for a mirrored job: the other side's art)
    std::string label;   // name used in messages (the source path)
    bool mirror = false;
    std::string defaultSlot;                      // DollPart: slot of art outside slot groups
    bool withPreview = false;                     // DollPart: also render the item preview from the art
    std::vector<PreviewOverlay> previewOverlays;  // DollPart with preview: drawn over the art first
    int previewSize = 120;
    DollCanvas canvas;       // DollPart: the doll canvas; Screen: the screen (width, height)
    bool ownCanvas = false;  // DollPart: the art's own viewBox is its canvas (emblems), one pixel per unit
};

struct ImageRef {
    std::string file;  // in the cache folder
    int width = 0, height = 0;
};

struct SlotPart {
    std::string slot;  // after mirroring (Left/Right swapped)
    ImageRef image;
    int x = 0, y = 0;  // top-left of the trimmed image on the canvas, pixels y-down
};

struct JobResult {
    std::vector<SlotPart> parts;        // DollPart
    std::optional<ImageRef> preview;    // DollPart (withPreview), Preview, Backdrop
    std::optional<ImageRef> image;      // Backdrop, Ui, Screen
    double pivotX = 0.5, pivotY = 0.5;  // Ui: 0..1 of the image, y-up
    float border[4] = {0, 0, 0, 0};     // Ui: left, bottom, right, top pixels
    DollCanvas canvas;                  // DollPart: the canvas the parts' pixel positions are on
    std::string key;                    // cache key the result is stored under
    bool fromCache = false;
};

// Swaps "Left" and "Right" in a slot or file name (the mirror image's name).
std::string SwapSides(const std::string& name);

// Cache key of the job over its source bytes and those of its overlays.
std::string JobKey(const Job& job, const std::string& sourceBytes,
                   const std::vector<std::string>& overlayBytes);
// Renders the job (or takes it from the cache). nullopt with *error (no file name) on failure.
std::optional<JobResult> RunJob(const Job& job, const BakeCache& cache, std::string* error);

}  // namespace baker
