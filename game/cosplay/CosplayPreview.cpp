/*
 * Toggles a picture between normal and enlarged size on each tap, with _isClickPreview holding the
 * state that the next tap reverses.
 */
#include "game/cosplay/CosplayPreview.h"

#include "engine/resources/Prefab.h"
#include "engine/resources/PrefabJson.h"
#include "engine/tween/Tweens.h"
#include "sdk/SDKManager.h"

void CosplayPreview::ApplyProps(const nlohmann::json& props, engine::PrefabContext& context) {
    engine::Button::ApplyProps(props, context);
    _zoomScale = engine::PropFloatIn(props, "zoomScale", _zoomScale, 1.0f, 4.0f, context);
    _trackZoom = engine::PropBool(props, "trackZoom", _trackZoom, context);
}

void CosplayPreview::Bind(engine::PrefabBinder& binder) {
    engine::Button::Bind(binder);
    binder.Bind(this, "ImgDollPreview", imgDollPreview);
    AddListener([this] { OnClickPointerDown(); });
}

void CosplayPreview::OnClickPointerDown() {
    _isClickPreview = !_isClickPreview;
    if (imgDollPreview) {
        // A tap during a running zoom replaces that tween, so two tweens never pull the scale in
        // opposite directions.
        _zoom.Kill();
        _zoom = engine::DOScale(imgDollPreview, _isClickPreview ? _zoomScale : 1.0f, ZOOM_SECONDS);
    }
    if (_trackZoom)
        NimbrelSDK::SDKManager::AddTrackingEvent("ev_btn_zoom");
}

void CosplayPreview::ResetZoom() {
    _isClickPreview = false;
    // The tween is killed before the scale is set, or its next step would overwrite the reset.
    _zoom.Kill();
    if (imgDollPreview)
        imgDollPreview->Rect().localScale = {1.0f, 1.0f};
}
