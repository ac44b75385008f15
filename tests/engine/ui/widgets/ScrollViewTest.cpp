/*
 * Drives a ScrollView with simulated pointer input and stepped frames, and checks where its
 * content ends up. Build creates the view, its layout and its rows, and has to run first because
 * scroll and content are null until then. Positions are read as the normalized value, 1 at the top
 * of a vertical list and 0 at the left of a horizontal one, and as content edges in canvas units.
 * Springs and flings need time, so those tests step frames before checking. The last test skips
 * the fixture and loads from prefab JSON.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/resources/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "engine/ui/widgets/UiFixture.h"

namespace engine {
namespace {

using testing_ui::UiFixture;

constexpr float kDt = 1.0f / 60.0f;

// A 400 x 600 viewport at the canvas centre (y from -300 to 300) with a
// column of 100-unit rows that fits its height, pinned to the top.
class ScrollViewTest : public UiFixture {
protected:
    void Build(int rows, ScrollView::Direction direction = ScrollView::Direction::Vertical) {
        scroll = Make<ScrollView>(scene.Root(), {0, 0}, {400, 600}, "List");
        scroll->SetDirection(direction);
        bool vertical = direction == ScrollView::Direction::Vertical;
        if (vertical) {
            content = Make<VerticalLayout>(scroll, {0, 0}, {0, 0}, "Content");
            // Anchors span the viewport's width and the pivot sits on its top edge, so the height
            // added by the fit grows downwards and the first row stays at the top.
            content->Rect().anchorMin = {0, 1};
            content->Rect().anchorMax = {1, 1};
            content->Rect().pivot = {0.5f, 1};
            content->verticalFit = LayoutGroup::FitMode::PreferredSize;
        } else {
            content = Make<HorizontalLayout>(scroll, {0, 0}, {0, 0}, "Content");
            content->Rect().anchorMin = {0, 0};
            content->Rect().anchorMax = {0, 1};
            content->Rect().pivot = {0, 0.5f};
            content->horizontalFit = LayoutGroup::FitMode::PreferredSize;
        }
        for (int i = 0; i < rows; ++i) {
            Node* row = content->Add<Node>("Row" + std::to_string(i));
            row->Rect().sizeDelta = vertical ? Vec2{400, 100} : Vec2{100, 600};
        }
        scroll->SetContent(content);
        // Sizes the content at once, so its edges can be read before a frame is stepped.
        content->ForceLayout();
        // Build can run twice in a test, but each run subscribes to a new ScrollView, so a change
        // is not recorded twice.
        scroll->onValueChanged.push_back([this](float v) { changes.push_back(v); });
    }
    // Content edges in canvas space (the scroll view sits at the origin unscaled).
    float ContentTop() const { return content->WorldRect().y + content->WorldRect().h; }
    float ContentBottom() const { return content->WorldRect().y; }
    float ContentLeft() const { return content->WorldRect().x; }

    ScrollView* scroll = nullptr;
    LayoutGroup* content = nullptr;
    std::vector<float> changes;
};

TEST_F(ScrollViewTest, NormalizedPositionRoundTripsAndClamps) {
    Build(20);  // 2000 tall in a 600 viewport: 1400 of travel
    struct Case {
        float set;
        float expected;
        float contentTop;
    } cases[] = {
        {1.0f, 1.0f, 300.0f},   {0.0f, 0.0f, 1700.0f}, {0.25f, 0.25f, 1350.0f}, {0.5f, 0.5f, 1000.0f},
        {-0.5f, 0.0f, 1700.0f}, {1.7f, 1.0f, 300.0f},  {NAN, 1.0f, 300.0f},  // ignored: stays where the
                                                                             // previous case left it
    };
    // The top edge is 300 + (1 - value) * 1400, so 0.25 gives 300 + 1050 = 1350. The order of the
    // cases matters: the NAN one expects the 1.0 left by 1.7.
    for (const Case& c : cases) {
        scroll->SetNormalizedPosition(c.set);
        EXPECT_NEAR(scroll->NormalizedPosition(), c.expected, 1e-4f) << c.set;
        EXPECT_NEAR(ContentTop(), c.contentTop, 1e-2f) << c.set;
    }
}

TEST_F(ScrollViewTest, ShortContentRestsAtTheStartInBothDirections) {
    struct Case {
        ScrollView::Direction direction;
        float expected;
    } cases[] = {{ScrollView::Direction::Vertical, 1.0f}, {ScrollView::Direction::Horizontal, 0.0f}};
    for (const Case& c : cases) {
        // The previous list is removed completely before the next is built, so two lists never
        // share the canvas. The old pointer must not be used between the flush and Build.
        if (scroll) {
            scroll->Destroy();
            scene.FlushDestroyed();
        }
        Build(3, c.direction);  // 300 long in a 600 (400) viewport
        // With no travel there is nothing to divide the range over, so each value set reads back
        // as the start: 1 for vertical, 0 for horizontal.
        for (float set : {0.0f, 0.4f, 1.0f}) {
            scroll->SetNormalizedPosition(set);
            EXPECT_FLOAT_EQ(scroll->NormalizedPosition(), c.expected);
        }
        if (c.direction == ScrollView::Direction::Vertical) {
            EXPECT_NEAR(ContentTop(), 300.0f, 1e-3f);
        } else {
            EXPECT_NEAR(ContentLeft(), -200.0f, 1e-3f);
        }
        // Dragged away, it comes back to the start.
        Vec2 along = c.direction == ScrollView::Direction::Vertical ? Vec2{0, 150} : Vec2{150, 0};
        Drag({0, 0}, along, 5);
        // Two seconds give the spring time to settle. The edge checks below allow 0.1 because it
        // may stop slightly off.
        StepFor(2.0f);
        EXPECT_FLOAT_EQ(scroll->NormalizedPosition(), c.expected);
        if (c.direction == ScrollView::Direction::Vertical) {
            EXPECT_NEAR(ContentTop(), 300.0f, 0.1f);
        } else {
            EXPECT_NEAR(ContentLeft(), -200.0f, 0.1f);
        }
    }
}

TEST_F(ScrollViewTest, HorizontalZeroIsTheLeft) {
    Build(10, ScrollView::Direction::Horizontal);  // 1000 wide in 400: 600 of travel
    scroll->SetNormalizedPosition(0.0f);
    EXPECT_NEAR(ContentLeft(), -200.0f, 1e-3f);
    scroll->SetNormalizedPosition(1.0f);
    EXPECT_NEAR(ContentLeft(), -800.0f, 1e-3f);
    // Dragging left moves towards the end.
    scroll->SetNormalizedPosition(0.0f);
    // 300 of the 600 units of travel, hence 0.5. The sign is opposite to the vertical case, where
    // the value falls as the content moves away from its start.
    Drag({0, 0}, {-300, 0}, 10);
    EXPECT_NEAR(scroll->NormalizedPosition(), 0.5f, 1e-3f);
}

TEST_F(ScrollViewTest, ContentFollowsTheDragExactlyInsideTheEnds) {
    Build(20);
    Drag({0, -200}, {0, 200}, 8);
    // The finger moves 400 units up, so the top goes from 300 to 700. The whole distance counts,
    // including the part that first turns the press into a drag.
    EXPECT_NEAR(ContentTop(), 700.0f, 1e-3f);
    EXPECT_NEAR(scroll->NormalizedPosition(), 1.0f - 400.0f / 1400.0f, 1e-4f);
    EXPECT_FALSE(changes.empty());
}

TEST_F(ScrollViewTest, PullPastTheTopIsDampedAndSpringsBack) {
    Build(20);
    // The pointer is driven by hand here because the stretch has to be measured while the finger
    // is still down.
    input.PointerDown({0, 0});
    Step(kDt);
    input.PointerMove({0, -150});
    Step(kDt);
    input.PointerMove({0, -300});
    // Holding still keeps the release from carrying drag speed, so the frames after it show the
    // spring alone.
    StepFor(0.5f);  // the finger rests before letting go
    // The gap between the viewport's top edge and the content's. The finger moved 300 units, so a
    // value under 200 shows the damping.
    float pulled = 300.0f - ContentTop();
    EXPECT_GT(pulled, 0.0f);
    EXPECT_LT(pulled, 200.0f) << "beyond the end the content lags the finger";
    EXPECT_FLOAT_EQ(scroll->NormalizedPosition(), 1.0f) << "reads clamped while stretched";
    input.PointerUp({0, -300});

    float previous = pulled;
    for (int i = 0; i < 12; ++i) {
        Step(kDt);
        float now = 300.0f - ContentTop();
        EXPECT_LE(now, previous + 1e-3f) << "springs straight back, frame " << i;
        previous = now;
    }
    StepFor(1.0f);
    EXPECT_NEAR(ContentTop(), 300.0f, 1e-3f);
    // An exact zero: the spring has to end its motion, not just become very slow.
    EXPECT_EQ(scroll->Velocity(), 0.0f);
}

TEST_F(ScrollViewTest, ClampedListNeverPassesTheEnds) {
    Build(20);
    scroll->SetMovementType(ScrollView::MovementType::Clamped);
    Drag({0, 0}, {0, -300}, 6);
    EXPECT_NEAR(ContentTop(), 300.0f, 1e-3f);
    // Moves to the far end so the upward drag tests the other limit, where the content's bottom
    // must stay on the viewport's bottom at -300.
    scroll->SetNormalizedPosition(0.0f);
    Drag({0, 0}, {0, 400}, 6);
    EXPECT_FLOAT_EQ(scroll->NormalizedPosition(), 0.0f);
    EXPECT_NEAR(ContentBottom(), -300.0f, 1e-3f);
}

TEST_F(ScrollViewTest, FlingCoastsSlowsAndStops) {
    Build(200);
    // 200 rows leave 19400 units of travel, so the middle has 9700 on either side and the fling
    // cannot reach an end.
    scroll->SetNormalizedPosition(0.5f);
    // 30 units a frame upwards: 1800 units a second.
    Drag({0, -150}, {0, 150}, 10);
    ASSERT_GT(scroll->Velocity(), 1000.0f);
    float top = ContentTop();
    float speed = scroll->Velocity();
    Step(kDt);
    EXPECT_GT(ContentTop(), top) << "keeps moving after the release";
    // The comparison is strict, so a frame that keeps the same speed fails as well.
    for (int i = 0; i < 30; ++i) {
        Step(kDt);
        EXPECT_LT(scroll->Velocity(), speed);
        speed = scroll->Velocity();
    }
    StepFor(8.0f);
    // Decay alone would still leave about 0.00007 units a second after this time, so an exact zero
    // requires a cut-off at low speed.
    EXPECT_EQ(scroll->Velocity(), 0.0f);
    float rest = ContentTop();
    Step(kDt);
    EXPECT_EQ(ContentTop(), rest);
    // Deceleration 0.135 a second: a 1800/s fling travels about 1800 / ln(1/0.135) ~ 900 units.
    EXPECT_GT(rest - top, 500.0f);
    // The band is wide around 900 because the distance depends on how the release speed is
    // measured and on the frame step.
    EXPECT_LT(rest - top, 1300.0f);
}

TEST_F(ScrollViewTest, FlingIntoTheEndBouncesBackInside) {
    Build(20);
    scroll->SetNormalizedPosition(0.1f);  // 140 above the bottom end
    // The finger travels 300 units with 140 left, so the release happens past the end with speed
    // still pointing outwards. The spring has to overcome that and return.
    Drag({0, -150}, {0, 150}, 10);
    StepFor(3.0f);
    EXPECT_EQ(scroll->Velocity(), 0.0f);
    EXPECT_FLOAT_EQ(scroll->NormalizedPosition(), 0.0f);
    EXPECT_NEAR(ContentBottom(), -300.0f, 0.1f);
}

TEST_F(ScrollViewTest, PressOrStopMovementHaltsAFling) {
    Build(200);
    scroll->SetNormalizedPosition(0.5f);
    Drag({0, -150}, {0, 150}, 10);
    Step(kDt);
    ASSERT_GT(scroll->Velocity(), 0.0f);
    // A press without any movement is enough to stop the fling, and the content stays put while
    // the finger is held.
    input.PointerDown({0, 0});
    Step(kDt);
    EXPECT_EQ(scroll->Velocity(), 0.0f);
    float top = ContentTop();
    Step(kDt);
    EXPECT_EQ(ContentTop(), top);
    input.PointerUp({0, 0});

    Drag({0, -150}, {0, 150}, 10);
    // Called straight after the release with no frame between, so the fling is cancelled before it
    // has moved the content.
    scroll->StopMovement();
    top = ContentTop();
    Step(kDt);
    EXPECT_EQ(ContentTop(), top);
}

TEST_F(ScrollViewTest, ValueChangedOnlyWhenTheContentMoves) {
    Build(20);
    // Drops anything reported during setup, so the idle half second is judged on its own.
    changes.clear();
    StepFor(0.5f);
    EXPECT_TRUE(changes.empty());
    scroll->SetNormalizedPosition(0.5f);
    // The callback runs inside the setter, as no frame is stepped here. Setting the same value
    // again below must add nothing.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_NEAR(changes[0], 0.5f, 1e-4f);
    scroll->SetNormalizedPosition(0.5f);
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(ScrollViewTest, ButtonInsideClicksOnTapButNotWhenDragged) {
    Build(20);
    int clicks = 0;
    Node* row = content->Find("Row1");  // second row: canvas y 200 .. 100
    auto* button = Make<Button>(row, {0, 0}, {300, 80}, "Btn");
    button->AddListener([&] { ++clicks; });
    Tap({0, 150});
    EXPECT_EQ(clicks, 1);

    // Starts on the button, then the scroll view takes over the gesture: the click is dropped, the
    // pressed state is cleared and the content moves the full 200 units, from 300 to 500.
    Drag({0, 150}, {0, 350}, 8);
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(ContentTop(), 500.0f, 1e-3f);
    EXPECT_FALSE(button->IsPressed());
}

TEST_F(ScrollViewTest, RowsAddedLaterGrowTheContent) {
    Build(3);
    EXPECT_FLOAT_EQ(scroll->NormalizedPosition(), 1.0f);
    // Twelve rows make 1200 units, so travel goes from none to 600 and the top ends at 300 + 600 =
    // 900.
    for (int i = 3; i < 12; ++i)
        content->Add<Node>("Row" + std::to_string(i))->Rect().sizeDelta = {400, 100};
    scroll->SetNormalizedPosition(0.0f);  // sees the new rows without waiting for a frame
    EXPECT_NEAR(ContentBottom(), -300.0f, 1e-3f);
    EXPECT_NEAR(ContentTop(), 900.0f, 1e-3f);
}

TEST(ScrollViewPrefab, BindsContentAndRejectsAMissingOne) {
    // The type names in the JSON must be registered before a prefab can be instantiated from them.
    RegisterEngineTypes();
    auto good = std::make_shared<const nlohmann::json>(nlohmann::json::parse(R"({
        "type": "ScrollView", "name": "Tabs",
        "props": {"direction": "Horizontal", "movementType": "Clamped", "decelerationRate": 0.2, "content": "Strip"},
        "children": [{"type": "HorizontalLayout", "name": "Strip", "props": {"horizontalFit": "PreferredSize"}}]
    })"));
    std::unique_ptr<Node> node = Prefab::InstantiateJson(good, "Test/Tabs");
    auto* scroll = dynamic_cast<ScrollView*>(node.get());
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->Content(), node->Find("Strip"));
    EXPECT_EQ(scroll->GetDirection(), ScrollView::Direction::Horizontal);
    EXPECT_EQ(scroll->GetMovementType(), ScrollView::MovementType::Clamped);
    EXPECT_FLOAT_EQ(scroll->decelerationRate, 0.2f);

    // Without a "content" property the child is looked up as "Content". None exists, so loading
    // returns null and the error names the path it tried.
    auto missing = std::make_shared<const nlohmann::json>(nlohmann::json::parse(
        R"({"type": "ScrollView", "name": "List", "children": [{"name": "Viewport"}]})"));
    std::string error;
    EXPECT_EQ(Prefab::InstantiateJson(missing, "Test/List", &error), nullptr);
    EXPECT_NE(error.find("List/Content"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
