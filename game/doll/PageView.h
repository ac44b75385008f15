// Pages a horizontal strip: each page is `itemsPerPage` active children of
// the strip (the play screen's tab bar: four tabs a page). The player drags or
// presses next / previous; the strip settles on a page (a quarter second with
// the default smoothing) and, 0.3 s after a page change, the play screen
// opens the first tab of the page current at that moment. On the last page
// the current mode's action button pulses.
//
// Prefab props: scroll (path from the parent to the ScrollView), itemsPerPage,
// smooting, sensitivity, isTabHome, btnNext, btnPrevious, imgDisableBtnNext,
// imgDisableBtnPrevious, btnBattle, btnDressUp, btnCosplay (paths from the
// parent; all optional but scroll).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/tween/Sequence.h"
#include "game/data/Configs.h"

namespace engine {
class Button;
class ScrollView;
}  // namespace engine

class PageView : public engine::Node {
public:
    static constexpr float PAGE_CHANGE_DELAY = 0.3f;
    static constexpr float PULSE_SCALE = 1.1f;
    static constexpr float PULSE_UP_SECONDS = 0.6f;
    static constexpr float PULSE_DOWN_SECONDS = 0.4f;
    // Distances closer than this count as equal when picking the nearest page.
    static constexpr float TIE_TOLERANCE = 1e-5f;
    // Far more tabs than a bar shows; a larger page size is refused.
    static constexpr int MAX_ITEMS_PER_PAGE = 1000;

    explicit PageView(std::string name = "PageView") : Node(std::move(name)) {}
    const char* TypeName() const override { return "PageView"; }

    // The tab count is not used: the strip's active children make the pages.
    void InitializedPageView(int totalTab, Configs::GAME_MODE mode);
    // The last page shows only in dress-up (it holds the backdrop tabs).
    void setTotalPage(Configs::GAME_MODE mode);
    void pageTo(int index, bool imediatly);
    void UpdateStateButton();
    void OnClickNextTab();
    void OnClickPreviousTab();
    void OnBeginDrag();
    void OnEndDrag();

    // Recomputes the page positions from the strip's active children.
    void UpdatePositionEachIndex();
    int CurrentPageIndex() const { return currentPageIndex; }
    int TotalPages() const { return _currentTotalTab; }
    const std::vector<float>& PagePositions() const { return posList; }
    float TargetPosition() const { return targethorizontal; }
    bool IsSettling() const { return !stopMove; }
    // The page nearest to a normalised position (the lower page on a tie).
    int NearestPage(float position) const;
    engine::ScrollView* Scroll() const { return rect; }

    float smooting = 4.0f;
    float sensitivity = 0.0f;
    bool isTabHome = false;

    void Update(float deltaTime) override;
    void OnEnable() override;
    void ApplyProps(const nlohmann::json& props, engine::PrefabContext& context) override;
    void Bind(engine::PrefabBinder& binder) override;

private:
    void SetPageIndex(int index);
    int ActiveChildren() const;

    engine::ScrollView* rect = nullptr;
    engine::Node* content = nullptr;
    float targethorizontal = 0.0f;
    bool isDrag = false;
    std::vector<float> posList;
    int currentPageIndex = -1;
    float startDragHorizontal = 0.0f;
    bool stopMove = true;
    float startTime = 0.0f;
    int _itemsPerPage = 1;
    engine::Button* btnNext = nullptr;
    engine::Button* btnPrevious = nullptr;
    engine::Node* imgDisableBtnNext = nullptr;
    engine::Node* imgDisableBtnPrevious = nullptr;
    engine::Node* btnBattle = nullptr;
    engine::Node* btnDressUp = nullptr;
    engine::Node* btnCosplay = nullptr;
    int _currentTotalTab = 0;
    Configs::GAME_MODE _currentMode = Configs::GAME_MODE::DRESS_UP;
    std::string _scrollPath;
    std::array<std::string, 7> _paths;
    std::array<engine::Sequence, 3> _pulses;
};
