// Pointer dispatch through the real scene: which node a press reaches, when
// a press is a click and when a drag, and the input system's own lifetime.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/InputSystem.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Mask.h"
#include "engine/ui/widgets/UiFixture.h"

namespace engine {
namespace {

using testing_ui::UiFixture;

// A raycast target that logs what reaches it.
class Probe : public Node {
public:
    Probe(std::string name, std::vector<std::string>* log,
          unsigned handlers = kPointerDown | kPointerUp | kPointerClick | kPointerDrag)
        : Node(std::move(name)), _log(log) {
        SetPointerHandlers(handlers);
    }
    bool IsRaycastTarget() const override { return true; }
    void OnPointerDown(const PointerEvent&) override { _log->push_back("down:" + Name()); }
    void OnPointerUp(const PointerEvent&) override { _log->push_back("up:" + Name()); }
    void OnPointerClick(const PointerEvent&) override { _log->push_back("click:" + Name()); }
    void OnBeginDrag(const PointerEvent&) override { _log->push_back("begin:" + Name()); }
    void OnDrag(const PointerEvent&) override { _log->push_back("drag:" + Name()); }
    void OnEndDrag(const PointerEvent&) override { _log->push_back("end:" + Name()); }

private:
    std::vector<std::string>* _log;
};

// Layout (canvas units, centres):
//   Background: whole canvas.
//   Mask at (0, 0) 200x200 holding Inside, 600x600: only the masked part is hit.
//   Lower and Upper overlap around (300, 300); Upper is the later sibling.
//   Under at (-300, -300) with an inactive Hidden over it, and a Ghost over it
//   that is no raycast target (a plain node).
class HitTest : public UiFixture {
protected:
    HitTest() {
        Make<Probe>(scene.Root(), {0, 0}, {1080, 1920}, "Background", &log);
        Mask* mask = Make<Mask>(scene.Root(), {0, 0}, {200, 200}, "Mask");
        mask->SetRaycastTarget(false);
        Make<Probe>(mask, {0, 0}, {600, 600}, "Inside", &log);
        Make<Probe>(scene.Root(), {280, 300}, {100, 100}, "Lower", &log);
        Make<Probe>(scene.Root(), {320, 300}, {100, 100}, "Upper", &log);
        Make<Probe>(scene.Root(), {-300, -300}, {100, 100}, "Under", &log);
        Make<Probe>(scene.Root(), {-300, -300}, {100, 100}, "Hidden", &log)->SetActive(false);
        Make<Node>(scene.Root(), {-300, -300}, {100, 100}, "Ghost");
    }
    std::vector<std::string> log;
};

TEST_F(HitTest, PressReachesTheTopmostVisibleTarget) {
    struct Case {
        Vec2 point;
        const char* expected;
    } cases[] = {
        {{0, 0}, "down:Inside"},           // inside the mask
        {{90, -90}, "down:Inside"},        // near the mask's corner
        {{150, 0}, "down:Background"},     // on Inside's rectangle but clipped by the mask
        {{0, -250}, "down:Background"},    // same, below
        {{300, 300}, "down:Upper"},        // overlap: the later sibling is on top
        {{250, 300}, "down:Lower"},        // only the lower one there
        {{-300, -300}, "down:Under"},      // inactive and non-target nodes on top are skipped
        {{-530, 950}, "down:Background"},  // canvas corner
    };
    for (const Case& c : cases) {
        log.clear();
        input.PointerDown(c.point);
        input.PointerUp(c.point);
        ASSERT_FALSE(log.empty()) << c.point.x << "," << c.point.y;
        EXPECT_EQ(log.front(), c.expected) << c.point.x << "," << c.point.y;
    }
}

TEST_F(HitTest, PressOffTheCanvasReachesNobody) {
    input.PointerDown({2000, 0});
    input.PointerUp({2000, 0});
    EXPECT_TRUE(log.empty());
}

// A lone button and no drag handler anywhere: the threshold alone decides.
class ClickOrNot : public UiFixture {
protected:
    ClickOrNot() {
        button = Make<Button>(scene.Root(), {0, 0}, {300, 120}, "Btn");
        button->AddListener([this] { ++clicks; });
        button->onPointerDown.push_back([this] { ++downs; });
        button->onPointerUp.push_back([this] { ++ups; });
        input.dragThreshold = 20;
    }
    Button* button;
    int clicks = 0, downs = 0, ups = 0;
};

TEST_F(ClickOrNot, TapsAndDrags) {
    struct Case {
        const char* what;
        Vec2 press;
        std::vector<Vec2> moves;
        Vec2 release;
        int clicks;
        int presses;  // onPointerDown and onPointerUp, paired
    } cases[] = {
        {"tap", {0, 0}, {}, {0, 0}, 1, 1},
        {"jitter under the threshold", {0, 0}, {{8, 5}, {-6, 3}}, {10, 0}, 1, 1},
        {"moved past the threshold and back", {0, 0}, {{25, 0}}, {0, 0}, 0, 1},
        {"released past the threshold without moves", {0, 0}, {}, {0, 30}, 0, 1},
        {"released outside the button", {140, 0}, {{145, 0}}, {155, 0}, 0, 1},
        {"pressed outside, released on it", {0, 200}, {}, {0, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        clicks = downs = ups = 0;
        input.PointerDown(c.press);
        for (Vec2 m : c.moves)
            input.PointerMove(m);
        input.PointerUp(c.release);
        EXPECT_EQ(clicks, c.clicks) << c.what;
        EXPECT_EQ(downs, c.presses) << c.what;
        EXPECT_EQ(ups, c.presses) << c.what;
        EXPECT_FALSE(button->IsPressed()) << c.what;
    }
}

TEST_F(ClickOrNot, CancelledPressNeverClicks) {
    input.PointerDown({0, 0});
    input.CancelPointer();
    input.PointerUp({0, 0});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(ups, 1);
}

TEST_F(ClickOrNot, ButtonHiddenDuringThePressDoesNotClick) {
    input.PointerDown({0, 0});
    button->SetActive(false);
    input.PointerUp({0, 0});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(ups, 1);  // the disable ended the press
}

TEST_F(UiFixture, DragGoesToTheNearestDragHandlerAndCancelsTheClick) {
    std::vector<std::string> log;
    auto* list = Make<Probe>(scene.Root(), {0, 0}, {600, 600}, "List", &log, kPointerDrag);
    Make<Probe>(list, {0, 0}, {200, 100}, "Row", &log, kPointerDown | kPointerUp | kPointerClick);
    input.PointerDown({0, 0});
    input.PointerMove({0, 10});
    input.PointerMove({0, 40});
    input.PointerMove({0, 60});
    input.PointerUp({0, 60});
    EXPECT_EQ(log, (std::vector<std::string>{"down:Row", "begin:List", "drag:List", "drag:List", "up:Row",
                                             "end:List"}));
}

TEST_F(UiFixture, DragHandlerDestroyedMidDragGetsNoMoreEvents) {
    std::vector<std::string> log;
    auto* list = Make<Probe>(scene.Root(), {0, 0}, {600, 600}, "List", &log, kPointerDrag);
    input.PointerDown({0, 0});
    input.PointerMove({0, 50});
    list->Destroy();
    scene.FlushDestroyed();
    input.PointerMove({0, 80});
    input.PointerUp({0, 80});
    EXPECT_EQ(log, (std::vector<std::string>{"begin:List"}));
}

// The scene outlives an input system torn down first (a test or tool that
// owns them in that order); later deletions must not reach the dead system.
TEST(InputLifetime, SceneOutlivingItsInputSystemDeletesNodesSafely) {
    Scene scene;
    std::vector<std::string> log;
    Node* target = scene.Root()->Add<Probe>("Target", &log);
    {
        InputSystem input(scene);
        input.PointerDown({0, 0});
        EXPECT_EQ(log, std::vector<std::string>{"down:Target"});
    }
    target->Destroy();
    scene.FlushDestroyed();  // ran the destroy listener of the dead input system before the fix
    EXPECT_EQ(scene.Root()->ChildCount(), 0u);
}

TEST(InputBack, ListenerRemovedDuringBackIsNotCalled) {
    Scene scene;
    InputSystem input(scene);
    std::vector<std::string> calls;
    int older = input.AddBackListener([&] {
        calls.push_back("older");
        return true;
    });
    input.AddBackListener([&] {
        calls.push_back("newer");
        input.RemoveBackListener(older);  // a popup closing the one beneath it
        return false;
    });
    input.KeyPressed(Key::Back);
    EXPECT_EQ(calls, std::vector<std::string>{"newer"});
}

TEST(InputBack, NewestListenerAnsweringTrueStopsTheRest) {
    Scene scene;
    InputSystem input(scene);
    std::vector<int> calls;
    input.AddBackListener([&] {
        calls.push_back(1);
        return true;
    });
    int id = input.AddBackListener([&] {
        calls.push_back(2);
        return true;
    });
    input.KeyPressed(Key::Back);
    input.RemoveBackListener(id);
    input.KeyPressed(Key::Back);
    EXPECT_EQ(calls, (std::vector<int>{2, 1}));
}

TEST(InputChords, CtrlZUndoesAndCtrlShiftZRedoes) {
    struct Case {
        const char* what;
        SDL_Keycode key;
        unsigned modifiers;
        std::optional<Key> expected;
    } cases[] = {
        {"Ctrl+Z", SDLK_z, KMOD_LCTRL, Key::Undo},
        {"right Ctrl+Z", SDLK_z, KMOD_RCTRL, Key::Undo},
        {"Ctrl+Shift+Z", SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, Key::Redo},
        {"Ctrl+Z with caps lock", SDLK_z, KMOD_LCTRL | KMOD_CAPS, Key::Undo},
        {"a bare Z types a letter", SDLK_z, KMOD_NONE, std::nullopt},
        {"Shift+Z types a letter", SDLK_z, KMOD_LSHIFT, std::nullopt},
        {"Ctrl+Alt+Z is someone else's", SDLK_z, KMOD_LCTRL | KMOD_LALT, std::nullopt},
        {"Ctrl+Y", SDLK_y, KMOD_LCTRL, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChordKey(c.key, c.modifiers), c.expected) << c.what;
}

TEST_F(UiFixture, UndoAndRedoReachTheShortcutListenersOnlyWhileNoFieldHasFocus) {
    std::vector<Key> heard;
    input.AddShortcutListener([&](Key key) {
        heard.push_back(key);
        return true;
    });
    int older = 0;
    input.AddShortcutListener([&](Key) {
        ++older;
        return false;  // not for this listener: the older one is asked next
    });
    input.KeyPressed(Key::Undo);
    input.KeyPressed(Key::Redo);
    input.KeyPressed(Key::Return);
    EXPECT_EQ(heard, (std::vector<Key>{Key::Undo, Key::Redo}));
    EXPECT_EQ(older, 2);

    // A field being typed in keeps its keys: undoing the outfit under it would surprise the player.
    auto* field = Make<InputField>(scene.Root(), {0, 0}, {400, 100}, "Field");
    field->Select();
    ASSERT_EQ(input.FocusedNode(), field);
    input.KeyPressed(Key::Undo);
    EXPECT_EQ(heard.size(), 2u);
    input.ClearFocus();
    input.KeyPressed(Key::Undo);
    EXPECT_EQ(heard.size(), 3u);
}

TEST_F(ClickOrNot, AStillPressHeldLongEnoughIsALongPressAndNotAClick) {
    int longPresses = 0;
    button->onLongPress.push_back([&] { ++longPresses; });
    button->SetLongPress(0.5f);
    struct Case {
        const char* what;
        float held;   // seconds before the release
        Vec2 moveTo;  // where the pointer goes half way through
        int longPresses;
        int clicks;
    } cases[] = {
        {"short tap", 0.2f, {0, 0}, 0, 1},
        {"held still", 0.8f, {0, 0}, 1, 0},
        {"held with a jitter", 0.8f, {6, 4}, 1, 0},
        {"held but dragged away first", 0.8f, {60, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        longPresses = clicks = 0;
        input.PointerDown({0, 0});
        StepFor(c.held / 2);
        input.PointerMove(c.moveTo);
        StepFor(c.held / 2);
        input.PointerUp(c.moveTo);
        EXPECT_EQ(longPresses, c.longPresses) << c.what;
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
    // Firing once per press: holding on does not repeat it.
    longPresses = 0;
    input.PointerDown({0, 0});
    StepFor(2.0f);
    input.PointerUp({0, 0});
    EXPECT_EQ(longPresses, 1);
    // A later tap is a tap again.
    Tap({0, 0});
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace engine
