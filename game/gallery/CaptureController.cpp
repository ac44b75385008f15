/*
 * Shows the doll in a frame with a filter, then either writes it out as a picture or stores its
 * look in the player's gallery. A photo passes through three stages: the click hides the controls,
 * a posted task renders and brings them back, and the saver's callback announces the result. The
 * flag _capturing is set from the click to the render and turns further save clicks away. The
 * posted task and the saver's callback both check the node's life token first. Storing an avatar
 * involves no rendering; it saves the outfit and leaves for the home screen.
 */
#include "game/gallery/CaptureController.h"

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/platform/Platform.h"
#include "engine/resources/Prefab.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/data/LevelProgress.h"
#include "game/data/Slave.h"
#include "game/data/TaskAdvance.h"
#include "game/data/UserData.h"
#include "game/doll/DollController.h"
#include "game/gallery/CaptureFrame.h"
#include "game/gallery/FilterPanel.h"
#include "game/gallery/GalleryUi.h"
#include "game/gallery/LookImport.h"
#include "game/gallery/PhotoSaver.h"
#include "game/shell/Localization.h"
#include "game/shell/MainView.h"
#include "game/shell/UIManager.h"
#include "sdk/MediationManager.h"
#include "sdk/SDKManager.h"

namespace {

constexpr const char* kTag = "Capture";

}  // namespace

CaptureController::CaptureController() : _saver(std::make_unique<PhotoSaver>()) {}

// The saver finishes the photos already handed over before the screen goes.
CaptureController::~CaptureController() = default;

void CaptureController::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "Frame", _captureFrame);
    binder.Bind(this, "FrameDecor", frameImage2);
    binder.Bind(this, "Filters", _filterPanel);
    binder.Bind(this, "SliderStrength", _slider);
    binder.Bind(this, "Status", _status);
    if (binder.Bind(this, "Frames", _frameButtons)) {
        // The first number without a button ends the search, so the names must run from Frame0
        // without a gap: after Frame0, Frame1 and Frame3, the last would get no listener.
        for (int i = 0;; ++i) {
            auto* button = _frameButtons->FindAs<engine::Button>("Frame" + std::to_string(i));
            if (!button)
                break;
            button->AddListener([this, i] { OnClickFrame(i); });
        }
    }
    struct Entry {
        const char* path;
        void (CaptureController::*handler)();
    };
    const Entry buttons[] = {{"BtnBack", &CaptureController::OnClickButtonBack},
                             {"BtnMirror", &CaptureController::OnClickButtonFlip},
                             {"BtnSave", &CaptureController::OnClickButtonCapture},
                             {"BtnSaveAvatar", &CaptureController::OnClickButtonSaveAvatar}};
    for (const Entry& entry : buttons) {
        engine::Button* button = nullptr;
        if (binder.Bind(this, entry.path, button)) {
            // The handler is copied into the listener because the table is local to this method.
            button->AddListener([this, handler = entry.handler] { (this->*handler)(); });
            // Collected so that ShowControls can hide them; the frame buttons are hidden through
            // their parent instead.
            layButtons.push_back(button);
        }
    }
}

void CaptureController::Init(const std::vector<std::string>& dollData, int indexDollEdit) {
    // A negative index stands for a new look; from 0 up it names the gallery avatar that saving
    // will replace.
    _indexDollEdit = indexDollEdit;
    if (_captureFrame) {
        _captureFrame->Init(dollData);
        // Applies the frame's current index again now that the doll data is in. The filter panel
        // comes after, as it works on this frame.
        _captureFrame->SetFrame(_captureFrame->FrameIndex());
    }
    if (_filterPanel)
        _filterPanel->Init(_captureFrame, _slider);
    if (frameImage2)
        frameImage2->SetActive(true);
    if (_status)
        _status->SetActive(false);
}

void CaptureController::OnClickFrame(int index) {
    GalleryUi::ButtonSound();
    if (_captureFrame)
        _captureFrame->SetFrame(index);
}

void CaptureController::OnClickButtonFlip() {
    GalleryUi::ButtonSound();
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_btn_reflect");
    if (_captureFrame)
        _captureFrame->FlipDoll();
}

void CaptureController::OnClickButtonBack() {
    GalleryUi::ButtonSound();
    Show(false);
    GalleryUi::LoadCollapsibleBanner();
}

std::string CaptureController::PhotoName() {
    return "Photo" + Slave::GetDateTime() + ".png";
}

void CaptureController::ShowControls(bool isShow) {
    for (engine::Button* button : layButtons)
        button->SetActive(isShow);
    if (_filterPanel)
        _filterPanel->SetActive(isShow);
    if (_slider)
        _slider->SetActive(isShow);
    if (_frameButtons)
        _frameButtons->SetActive(isShow);
}

void CaptureController::OnClickButtonCapture() {
    // A second click before the render would queue another photo, so it is dropped.
    if (_capturing)
        return;
    GalleryUi::ButtonSound();
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_btn_download");
    NimbrelSDK::MediationManager::IsSkipResumeAds = true;
    _capturing = true;
    ShowControls(false);
    if (frameImage2)
        frameImage2->SetActive(false);
    if (_status)
        _status->SetActive(false);
    // The picture is drawn at the start of the next frame, once this one has shown the screen without
    // its controls; the node may be gone by then.
    std::weak_ptr<void> life = LifeToken();
    engine::MainThread::Post([this, life] {
        if (life.lock())
            RenderPhoto();
    });
}

void CaptureController::RenderPhoto() {
    engine::App* app = engine::RunContext::Current().app;
    // Stays empty without an app or a frame; it still goes to the saver, whose result decides what
    // the player is told.
    engine::PixelBuffer pixels;
    if (app && _captureFrame)
        pixels = app->RenderOffscreen(_captureFrame->WorldRect(), this);
    // The picture is already in the buffer, so the controls can return without waiting for the
    // file.
    ShowControls(true);
    _capturing = false;
    imageName = PhotoName();
    engine::Platform* platform = engine::RunContext::Current().platform;
    const std::string album = platform ? platform->ProductName() : "";
    LOG_INFO(kTag, "photo %s: %dx%d handed to the writer", imageName.c_str(), pixels.width, pixels.height);
    // The photo carries its look, so whoever gets it can wear it (LookImport reads it back).
    std::vector<engine::PngNote> notes;
    // Without a doll the photo is still saved, only without a look attached.
    if (_captureFrame && _captureFrame->DollCapture()) {
        notes.push_back(
            {LookImport::PHOTO_NOTE_KEY, LookImport::ShareCode(UserData::ConvertListToStringSkinData(
                                             _captureFrame->DollCapture()->GetDollData()))});
    }
    std::weak_ptr<void> life = LifeToken();
    // Pixels and notes are moved into the saver and must not be used after this call, which is why
    // the size is logged before it.
    _saver->Save(
        std::move(pixels), imageName, album, platform,
        [this, life](const PhotoSaver::Result& result) {
            // Writing can outlast the screen; in that case neither the daily task nor the notice
            // follows.
            if (!life.lock())
                return;
            // A result without a path is a failed save: it shows the failure text and does not
            // advance the task.
            if (result.savedPath)
                AdvanceDailyTask(TaskId::SAVE_PHOTO);
            Announce(result.savedPath ? TOAST_SAVED : TOAST_FAILED);
        },
        std::move(notes));
    // The result text later replaces this one, which relies on the callback running after Save has
    // returned; a callback inside Save would have its text overwritten here.
    if (_status) {
        _status->SetText(Localization::Str(SAVING_TEXT));
        _status->SetActive(true);
    }
}

void CaptureController::Announce(const char* textKey) {
    const std::string message = Localization::Str(textKey);
    if (_status) {
        _status->SetText(message);
        _status->SetActive(true);
    }
    // The text is copied into the callback, so nothing of this screen is read when it fires, and
    // the UIManager is looked up only then.
    Slave::DelayToCallCallback(TOAST_DELAY_SECONDS, [message] {
        if (UIManager* ui = UIManager::Instance())
            ui->ShowToast(message);
    }).SetTarget(this);
}

void CaptureController::OnClickButtonSaveAvatar() {
    UserData* user = UserData::Instance();
    // Leaves before the sound and the event, so a click that cannot save has no effect at all.
    if (!user || !_captureFrame || !_captureFrame->DollCapture())
        return;
    GalleryUi::ButtonSound();
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_btn_save");
    DollController* doll = _captureFrame->DollCapture();
    const std::vector<std::string> outfit = doll->GetDollData();
    // Must come before the gallery is changed, because the entry below is built from PlayerSkin
    // and not from the outfit itself.
    user->SavePlayerSkin(outfit);
    doll->LogEventTotalItem(outfit);
    GalleryData& gallery = user->galleryData;
    // An index of -1 adds an avatar without comment. An index of 3 overwrites entry 3 if it
    // exists; if it has gone, a warning is logged and the look is added, so the player's work is
    // kept.
    if (_indexDollEdit >= 0 && gallery.GetDollByIndex(_indexDollEdit)) {
        gallery.EditDoll(_indexDollEdit, user->PlayerSkin(), user->currentColorFilter,
                         user->currentAlphaFilter);
    } else {
        if (_indexDollEdit >= 0)
            LOG_WARN(kTag, "avatar %d being edited is gone; the look is saved as a new avatar",
                     _indexDollEdit);
        gallery.AddDoll(user->PlayerSkin(), "Player", user->currentColorFilter, user->currentAlphaFilter);
    }
    RecordCompletedLevel();
    AdvanceDailyTask(TaskId::SAVE_AVATAR);
    Show(false);
    if (MainView* view = MainView::Instance())
        view->ShowHome(FromToHome::DressUp);
    GalleryUi::LoadCollapsibleBanner();
    user->SetNumWin(user->NumWin() + 1);
    // Reads the count after it was raised: a player with 4 wins is stored with 5 and sends
    // win_level_5.
    NimbrelSDK::SDKManager::AddTrackingEvent("win_level_" + std::to_string(user->NumWin()));
}
