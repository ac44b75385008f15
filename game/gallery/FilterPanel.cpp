/*
 * Tints the framed doll and keeps the choice in the profile. A tap goes from the swatch to the
 * panel's ChangeFilterColor, which stores the colour and recolours the overlay; the swatch then
 * moves the tick to itself. A slider move comes in through OnSliderChangeValue and changes the
 * strength under the current colour. Init must follow Bind, because it deals the colours out to
 * the buttons found there.
 */
#include "game/gallery/FilterPanel.h"

#include "engine/resources/Prefab.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "game/data/Configs.h"
#include "game/data/Slave.h"
#include "game/data/UserData.h"
#include "game/gallery/CaptureFrame.h"
#include "game/shell/SFXManager.h"

void BtnFilterController::Bind(engine::PrefabBinder& binder) {
    engine::Button::Bind(binder);
    binder.Bind(this, "Swatch", _btnFilterImage);
    binder.Bind(this, "Tick", _filterTick);
    AddListener([this] { OnClick(); });
}

void BtnFilterController::Init(FilterPanel* filterPanel, FilterColor filterColor) {
    _filterPanel = filterPanel;
    _filterColor = filterColor;
    UserData* user = UserData::Instance();
    ShowFilterTick(user && user->currentColorFilter == filterColor);
}

void BtnFilterController::OnClick() {
    if (!_filterPanel)
        return;
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(Configs::SOUND_INDEX::BUTTON);
    _filterPanel->ChangeFilterColor(_filterColor);
    // Clearing includes this button, so its own tick has to be set afterwards.
    _filterPanel->TurnOffAllBtnFilterTick();
    ShowFilterTick(true);
}

void BtnFilterController::ShowFilterTick(bool isShow) {
    if (_filterTick)
        _filterTick->SetActive(isShow);
}

bool BtnFilterController::IsTickShown() const {
    return _filterTick && _filterTick->ActiveSelf();
}

void FilterPanel::Bind(engine::PrefabBinder& binder) {
    // Bound in number order, because Init derives a button's colour from its position in the list.
    for (int i = 0; i < FILTER_COUNT; ++i) {
        BtnFilterController* button = nullptr;
        if (binder.Bind(this, "Filter" + std::to_string(i), button))
            _listBtnFilterController.push_back(button);
    }
}

void FilterPanel::Init(CaptureFrame* captureFrame, engine::Slider* slider) {
    _captureFrame = captureFrame;
    _filterAlphaSlider = slider;
    UserData* user = UserData::Instance();
    if (_filterAlphaSlider) {
        // Init can run again on a later visit; a second listener would run the handler twice for
        // one slider move.
        if (!_listening) {
            _listening = true;
            _filterAlphaSlider->onValueChanged.push_back([this](float) { OnSliderChangeValue(); });
        }
        // Set before ChangeFilterColor, which reads the slider. It is set silently because the
        // handler would still see the previous colour here, and with None it would overwrite the
        // stored strength with 0.
        _filterAlphaSlider->SetValueWithoutNotify(user ? user->currentAlphaFilter : 1.0f);
    }
    ChangeFilterColor(user ? user->currentColorFilter : FilterColor::None);
    for (size_t i = 0; i < _listBtnFilterController.size(); ++i)
        _listBtnFilterController[i]->Init(this, static_cast<FilterColor>(i));
}

void FilterPanel::ChangeFilterColor(FilterColor filterColor) {
    _currentFilterColor = filterColor;
    if (UserData* user = UserData::Instance())
        user->currentColorFilter = filterColor;
    const float strength = _filterAlphaSlider ? _filterAlphaSlider->Value() : 0.0f;
    if (_captureFrame)
        Slave::ChangeFilterImageColor(_captureFrame->FilterImage(), filterColor,
                                      strength * Configs::MAX_CAPTURE_ALPHA);
}

void FilterPanel::OnSliderChangeValue() {
    const float value = _filterAlphaSlider ? _filterAlphaSlider->Value() : 0.0f;
    UserData* user = UserData::Instance();
    // Under None the slider's position is ignored: a move to 0.7 stores strength 0 and gives
    // overlay alpha 0. Under a colour the same move stores 0.7 and gives 0.7 x MAX_CAPTURE_ALPHA.
    const bool none = _currentFilterColor == FilterColor::None;
    if (user)
        user->currentAlphaFilter = none ? 0.0f : value;
    if (_captureFrame)
        Slave::ChangeFilterImageColor(_captureFrame->FilterImage(), _currentFilterColor,
                                      none ? 0.0f : value * Configs::MAX_CAPTURE_ALPHA);
}

void FilterPanel::TurnOffAllBtnFilterTick() {
    for (BtnFilterController* button : _listBtnFilterController)
        button->ShowFilterTick(false);
}
