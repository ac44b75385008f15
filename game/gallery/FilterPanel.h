// The colour filter choice of the photo screen: one button per FilterColor
// and the strength slider. The chosen colour and strength are the profile's
// run-time values (UserData::currentColorFilter / currentAlphaFilter), which
// the gallery popup and a new avatar set before the screen opens.
//
// Overlay alpha = slider value x Configs::MAX_CAPTURE_ALPHA, 0 for None.
// Prefab ("Filters"): children Filter0..Filter4 (BtnFilterController, button i
// standing for FilterColor i). The slider lives beside the panel and is handed
// over in Init.
#pragma once

#include <vector>

#include "engine/ui/Button.h"
#include "game/data/FilterColor.h"

namespace engine {
class Image;
class Slider;
}  // namespace engine
class CaptureFrame;
class FilterPanel;

class BtnFilterController : public engine::Button {
public:
    BtnFilterController() : engine::Button("BtnFilter") {}
    const char* TypeName() const override { return "BtnFilterController"; }

    // The colour argument is the swatch's own; the swatch keeps the layout's colour.
    void Init(FilterPanel* filterPanel, FilterColor filterColor);
    void OnClick();
    void ShowFilterTick(bool isShow);
    bool IsTickShown() const;
    FilterColor Color() const { return _filterColor; }

    void Bind(engine::PrefabBinder& binder) override;

private:
    engine::Image* _btnFilterImage = nullptr;
    engine::Node* _filterTick = nullptr;
    FilterColor _filterColor = FilterColor::None;
    FilterPanel* _filterPanel = nullptr;
};

class FilterPanel : public engine::Node {
public:
    static constexpr int FILTER_COUNT = 5;

    FilterPanel() : engine::Node("Filters") {}
    const char* TypeName() const override { return "FilterPanel"; }

    // Takes the profile's filter: the slider shows its strength, the overlay its colour, the tick its button.
    void Init(CaptureFrame* captureFrame, engine::Slider* slider);
    // The overlay takes colour c at the slider's strength; the stored strength is left alone.
    void ChangeFilterColor(FilterColor filterColor);
    // The slider's change handler.
    void OnSliderChangeValue();
    void TurnOffAllBtnFilterTick();

    FilterColor CurrentFilterColor() const { return _currentFilterColor; }
    const std::vector<BtnFilterController*>& Buttons() const { return _listBtnFilterController; }

    void Bind(engine::PrefabBinder& binder) override;

private:
    engine::Slider* _filterAlphaSlider = nullptr;
    std::vector<BtnFilterController*> _listBtnFilterController;
    FilterColor _currentFilterColor = FilterColor::None;
    CaptureFrame* _captureFrame = nullptr;
    bool _listening = false;
};
