// A scene with its own input system, stepped by explicit frame times.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/input/InputSystem.h"
#include "engine/scene/Scene.h"
#include "engine/testing/ScopedRunContext.h"
#include "engine/ui/LayoutGroup.h"

namespace engine::testing_ui {

class UiFixture : public ::testing::Test {
protected:
    UiFixture() { _run.Use(&input); }

    // A node of type T under `parent`, centred at `position` in the parent's rectangle.
    template <typename T, typename... Args>
    T* Make(Node* parent, Vec2 position, Vec2 size, Args&&... args) {
        T* node = parent->Add<T>(std::forward<Args>(args)...);
        node->Rect().anchoredPosition = position;
        node->Rect().sizeDelta = size;
        return node;
    }

    // One frame as the app runs it, minus drawing.
    void Step(float dt) {
        scene.Update(dt);
        scene.LateUpdate(dt);
        LayoutTree(scene.Root());
        scene.FlushDestroyed();
    }
    void StepFor(float seconds, float dt = 1.0f / 60.0f) {
        for (float t = 0; t < seconds - 1e-6f; t += dt)
            Step(dt);
    }
    void Tap(Vec2 p) {
        input.PointerDown(p);
        input.PointerUp(p);
    }
    // Press at `from`, move to `to` in `moves` equal steps with a frame after each, release there.
    void Drag(Vec2 from, Vec2 to, int moves, float dt = 1.0f / 60.0f) {
        input.PointerDown(from);
        Step(dt);
        for (int i = 1; i <= moves; ++i) {
            input.PointerMove(Vec2::Lerp(from, to, static_cast<float>(i) / moves));
            Step(dt);
        }
        input.PointerUp(to);
    }

    Scene scene;
    InputSystem input{scene};
    ScopedRunContext _run;
};

}  // namespace engine::testing_ui
