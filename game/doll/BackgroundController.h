// The four backdrop pictures behind a doll: scenery, plain colour, pattern and
// gradient, each a full-screen picture "Background/<link>" or hidden for the
// type's none item. A scenery and a plain colour never show together when the
// player chooses one of them; patterns and gradients combine with either.
//
// Prefab: children Scenery, Plain, Pattern and Gradient (Image); their
// stacking is the layout's.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {
class Image;
}

class DollController;

class BackgroundController : public engine::Node {
public:
    static constexpr const char* BACKGROUND_ROOT = "Background/";

    explicit BackgroundController(std::string name = "BackgroundController");
    const char* TypeName() const override { return "BackgroundController"; }

    // Shows the backdrops of entries 29..32 of listData. With isChooseItem (an item was just chosen on
    // the play screen) the open scenery tab turns the plain colour off and the open plain tab the scenery.
    void UpdateBackground(const std::vector<std::string>& listData, DollController* dollController,
                          bool isChooseItem = false);
    // Hides the image for a none item (a link ending in "00", or no link); else shows its picture.
    void SetBackgroundSprite(engine::Image* image, const std::string& backgroundLink);
    void Show(bool isShow) { SetActive(isShow); }

    engine::Image* SceneryImage() const { return sceneryImage; }
    engine::Image* PlainImage() const { return plainImage; }
    engine::Image* PatternImage() const { return patternImage; }
    engine::Image* GradientImage() const { return gradientImage; }

    void Bind(engine::PrefabBinder& binder) override;

private:
    engine::Image* sceneryImage = nullptr;
    engine::Image* plainImage = nullptr;
    engine::Image* patternImage = nullptr;
    engine::Image* gradientImage = nullptr;
};
