// The widget gallery (`dollatelier --scene WidgetGallery`): every engine
// widget on a few pages, so a look at its screenshots tells whether the
// engine is right. The prefab (content/layouts/WidgetGallery.json) holds the
// layout; this behaviour wires the parts together:
//   - the pager: tab buttons and a horizontal ScrollView of pages that snaps
//     to the nearest page when a drag ends; pages out of view are not drawn;
//   - the Buttons page: a tap counter, a disabled button, an icon button, an
//     input field that greets by name, a slider driving a label, a grid, a mask;
//   - the List page: 200 pooled rows (RecyclingList);
//   - the Fills page: radial and horizontal fills on looping tweens;
//   - the Tweens page: one lane per ease, built from a lane template;
//   - the Skeleton page: the sample skeleton with composed skins and its idle
//     loop, and a button that fires a particle burst.
// Node paths (WidgetGallery/Pages/Content/<Page>/...) are used by scripts.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"

namespace engine {

class Button;
class Image;
class InputField;
class ParticleEmitter;
class RecyclingList;
class ScrollView;
class SkeletonGraphic;
class Slider;
class Text;

class WidgetGallery : public Node {
public:
    static constexpr int kPageCount = 6;
    // Page node names, in pager order.
    static const std::array<const char*, kPageCount>& PageNames();

    explicit WidgetGallery(std::string name = "WidgetGallery");
    const char* TypeName() const override { return "WidgetGallery"; }

    // The page the pager rests on (or is heading for).
    int CurrentPage() const { return _page; }
    // Moves the pager to a page (clamped); animated unless told otherwise.
    void ShowPage(int page, bool animate = true);
    int TapCount() const { return _taps; }
    int BurstCount() const { return _bursts; }

    void Bind(PrefabBinder& binder) override;
    void Start() override;
    void Update(float deltaTime) override;
    void Layout() override;

private:
    void BuildLanes();
    void StartLoops();
    void SelectTab(int page);
    void SetSkinLook(int look);
    void UpdateListInfo();
    static void SetTextIfChanged(Text* text, const std::string& value);

    ScrollView* _pages = nullptr;
    Node* _pagesContent = nullptr;
    std::array<Node*, kPageCount> _pageNodes{};
    std::array<Button*, kPageCount> _tabs{};
    Text* _pageLabel = nullptr;

    Button* _btnNormal = nullptr;
    Button* _btnIcon = nullptr;
    Node* _heart = nullptr;
    Text* _tapCount = nullptr;
    Text* _likeLabel = nullptr;
    InputField* _nameField = nullptr;
    Text* _greeting = nullptr;
    Slider* _slider = nullptr;
    Text* _sliderValue = nullptr;
    Node* _stripes = nullptr;

    RecyclingList* _list = nullptr;
    Text* _listInfo = nullptr;

    Image* _radial = nullptr;
    Image* _horizontal = nullptr;
    Image* _vertical = nullptr;
    Text* _radialLabel = nullptr;
    Text* _horizontalLabel = nullptr;

    Node* _lanes = nullptr;
    Node* _laneTemplate = nullptr;

    SkeletonGraphic* _doll = nullptr;
    std::array<Button*, 3> _skinButtons{};
    Text* _skinLabel = nullptr;
    Button* _btnBurst = nullptr;
    ParticleEmitter* _sparkles = nullptr;
    Text* _burstLabel = nullptr;

    int _page = 0;
    int _taps = 0;
    int _bursts = 0;
    bool _liked = false;
    bool _wasDragging = false;
    Tween _pageTween;
    int _listBuiltShown = -1;
};

}  // namespace engine
