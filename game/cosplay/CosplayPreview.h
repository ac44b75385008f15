// A target doll the player can tap to see closer: each tap toggles the zoom
// and the picture grows to its zoom scale or back to 1 over 0.25 s. The
// button itself keeps its size (and its press feedback); only the picture
// inside it scales.
//
// Layout: ImgDollPreview (the picture that scales). Props: zoomScale (1.5),
// trackZoom (sends "ev_btn_zoom" on every tap; true).
#pragma once

#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"

class CosplayPreview : public engine::Button {
public:
    static constexpr float ZOOM_SECONDS = 0.25f;

    CosplayPreview() : engine::Button("CosplayPreview") {}
    const char* TypeName() const override { return "CosplayPreview"; }

    void OnClickPointerDown();
    // Zoom off at once, the picture back to 1.
    void ResetZoom();
    bool IsZoomed() const { return _isClickPreview; }
    engine::Node* Picture() const { return imgDollPreview; }

    void ApplyProps(const nlohmann::json& props, engine::PrefabContext& context) override;
    void Bind(engine::PrefabBinder& binder) override;

private:
    engine::Node* imgDollPreview = nullptr;
    engine::Tween _zoom;
    float _zoomScale = 1.5f;
    bool _trackZoom = true;
    bool _isClickPreview = false;
};
