/*
 * Drives a button with simulated pointer input and state changes, then reads back clicks, scale
 * and colours. The fixture stacks an image and a label under the button and counts clicks through
 * a listener, so the tests share that counter and the image's colour. Press effects begin at
 * pointer down and end at pointer up or when the button stops being interactable, which makes the
 * order of those calls matter. The prefab tests build the button from JSON instead, after
 * registering the types the JSON names.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/resources/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "engine/ui/widgets/UiFixture.h"

namespace engine {
namespace {

using testing_ui::UiFixture;

class ButtonTest : public UiFixture {
protected:
    ButtonTest() {
        button = Make<Button>(scene.Root(), {0, 0}, {300, 120}, "Btn");
        background = Make<Image>(button, {0, 0}, {300, 120}, "Background");
        background->color = Color{1.0f, 0.5f, 0.2f, 1.0f};
        label = Make<Text>(button, {0, 0}, {300, 120}, "Label");
        button->AddListener([this] { ++clicks; });
    }
    Button* button;
    Image* background;
    Text* label;
    int clicks = 0;
};

TEST_F(ButtonTest, ClicksThroughItsChildGraphicAndLabel) {
    Tap({0, 0});  // lands on the label (no raycast target) over the background image
    EXPECT_EQ(clicks, 1);
    // The first tap reached the button by way of its child image, so both must stop being raycast
    // targets before a tap can miss.
    button->SetRaycastTarget(false);
    background->SetRaycastTarget(false);
    Tap({0, 0});
    EXPECT_EQ(clicks, 1) << "nothing left to hit";
}

TEST_F(ButtonTest, NotInteractableNeitherClicksNorPresses) {
    int downs = 0;
    button->onPointerDown.push_back([&] { ++downs; });
    button->SetInteractable(false);
    Tap({0, 0});
    // A click made from code obeys the same rule as a tap, so the counter stays at 0 after both.
    button->Click();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(downs, 0);
    button->SetInteractable(true);
    Tap({0, 0});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs, 1);
}

TEST_F(ButtonTest, BecomingNotInteractableMidPressEndsThePressWithoutAClick) {
    int ups = 0;
    button->onPointerUp.push_back([&] { ++ups; });
    button->SetPressScale(0.85f);
    input.PointerDown({0, 0});
    // Disabling has to finish the press itself: it sends the pointer up and puts the scale back at
    // once. The later release must then add neither a second up nor a click.
    button->SetInteractable(false);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(button->Rect().localScale, (Vec2{1, 1}));
    input.PointerUp({0, 0});
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, PressScaleIsOffByDefaultAndRestoredOnRelease) {
    input.PointerDown({0, 0});
    EXPECT_EQ(button->Rect().localScale, (Vec2{1, 1}));
    input.PointerUp({0, 0});

    // An authored scale other than 1 shows that the press multiplies it: 2 * 0.85 = 1.7. Release
    // goes back to 2, not to 1.
    button->Rect().localScale = {2, 2};
    button->SetPressScale(0.85f);
    input.PointerDown({0, 0});
    EXPECT_FLOAT_EQ(button->Rect().localScale.x, 1.7f);
    input.PointerUp({0, 0});
    EXPECT_EQ(button->Rect().localScale, (Vec2{2, 2}));
}

TEST_F(ButtonTest, TintMultipliesTheTargetGraphicAndGivesItsColourBack) {
    const Color base = background->color;
    button->SetInteractable(false);
    EXPECT_EQ(button->TargetGraphic(), background) << "first child that is a raycast target";
    EXPECT_EQ(background->color, base * button->disabledColor);
    button->SetInteractable(true);
    EXPECT_EQ(background->color, base);

    input.PointerDown({0, 0});
    EXPECT_EQ(background->color, base * button->pressedColor);
    input.PointerUp({0, 0});
    EXPECT_EQ(background->color, base);

    // The change is made while the button is interactable and shows its base colour, so the
    // disabling that follows has no tint to apply.
    button->SetTransition(Button::Transition::None);
    button->SetInteractable(false);
    EXPECT_EQ(background->color, base);
}

TEST_F(ButtonTest, ColourSetByGameWhileTintedBecomesTheNewBase) {
    button->SetInteractable(false);
    background->color = Color{0, 1, 0, 1};  // game recolours a disabled button
    // Enabling must not write back the colour remembered from before the tint, or the green set in
    // between would be lost.
    button->SetInteractable(true);
    EXPECT_EQ(background->color, (Color{0, 1, 0, 1}));
}

TEST_F(ButtonTest, ListenerMayClearTheListenersWhileTheClickRuns) {
    int second = 0;
    button->RemoveAllListeners();
    // On the first tap this listener empties the list and adds another, yet the old second
    // listener still runs, giving 1. The second tap finds just the replacement, giving 1 + 10 =
    // 11.
    button->AddListener([&] {
        button->RemoveAllListeners();
        button->AddListener([&] { second += 10; });
    });
    button->AddListener([&] { ++second; });
    Tap({0, 0});
    EXPECT_EQ(second, 1) << "this click runs the list as it was";
    Tap({0, 0});
    EXPECT_EQ(second, 11);
}

TEST_F(ButtonTest, DestroyedTargetGraphicIsForgotten) {
    button->SetTargetGraphic(background);
    background->Destroy();
    // Destroy() is followed by a flush, and the button is examined after it, when the image is
    // gone and a kept pointer would dangle.
    scene.FlushDestroyed();
    EXPECT_EQ(button->TargetGraphic(), nullptr);
    button->SetInteractable(false);  // must not touch the deleted image
    Tap({0, 0});
    EXPECT_EQ(clicks, 0);
}

TEST(ButtonPrefab, PropsAndTargetGraphicPath) {
    RegisterEngineTypes();
    auto json = std::make_shared<const nlohmann::json>(nlohmann::json::parse(R"({
        "type": "Button", "name": "BtnPlay",
        "props": {"interactable": false, "pressScale": 0.85, "transition": "ColorTint", "targetGraphic": "Art/Face"},
        "children": [{"type": "Node", "name": "Art", "children": [{"type": "Image", "name": "Face"}]}]
    })"));
    std::unique_ptr<Node> node = Prefab::InstantiateJson(json, "Test/BtnPlay");
    auto* button = dynamic_cast<Button*>(node.get());
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->Interactable());
    EXPECT_FLOAT_EQ(button->PressScale(), 0.85f);
    // The path is looked up from the button itself, through the plain node "Art", so the children
    // have to exist when it is resolved.
    EXPECT_EQ(button->TargetGraphic(), node->Find("Art/Face"));
    // The tint is already applied on load. It equals disabledColor exactly because the image's own
    // colour is white, which leaves a product unchanged.
    EXPECT_EQ(node->Find("Art/Face")->color, button->disabledColor);
}

TEST(ButtonPrefab, MissingTargetGraphicAndBadTransitionAreLoadErrors) {
    RegisterEngineTypes();
    auto missing = std::make_shared<const nlohmann::json>(
        nlohmann::json::parse(R"({"type": "Button", "name": "B", "props": {"targetGraphic": "Nope"}})"));
    std::string error;
    EXPECT_EQ(Prefab::InstantiateJson(missing, "Test/B", &error), nullptr);
    // The message joins the button's name and the path that was not found.
    EXPECT_NE(error.find("B/Nope"), std::string::npos) << error;

    auto bad = std::make_shared<const nlohmann::json>(
        nlohmann::json::parse(R"({"type": "Button", "name": "B", "props": {"transition": "Sparkle"}})"));
    EXPECT_EQ(Prefab::InstantiateJson(bad, "Test/B", &error), nullptr);
    EXPECT_NE(error.find("transition"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
