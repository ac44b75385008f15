/*
 * Ties each engine node type to the name the prefab loader knows it by. It has to run before a
 * prefab that uses these names is loaded, and the game's start calls it ahead of the sample and
 * game types.
 */
#include "engine/ui/Widgets.h"

#include "engine/fx/ParticleEmitter.h"
#include "engine/resources/Prefab.h"
#include "engine/skeleton/SkeletonGraphic.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {

void RegisterEngineTypes() {
    // The string is the lookup key, separate from the C++ class name: renaming a class leaves
    // prefabs working, changing the string does not.
    Prefab::RegisterType<Node>("Node");
    Prefab::RegisterType<Image>("Image");
    Prefab::RegisterType<Text>("Text");
    Prefab::RegisterType<Mask>("Mask");
    Prefab::RegisterType<Button>("Button");
    Prefab::RegisterType<ScrollView>("ScrollView");
    Prefab::RegisterType<InputField>("InputField");
    Prefab::RegisterType<Slider>("Slider");
    Prefab::RegisterType<HorizontalLayout>("HorizontalLayout");
    Prefab::RegisterType<VerticalLayout>("VerticalLayout");
    Prefab::RegisterType<GridLayout>("GridLayout");
    Prefab::RegisterType<SkeletonGraphic>("SkeletonGraphic");
    Prefab::RegisterType<ParticleEmitter>("ParticleEmitter");
}

}  // namespace engine
