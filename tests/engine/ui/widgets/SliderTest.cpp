/*
 * Checks that a Slider turns pointer positions and set values into a clamped value from 0 to 1,
 * and that its fill and handle follow. The fixture constructor builds the slider with both
 * children and records reported values in changes. Pointer input takes effect immediately, so no
 * test steps a frame. The last test loads a slider from prefab JSON instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/resources/Prefab.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Widgets.h"
#include "engine/ui/widgets/UiFixture.h"

namespace engine {
namespace {

using testing_ui::UiFixture;

// A 400-unit track at the canvas centre: x from -200 (0) to 200 (1).
class SliderTest : public UiFixture {
protected:
    SliderTest() {
        slider = Make<Slider>(scene.Root(), {0, 0}, {400, 40}, "Strength");
        fill = Make<Node>(slider, {0, 0}, {0, 0}, "Fill");
        // Both horizontal anchors start at 0, an empty fill, and the slider moves them with the
        // value. The vertical ones stretch the fill over the slider's height.
        fill->Rect().anchorMin = {0, 0};
        fill->Rect().anchorMax = {0, 1};
        handle = Make<Node>(slider, {0, 0}, {30, 30}, "Handle");
        slider->SetFill(fill);
        slider->SetHandle(handle);
        slider->onValueChanged.push_back([this](float v) { changes.push_back(v); });
    }
    Slider* slider;
    Node* fill;
    Node* handle;
    std::vector<float> changes;
};

TEST_F(SliderTest, ValueIsClampedAndOnlyRealChangesNotify) {
    struct Case {
        float set;
        float value;
        bool notifies;
    } cases[] = {
        {0.3f, 0.3f, true}, {0.3f, 0.3f, false}, {-0.5f, 0.0f, true}, {-2.0f, 0.0f, false},
        {1.5f, 1.0f, true}, {1.0f, 1.0f, false}, {NAN, 1.0f, false},  {0.0f, 0.0f, true},
    };
    // Each case starts from the value the previous one left, so order matters: -0.5 notifies
    // because it moves 0.3 to 0, while -2.0 clamps to the same 0 and stays silent.
    for (const Case& c : cases) {
        changes.clear();
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->Value(), c.value) << c.set;
        EXPECT_EQ(changes.size(), c.notifies ? 1u : 0u) << c.set;
        if (c.notifies) {
            EXPECT_FLOAT_EQ(changes[0], c.value);
        }
    }
    slider->SetValueWithoutNotify(0.7f);
    EXPECT_FLOAT_EQ(slider->Value(), 0.7f);
    // The single entry comes from the last case of the loop, so the silent setter added none.
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(SliderTest, PressJumpsAndDragFollowsClampedToTheTrack) {
    // 100 units from the left end of a 400-unit track: 100 / 400 = 0.25. The press alone sets the
    // value.
    input.PointerDown({-100, 0});
    EXPECT_FLOAT_EQ(slider->Value(), 0.25f);
    input.PointerMove({-95, 5});  // under the drag threshold: no change yet
    EXPECT_FLOAT_EQ(slider->Value(), 0.25f);
    input.PointerMove({100, 0});
    EXPECT_FLOAT_EQ(slider->Value(), 0.75f);
    input.PointerMove({300, 50});  // off the end
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
    input.PointerMove({350, 50});  // still past it: no new event
    input.PointerUp({350, 50});
    // One entry per distinct value: the move under the threshold and the second one past the end
    // add nothing.
    EXPECT_EQ(changes, (std::vector<float>{0.25f, 0.75f, 1.0f}));
}

TEST_F(SliderTest, FillAndHandleFollowTheValue) {
    slider->SetValue(0.4f);
    EXPECT_FLOAT_EQ(fill->Rect().anchorMax.x, 0.4f);
    EXPECT_FLOAT_EQ(fill->Rect().anchorMin.x, 0.0f);
    EXPECT_FLOAT_EQ(fill->Rect().anchorMax.y, 1.0f) << "the cross axis stays as authored";
    EXPECT_NEAR(handle->WorldPosition().x, -200.0f + 0.4f * 400.0f, 1e-3f);
    EXPECT_NEAR(fill->WorldRect().w, 160.0f, 1e-3f);

    // Changing direction moves the fill and handle at once and keeps the value at 0.4, so the fill
    // now covers 0.6 to 1.
    slider->SetDirection(Slider::Direction::RightToLeft);
    EXPECT_FLOAT_EQ(fill->Rect().anchorMin.x, 0.6f);
    EXPECT_FLOAT_EQ(fill->Rect().anchorMax.x, 1.0f);
    EXPECT_NEAR(handle->WorldPosition().x, 200.0f - 0.4f * 400.0f, 1e-3f);
    input.PointerDown({100, 0});  // a quarter from the right end
    EXPECT_FLOAT_EQ(slider->Value(), 0.25f);
    input.PointerUp({100, 0});
}

TEST_F(SliderTest, VerticalSliderReadsFromTheBottom) {
    // Turns the track upright, with y from -200 to 200, so a press at 100 reads 300 / 400 = 0.75.
    slider->Rect().sizeDelta = {40, 400};
    slider->SetDirection(Slider::Direction::BottomToTop);
    input.PointerDown({0, 100});
    EXPECT_FLOAT_EQ(slider->Value(), 0.75f);
    input.PointerUp({0, 100});
    EXPECT_NEAR(handle->WorldPosition().y, 100.0f, 1e-3f);
}

TEST_F(SliderTest, NotInteractableIgnoresThePointer) {
    slider->SetInteractable(false);
    input.PointerDown({100, 0});
    input.PointerMove({150, 0});
    input.PointerUp({150, 0});
    EXPECT_FLOAT_EQ(slider->Value(), 0.0f);
    EXPECT_TRUE(changes.empty());
}

TEST(SliderPrefab, BindsOptionalChildrenAndClampsItsValue) {
    RegisterEngineTypes();
    // The value is above the range, the handle is a nested path and no fill exists, which is
    // allowed and leaves Fill null.
    auto json = std::make_shared<const nlohmann::json>(nlohmann::json::parse(R"({
        "type": "Slider", "name": "Alpha", "props": {"value": 3, "handle": "Area/Knob"},
        "children": [{"name": "Area", "children": [{"name": "Knob"}]}]
    })"));
    std::unique_ptr<Node> node = Prefab::InstantiateJson(json, "Test/Alpha");
    auto* slider = dynamic_cast<Slider*>(node.get());
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->Value(), 1.0f);
    EXPECT_EQ(slider->Fill(), nullptr);
    EXPECT_EQ(slider->Handle(), node->Find("Area/Knob"));
    // The clamped value is applied to the handle's anchor during loading, without a SetValue call.
    EXPECT_FLOAT_EQ(node->Find("Area/Knob")->Rect().anchorMin.x, 1.0f);
}

}  // namespace
}  // namespace engine
