/*
 * Runs a six-page widget demo. Bind turns prefab paths into raw pointers, then Start hooks
 * listeners to those nodes, builds the ease lanes and starts the looping tweens, so Bind has to
 * come first. The tabs, Start and the end of a drag in Update all change pages through ShowPage,
 * which keeps _page, the tab colours, the label and the scroll position in step. Layout sizes the
 * pages to the viewport and hides those scrolled out; ShowPage also calls it before moving the
 * pager.
 */
#include "engine/samples/WidgetGallery.h"

#include <algorithm>
#include <cmath>

#include "engine/fx/ParticleEmitter.h"
#include "engine/resources/Prefab.h"
#include "engine/samples/RecyclingList.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/WidgetTweens.h"

namespace engine {
namespace {

// The interface palette.
constexpr Color kPink = Color::FromRgba(0xFF8FB8FF);
constexpr Color kLilac = Color::FromRgba(0xB9A2FFFF);
constexpr Color kMint = Color::FromRgba(0x7FE3C8FF);
constexpr Color kPeach = Color::FromRgba(0xFFC4A3FF);
constexpr Color kPlum = Color::FromRgba(0x4A2C5AFF);

// Same order as PageNames, since one page number indexes both arrays; reorder them together.
constexpr std::array<const char*, WidgetGallery::kPageCount> kPageTitles = {
    "Buttons and input", "Pooled list",      "Text in five scripts",
    "Image fills",       "Tween playground", "Skeleton and particles"};

struct NamedEase {
    Ease ease;
    const char* name;
};
constexpr NamedEase kEases[] = {
    {Ease::Linear, "Linear"},           {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},         {Ease::InOutSine, "InOutSine"},
    {Ease::InQuad, "InQuad"},           {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},     {Ease::InCubic, "InCubic"},
    {Ease::OutCubic, "OutCubic"},       {Ease::InOutCubic, "InOutCubic"},
    {Ease::InBack, "InBack"},           {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},     {Ease::InCirc, "InCirc"},
    {Ease::OutCirc, "OutCirc"},         {Ease::InOutCirc, "InOutCirc"},
    {Ease::InExpo, "InExpo"},           {Ease::OutExpo, "OutExpo"},
    {Ease::InOutExpo, "InOutExpo"},     {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"},   {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBounce, "InBounce"},       {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"},
};

constexpr const char* kRowDetails[] = {"Pooled, recycled off screen", "An image and two texts",
                                       "Drag to scroll, fling to glide", "Clipped to the viewport"};
constexpr Color kRowColors[] = {kPink, kLilac, kMint, kPeach};

constexpr const char* kSkinNames[] = {"Skin: plain", "Skin: dress", "Skin: dress + hat"};

// A drag that moved the pager this far (in pages) turns the page.
constexpr float kTurnThreshold = 0.08f;
constexpr float kPageSeconds = 0.35f;

std::string Percent(float fraction) {
    return std::to_string(static_cast<int>(std::lround(fraction * 100))) + "%";
}

}  // namespace

// These double as node names: Bind derives Pages/Content/List and Tabs/TabList from "List", so a
// rename here needs both prefab nodes renamed.
const std::array<const char*, WidgetGallery::kPageCount>& WidgetGallery::PageNames() {
    static constexpr std::array<const char*, kPageCount> kNames = {"Buttons", "List",   "Text",
                                                                   "Fills",   "Tweens", "Skeleton"};
    return kNames;
}

WidgetGallery::WidgetGallery(std::string name) : Node(std::move(name)) {}

void WidgetGallery::Bind(PrefabBinder& binder) {
    binder.Bind(this, "Pages", _pages);
    binder.Bind(this, "Pages/Content", _pagesContent);
    binder.Bind(this, "Header/PageLabel", _pageLabel);
    for (int i = 0; i < kPageCount; ++i) {
        std::string name = PageNames()[i];
        binder.Bind(this, "Pages/Content/" + name, _pageNodes[i]);
        binder.Bind(this, "Tabs/Tab" + name, _tabs[i]);
    }
    const std::string buttons = "Pages/Content/Buttons/";
    binder.Bind(this, buttons + "ButtonsCard/BtnNormal", _btnNormal);
    binder.Bind(this, buttons + "ButtonsCard/BtnIcon", _btnIcon);
    binder.Bind(this, buttons + "ButtonsCard/BtnIcon/Heart", _heart);
    binder.Bind(this, buttons + "ButtonsCard/TapCount", _tapCount);
    binder.Bind(this, buttons + "ButtonsCard/LikeLabel", _likeLabel);
    binder.Bind(this, buttons + "InputCard/NameField", _nameField);
    binder.Bind(this, buttons + "InputCard/Greeting", _greeting);
    binder.Bind(this, buttons + "SliderCard/VolumeSlider", _slider);
    binder.Bind(this, buttons + "SliderCard/SliderValue", _sliderValue);
    binder.Bind(this, buttons + "MaskCard/MaskDemo/Stripes", _stripes);

    binder.Bind(this, "Pages/Content/List/ListView", _list);
    binder.Bind(this, "Pages/Content/List/ListInfo", _listInfo);

    const std::string fills = "Pages/Content/Fills/";
    binder.Bind(this, fills + "RadialCard/Radial", _radial);
    binder.Bind(this, fills + "RadialCard/RadialLabel", _radialLabel);
    binder.Bind(this, fills + "BarCard/Horizontal", _horizontal);
    binder.Bind(this, fills + "BarCard/HorizontalLabel", _horizontalLabel);
    binder.Bind(this, fills + "BarCard/Vertical", _vertical);

    binder.Bind(this, "Pages/Content/Tweens/Lanes", _lanes);
    binder.Bind(this, "Pages/Content/Tweens/LaneTemplate", _laneTemplate);

    const std::string skeleton = "Pages/Content/Skeleton/";
    binder.Bind(this, skeleton + "Stage/Doll", _doll);
    binder.Bind(this, skeleton + "Skins/SkinPlain", _skinButtons[0]);
    binder.Bind(this, skeleton + "Skins/SkinDress", _skinButtons[1]);
    binder.Bind(this, skeleton + "Skins/SkinDressHat", _skinButtons[2]);
    binder.Bind(this, skeleton + "SkinLabel", _skinLabel);
    binder.Bind(this, skeleton + "BtnBurst", _btnBurst);
    binder.Bind(this, skeleton + "BtnBurst/Sparkles", _sparkles);
    binder.Bind(this, skeleton + "BurstLabel", _burstLabel);
    if (_laneTemplate)
        _laneTemplate->SetActive(false);
}

void WidgetGallery::Start() {
    for (int i = 0; i < kPageCount; ++i)
        _tabs[i]->AddListener([this, i] { ShowPage(i); });

    _btnNormal->AddListener([this] {
        ++_taps;
        _tapCount->SetText(_taps == 1 ? "Tapped 1 time" : "Tapped " + std::to_string(_taps) + " times");
    });
    _btnIcon->AddListener([this] {
        _liked = !_liked;
        _heart->color = _liked ? kPink : Color::White();
        _likeLabel->SetText(_liked ? "Liked!" : "Like");
        DOKill(_heart);
        // A quick second tap can come in mid-pop, with the scale away from 1; the reset makes
        // every pop start from the same size.
        _heart->Rect().localScale = {1, 1};
        Sequence::Create()
            .Append(DOScale(_heart, 1.35f, 0.1f))
            .Append(DOScale(_heart, 1.0f, 0.3f).SetEase(Ease::OutBack));
    });
    // Serves as the listener and is also called once below, so the label is right before the first
    // edit. The slider's volume lambda is used the same way.
    auto greet = [this](const std::string& name) {
        _greeting->SetText(name.empty() ? "Hello, stranger!" : "Hello, " + name + "!");
    };
    _nameField->onValueChanged.push_back(greet);
    greet(_nameField->GetText());
    auto volume = [this](float v) { _sliderValue->SetText("Volume " + Percent(v)); };
    _slider->onValueChanged.push_back(volume);
    volume(_slider->Value());

    // Row nodes are reused for other indices, so each part is set on every call, or a recycled row
    // would keep old content. Index 5 shows "Row 6" with detail and colour 1 (5 % 4).
    _list->bindRow = [](Node* row, int index) {
        if (auto* label = row->FindAs<Text>("Label"))
            label->SetText("Row " + std::to_string(index + 1));
        if (auto* detail = row->FindAs<Text>("Detail"))
            detail->SetText(kRowDetails[index % 4]);
        if (Node* icon = row->Find("Icon"))
            icon->color = kRowColors[index % 4];
        if (auto* number = row->FindAs<Text>("Icon/Number"))
            number->SetText(std::to_string(index + 1));
    };
    _list->Refresh();

    for (int i = 0; i < 3; ++i)
        _skinButtons[i]->AddListener([this, i] { SetSkinLook(i); });
    SetSkinLook(2);
    _btnBurst->AddListener([this] {
        ++_bursts;
        _sparkles->Stop();
        _sparkles->Clear();
        _sparkles->Play();
        _burstLabel->SetText("Bursts: " + std::to_string(_bursts));
    });

    BuildLanes();
    StartLoops();
    ShowPage(_page, false);
}

void WidgetGallery::BuildLanes() {
    for (const NamedEase& e : kEases) {
        std::unique_ptr<Node> copy = _laneTemplate->Clone();
        // What makes Clone fail lies in the template, not in the ease, so one failure ends the
        // loop instead of repeating for all 25 entries.
        if (!copy)
            return;  // logged by Clone
        Node* lane = _lanes->AddChild(std::move(copy));
        lane->SetName(std::string("Lane") + e.name);
        // The clone copied the inactive state that Bind gave the template.
        lane->SetActive(true);
        if (auto* label = lane->FindAs<Text>("Name"))
            label->SetText(e.name);
        Node* track = lane->Find("Track");
        Node* dot = lane->Find("Track/Dot");
        if (!track || !dot)
            continue;
        // The dot runs from the track's left end to its right end and back, on the lane's ease.
        float inset = dot->Size().x * 0.5f;
        // Anchored to the track's left middle, x counts from its left edge. With a centred pivot,
        // a 40 wide dot on a 400 wide track runs from 20 to 380. Both ends are computed here once,
        // so a later resize of the track does not move them.
        dot->Rect().anchorMin = dot->Rect().anchorMax = {0, 0.5f};
        dot->Rect().anchoredPosition = {inset, 0};
        DOAnchorPos(dot, {track->Size().x - inset, 0}, 1.5f).SetEase(e.ease).SetLoops(-1, LoopType::Yoyo);
    }
}

void WidgetGallery::StartLoops() {
    // Sweeps an image between empty and full without end. From(0) fixes the start, so the fill
    // amount set in the prefab does not shorten the sweep.
    auto fill = [](Image* image, float seconds, Ease ease) {
        DOFillAmount(
            image, [image] { return image->FillAmount(); }, [image](float v) { image->SetFillAmount(v); },
            1.0f, seconds)
            .From(0.0f)
            .SetEase(ease)
            .SetLoops(-1, LoopType::Yoyo);
    };
    fill(_radial, 2.4f, Ease::InOutSine);
    fill(_horizontal, 2.0f, Ease::OutBounce);
    fill(_vertical, 1.6f, Ease::InOutQuad);
    // The end point is relative to where the stripes stand now: starting at x = 100 they swing to
    // -160 and back.
    Vec2 at = _stripes->Rect().anchoredPosition;
    DOAnchorPos(_stripes, at + Vec2{-260, 0}, 3.0f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
}

void WidgetGallery::ShowPage(int page, bool animate) {
    // Lets callers step past either end: Update may ask for page -1 or 6, which become 0 and 5.
    page = std::clamp(page, 0, kPageCount - 1);
    _page = page;
    SelectTab(page);
    _pageLabel->SetText(std::to_string(page + 1) + " / " + std::to_string(kPageCount) + "  " +
                        kPageTitles[page]);
    Layout();  // pages placed before the position is read
    // A slide still running would keep writing the scroll position against the new slide or jump.
    _pageTween.Kill();
    // The first page sits at 0 and the last at 1, so the divisor is the number of steps between
    // pages: page 2 is at 2 / 5 = 0.4. This needs kPageCount to be at least 2.
    float to = static_cast<float>(page) / (kPageCount - 1);
    if (!animate) {
        _pages->SetNormalizedPosition(to);
        return;
    }
    ScrollView* pages = _pages;
    _pageTween = Tween::To([pages] { return pages->NormalizedPosition(); },
                           [pages](float v) { pages->SetNormalizedPosition(v); }, to, kPageSeconds)
                     .SetEase(Ease::OutCubic)
                     .SetTarget(pages);
}

void WidgetGallery::SelectTab(int page) {
    for (int i = 0; i < kPageCount; ++i) {
        bool selected = i == page;
        if (Node* bg = _tabs[i]->Find("Bg"))
            bg->color = selected ? kPink : Color::White();
        if (Node* label = _tabs[i]->Find("Label"))
            label->color = selected ? Color::White() : kPlum;
    }
}

// look must be 0, 1 or 2, because it indexes kLooks, kSkinNames and _skinButtons alike. The empty
// list at 0 is the plain look.
void WidgetGallery::SetSkinLook(int look) {
    static const std::vector<std::string> kLooks[] = {{}, {"Dress/Dress01"}, {"Dress/Dress01", "Hat/Hat01"}};
    _doll->SetSkinComposed(kLooks[look]);
    _skinLabel->SetText(kSkinNames[look]);
    for (int i = 0; i < 3; ++i) {
        if (Node* bg = _skinButtons[i]->Find("Bg"))
            bg->color = i == look ? kLilac : Color::White();
        if (Node* label = _skinButtons[i]->Find("Label"))
            label->color = i == look ? Color::White() : kPlum;
    }
}

// Update calls this every frame while the rounded text changes less often: 0.501 and 0.504 both
// read "50%", so the second needs no SetText.
void WidgetGallery::SetTextIfChanged(Text* text, const std::string& value) {
    if (text->GetText() != value)
        text->SetText(value);
}

// _listBuiltShown starts at -1, which no real count equals, so the first call fills the label even
// if no rows are built yet.
void WidgetGallery::UpdateListInfo() {
    if (_list->BuiltRows() == _listBuiltShown)
        return;
    _listBuiltShown = _list->BuiltRows();
    _listInfo->SetText(std::to_string(_list->RowCount()) + " rows, " + std::to_string(_listBuiltShown) +
                       " row nodes built");
}

void WidgetGallery::Update(float /*deltaTime*/) {
    // Snap the pager when a drag lets go: a small pull turns one page, a long one lands on the nearest.
    bool dragging = _pages->IsDragging();
    if (dragging)
        _pageTween.Kill();
    // True only in the first frame after a drag ends, since _wasDragging still holds the previous
    // frame's state.
    if (_wasDragging && !dragging) {
        // Scroll position in pages: 0.3 * 5 = 1.5 is midway between pages 1 and 2.
        float at = _pages->NormalizedPosition() * (kPageCount - 1);
        int target = _page;
        // Distance is taken from _page, which a drag leaves unchanged. From page 1, letting go at
        // 1.05 returns to 1, 1.1 passes the threshold and goes to 2, and 3.4 rounds to 3.
        if (std::fabs(at - _page) > 1.0f) {
            target = static_cast<int>(std::lround(at));
        } else if (at > _page + kTurnThreshold) {
            target = _page + 1;
        } else if (at < _page - kTurnThreshold) {
            target = _page - 1;
        }
        // Called even when the target is the current page, because the slide back to its exact
        // position is what undoes a short pull.
        ShowPage(target);
    }
    _wasDragging = dragging;

    SetTextIfChanged(_radialLabel, Percent(_radial->FillAmount()));
    SetTextIfChanged(_horizontalLabel, Percent(_horizontal->FillAmount()));
    UpdateListInfo();
}

void WidgetGallery::Layout() {
    if (!_pages || !_pagesContent)
        return;
    // Pages side by side, each as large as the viewport; only those in view are drawn.
    Vec2 view = _pages->Size();
    RectTransform& content = _pagesContent->Rect();
    // The height is 0 because the anchors below already stretch the content over the full viewport
    // height; a 400 wide viewport gives a width of 2400.
    Vec2 contentSize{view.x * kPageCount, 0};
    // The content's x is the scroll offset, so it goes back to 0 only when the anchors or pivot
    // had to be corrected. Resetting it on each call would undo all scrolling.
    if (!(content.anchorMin == Vec2{0, 0}) || !(content.anchorMax == Vec2{0, 1}) ||
        !(content.pivot == Vec2{0, 0.5f})) {
        content.anchorMin = {0, 0};
        content.anchorMax = {0, 1};
        content.pivot = {0, 0.5f};
        content.anchoredPosition = {0, 0};
    }
    if (!(content.sizeDelta == contentSize))
        content.sizeDelta = contentSize;
    float left = content.anchoredPosition.x;
    for (int i = 0; i < kPageCount; ++i) {
        RectTransform& rt = _pageNodes[i]->Rect();
        Vec2 at{view.x * i, 0};
        if (!(rt.anchorMin == Vec2{0, 0}) || !(rt.anchorMax == Vec2{0, 1}) || !(rt.pivot == Vec2{0, 0.5f})) {
            rt.anchorMin = {0, 0};
            rt.anchorMax = {0, 1};
            rt.pivot = {0, 0.5f};
        }
        if (!(rt.anchoredPosition == at))
            rt.anchoredPosition = at;
        if (!(rt.sizeDelta == Vec2{view.x, 0}))
            rt.sizeDelta = {view.x, 0};
        float pageLeft = left + at.x;
        // With a 400 wide view and left = -600, pages 1 and 2 start at -200 and 200 and are in
        // view, while page 3 at 600 is out. The half unit stops a neighbour that merely touches
        // the edge from counting as visible.
        bool inView = pageLeft < view.x - 0.5f && pageLeft + view.x > 0.5f;
        // Alpha rather than SetActive: hidden pages stay active, so scrolling fires no OnEnable or
        // OnDisable on them.
        _pageNodes[i]->alpha = inView ? 1.0f : 0.0f;
    }
}

}  // namespace engine
