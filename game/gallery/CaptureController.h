// The photo screen: the current outfit on a framed doll with a colour filter,
// a strength slider, a choice of frames and a mirror. "Take photo" renders the
// frame off-screen at canvas size, crops it and saves a PNG into the album on
// a worker thread while the screen stays usable; "Save avatar" stores the
// outfit in the gallery (a new entry, or the one being edited) and goes home.
//
// Prefab (Capture/Capture): children "Frame" (CaptureFrame), "FrameDecor"
// (the border around the frame, hidden while a photo is taken), "Filters"
// (FilterPanel), "SliderStrength" (Slider), "Frames" (Frame0.. buttons), the
// buttons "BtnBack", "BtnMirror", "BtnSave" (take photo), "BtnSaveAvatar", and
// "Status" (Text: what the last photo came to).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "game/data/Singleton.h"

namespace engine {
class Slider;
class Text;
}  // namespace engine
class CaptureFrame;
class FilterPanel;
class PhotoSaver;

class CaptureController : public Singleton<CaptureController> {
public:
    // Text keys of what the status line and the toast say.
    static constexpr const char* TOAST_SAVED = "cap_saved";
    static constexpr const char* TOAST_FAILED = "cap_failed";
    static constexpr const char* SAVING_TEXT = "cap_saving";
    static constexpr float TOAST_DELAY_SECONDS = 0.1f;

    CaptureController();
    ~CaptureController() override;
    const char* TypeName() const override { return "CaptureController"; }

    void Init(const std::vector<std::string>& dollData, int indexDollEdit);
    void Show(bool isShow) { SetActive(isShow); }
    void OnClickButtonCapture();
    void OnClickButtonSaveAvatar();
    void OnClickButtonFlip();
    void OnClickButtonBack();
    void OnClickFrame(int index);

    // "Photo" + local ddMMyyyyHHmmss + ".png".
    static std::string PhotoName();

    int IndexDollEdit() const { return _indexDollEdit; }
    // A photo is being rendered (the controls are hidden until its pixels are read).
    bool IsCapturing() const { return _capturing; }
    PhotoSaver& Saver() { return *_saver; }
    const std::string& ImageName() const { return imageName; }
    CaptureFrame* Frame() const { return _captureFrame; }
    FilterPanel* Filters() const { return _filterPanel; }

    void Bind(engine::PrefabBinder& binder) override;

private:
    void ShowControls(bool isShow);
    void RenderPhoto();
    void Announce(const char* textKey);

    CaptureFrame* _captureFrame = nullptr;
    FilterPanel* _filterPanel = nullptr;
    engine::Slider* _slider = nullptr;
    engine::Node* _frameButtons = nullptr;
    engine::Node* frameImage2 = nullptr;
    engine::Text* _status = nullptr;
    std::vector<engine::Button*> layButtons;
    std::string imageName;
    int _indexDollEdit = -1;
    bool _capturing = false;
    std::unique_ptr<PhotoSaver> _saver;
};
