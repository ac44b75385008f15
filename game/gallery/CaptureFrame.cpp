/*
 * Picks the doll, the filter overlay and the numbered frame overlays out of the prefab, then
 * dresses, mirrors and frames the doll. The mirror state lives only in the sign of the doll's
 * horizontal scale, which Init, FlipDoll and IsMirrored share. Bind has to run first: without a
 * doll those three do nothing or report no mirror.
 */
#include "game/gallery/CaptureFrame.h"

#include <cmath>

#include "engine/resources/Prefab.h"
#include "engine/ui/Image.h"
#include "game/doll/DollController.h"

void CaptureFrame::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "Doll", _dollCapture);
    binder.Bind(this, "Filter", _filterImage);
    engine::Node* frames = nullptr;
    if (binder.Bind(this, "Frames", frames)) {
        // Numbering must have no gaps: the search ends at the first missing number, so Frame0,
        // Frame1 and Frame3 give two frames.
        for (int i = 0;; ++i) {
            engine::Node* frame = frames->Find("Frame" + std::to_string(i));
            if (!frame)
                break;
            _frames.push_back(frame);
        }
        if (_frames.empty())
            binder.Error(Path() + "/Frames: no Frame0");
    }
}

void CaptureFrame::Init(const std::vector<std::string>& dollData) {
    if (!_dollCapture)
        return;
    _dollCapture->SetDollData(dollData);
    // Both axes take the size of the vertical scale, which FlipDoll leaves alone, so (-0.8, 0.8)
    // returns to (0.8, 0.8).
    engine::Vec2& scale = _dollCapture->Rect().localScale;
    const float s = std::fabs(scale.y);
    scale = {s, s};
}

void CaptureFrame::FlipDoll() {
    if (_dollCapture)
        _dollCapture->Rect().localScale.x = -_dollCapture->Rect().localScale.x;
}

bool CaptureFrame::IsMirrored() const {
    return _dollCapture && _dollCapture->Rect().localScale.x < 0;
}

void CaptureFrame::SetFrame(int index) {
    if (index < 0 || index >= FrameCount())
        index = 0;
    _frameIndex = index;
    for (int i = 0; i < FrameCount(); ++i)
        _frames[static_cast<size_t>(i)]->SetActive(i == index);
}
