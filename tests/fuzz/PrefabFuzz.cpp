// Prefab documents built into live nodes with the engine's widgets, then run
// as the game runs them: a few frames of update, layout and drawing, a clone,
// and removal. Input: the prefab, then (after a "----" line) a second prefab
// it may reference as "Nested" (or reference itself as "Fuzz").
//
// Checked: a refused prefab says why; a built one has the name it was given
// and its clone has the same shape.
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzApp.h"
#include "engine/resources/JsonLimits.h"
#include "engine/resources/Prefab.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace {

bool SameShape(const engine::Node& a, const engine::Node& b) {
    if (a.Name() != b.Name() || a.ChildCount() != b.ChildCount())
        return false;
    for (size_t i = 0; i < a.ChildCount(); ++i) {
        if (!SameShape(*a.Child(i), *b.Child(i)))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    engine::App& app = fuzz::SharedApp();
    auto parts = fuzz::SplitParts(data, size, 2);
    fuzz::WriteFile(fuzz::AppAssets() / "Fuzz.json", parts[0]);
    fuzz::WriteFile(fuzz::AppAssets() / "Nested.json", parts[1]);

    // Through the file, as the game loads a prefab by path.
    std::string error;
    std::unique_ptr<engine::Node> root = engine::Prefab::Instantiate("Fuzz", &error);
    if (!root) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    std::unique_ptr<engine::Node> clone = root->Clone();
    FUZZ_CHECK(clone && SameShape(*root, *clone));

    engine::Scene& scene = app.GetScene();
    const size_t before = scene.Root()->ChildCount();
    engine::Node* live = scene.Root()->AddChild(std::move(root));
    engine::Node* liveClone = scene.Root()->AddChild(std::move(clone));
    for (int frame = 0; frame < 3; ++frame)
        app.RunFrame(1.0f / 60.0f);
    scene.HitTest({540, 960});
    scene.HitTest({0, 0});
    live->Destroy();
    liveClone->Destroy();
    app.RunFrame(1.0f / 60.0f);
    FUZZ_CHECK(scene.Root()->ChildCount() == before);
    return 0;
}
