// The framed doll of the photo screen: the doll, the colour overlay over it
// and the chosen decorative frame. Its own rectangle is what a photo shows.
//
// Prefab: children "Doll" (DollController), "Filter" (Image, the overlay) and
// "Frames" whose children Frame0, Frame1, ... are the frame overlays (one shows).
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {
class Image;
}
class DollController;

class CaptureFrame : public engine::Node {
public:
    CaptureFrame() : engine::Node("CaptureFrame") {}
    const char* TypeName() const override { return "CaptureFrame"; }

    // Dresses the framed doll and undoes a mirror left from an earlier visit.
    void Init(const std::vector<std::string>& dollData);
    // Mirrors the doll left to right.
    void FlipDoll();
    bool IsMirrored() const;
    // Shows frame overlay `index` (outside the range: the first).
    void SetFrame(int index);
    int FrameIndex() const { return _frameIndex; }
    int FrameCount() const { return static_cast<int>(_frames.size()); }

    DollController* DollCapture() const { return _dollCapture; }
    engine::Image* FilterImage() const { return _filterImage; }

    void Bind(engine::PrefabBinder& binder) override;

private:
    DollController* _dollCapture = nullptr;
    engine::Image* _filterImage = nullptr;
    std::vector<engine::Node*> _frames;
    int _frameIndex = 0;
};
