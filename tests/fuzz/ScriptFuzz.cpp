// Step scripts (the --script file of reviews and tools) read from disk and
// played against a small live scene: a button, a text, a scroll view and a
// text field under "Main".
//
// Checked: a refused script says why, one nested deeper than the readers'
// limit is refused, and a played one that fails is finished and names the
// failed step.
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzApp.h"
#include "engine/resources/JsonLimits.h"
#include "engine/resources/Prefab.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/testing/ScriptRunner.h"

namespace {

constexpr const char* kScene = R"({
  "name": "Main", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]},
  "children": [
    {"name": "Btn", "type": "Button", "rect": {"pos": [0, 200], "size": [300, 120]}},
    {"name": "Title", "type": "Text", "props": {"text": "Doll Atelier"}},
    {"name": "List", "type": "ScrollView", "rect": {"size": [600, 600]},
     "children": [{"name": "Content", "children": [{"name": "Row"}]}]},
    {"name": "Name", "type": "InputField", "rect": {"pos": [0, -300], "size": [500, 100]}},
    {"name": "Hidden", "active": false}
  ]
})";

// A fresh scene each run, so one input's taps and typing cannot leak into the next.
engine::Node* BuildScene(engine::App& app) {
    auto document = std::make_shared<const nlohmann::json>(nlohmann::json::parse(kScene));
    std::string error;
    std::unique_ptr<engine::Node> root = engine::Prefab::InstantiateJson(document, "FuzzScene", &error);
    if (!root) {
        std::fprintf(stderr, "the fixture scene does not build: %s\n", error.c_str());
        std::abort();
    }
    return app.GetScene().Root()->AddChild(std::move(root));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    engine::App& app = fuzz::SharedApp();
    const auto file = fuzz::ScratchDir() / "script.json";
    fuzz::WriteFile(file, std::string_view(reinterpret_cast<const char*>(data), size));

    std::string error;
    std::unique_ptr<engine::ScriptRunner> runner =
        engine::ScriptRunner::FromFile(file.string(), (fuzz::ScratchDir() / "shots").string(), &error);
    if (!runner) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    // Deeper scripts are refused before parsing: copying one recursed until the stack ran out.
    FUZZ_CHECK(engine::JsonDepthWithin(std::string_view(reinterpret_cast<const char*>(data), size)));
    engine::Node* scene = BuildScene(app);
    constexpr float kDt = 1.0f / 60.0f;
    for (int frame = 0; frame < 90 && !runner->Finished(); ++frame) {
        runner->Tick(app, kDt);
        app.RunFrame(kDt);
    }
    if (runner->Failed())
        FUZZ_CHECK(runner->Finished() && runner->FailureMessage().find("step ") != std::string::npos);
    scene->Destroy();
    app.RunFrame(kDt);
    return 0;
}
