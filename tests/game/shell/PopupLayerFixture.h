// The popup layer and its manager, as the main scene holds them, with frames
// run by hand: the fixture of the popup tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "../GameTestSupport.h"
#include "engine/resources/Prefab.h"
#include "engine/scene/Scene.h"
#include "engine/tween/TweenManager.h"
#include "game/Boot.h"
#include "game/shell/UIManager.h"

namespace gametest {

class PopupLayerTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        RegisterGameTypes();
        auto json = std::make_shared<nlohmann::json>(nlohmann::json::parse(R"({
            "name": "Main", "stretch": true, "children": [
                {"type": "UserData", "name": "UserData"},
                {"name": "Popups", "stretch": true},
                {"type": "UIManager", "name": "UIManager", "stretch": true,
                 "children": [{"prefab": "Toast", "name": "Toast", "active": false}]}]})"));
        std::string error;
        auto main = engine::Prefab::InstantiateJson(json, "Main", &error);
        ASSERT_TRUE(main) << error;
        _main = _scene.Root()->AddChild(std::move(main));
        _ui = UIManager::Instance();
        ASSERT_NE(_ui, nullptr);
    }

    // Frames with game time stopped or running: popups and toasts follow real time either way.
    void Frames(double seconds, bool paused = false) {
        const float dt = 1.0f / 60.0f;
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
            engine::TweenManager::Instance().Update(paused ? 0.0f : dt, dt);
            _scene.Update(paused ? 0.0f : dt);
            _scene.LateUpdate(paused ? 0.0f : dt);
            _scene.FlushDestroyed();
        }
    }

    engine::Scene _scene;
    engine::Node* _main = nullptr;
    UIManager* _ui = nullptr;
};

}  // namespace gametest
