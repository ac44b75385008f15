/*
 * Picks the four backdrop links out of an outfit list and shows or hides one image for each. When
 * an item has just been chosen, the open tab decides whether scenery or plain colour gives way;
 * the doll is told through ChangeSkin and the local link is changed to match. The images are then
 * set from those local links, so picture and outfit agree.
 */
#include "game/doll/BackgroundController.h"

#include "engine/core/Log.h"
#include "engine/resources/Prefab.h"
#include "engine/ui/Image.h"
#include "game/doll/DollController.h"
#include "game/doll/GamePlay.h"

namespace {

constexpr const char* kTag = "Doll";

bool IsNoneLink(const std::string& link) {
    return link.size() < 2 || link.compare(link.size() - 2, 2, "00") == 0;
}

// Swaps the last two characters for 00, so a link ending in 07 becomes the same type's none item.
// A link too short for a code is returned unchanged, and IsNoneLink treats it as none anyway.
std::string NoneForm(const std::string& link) {
    return link.size() < 2 ? link : link.substr(0, link.size() - 2) + "00";
}

const std::string& Entry(const std::vector<std::string>& list, Configs::ITEM_TYPE type) {
    // The static empty string gives the returned reference something lasting to point at when the
    // list is too short for the type.
    static const std::string none;
    const size_t i = static_cast<size_t>(type);
    return i < list.size() ? list[i] : none;
}

}  // namespace

BackgroundController::BackgroundController(std::string name) : Node(std::move(name)) {}

void BackgroundController::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "Scenery", sceneryImage);
    binder.Bind(this, "Plain", plainImage);
    binder.Bind(this, "Pattern", patternImage);
    binder.Bind(this, "Gradient", gradientImage);
}

void BackgroundController::UpdateBackground(const std::vector<std::string>& listData,
                                            DollController* dollController, bool isChooseItem) {
    using T = Configs::ITEM_TYPE;
    // Copies: the doll refills its list when it recomposes below.
    std::string scenery = Entry(listData, T::SCENERY);
    std::string plain = Entry(listData, T::PLAIN);
    const std::string pattern = Entry(listData, T::PATTERN);
    const std::string gradient = Entry(listData, T::GRADIENT);
    // Outside the play screen, or with another tab open, both links pass through unchanged.
    if (isChooseItem && GamePlay::Exists()) {
        const std::optional<T> openTab =
            GamePlay::Instance() ? GamePlay::Instance()->OpenTabType() : std::nullopt;
        if (openTab == T::SCENERY) {
            plain = NoneForm(plain);
            if (dollController)
                dollController->ChangeSkin(plain, T::PLAIN, false);
        } else if (openTab == T::PLAIN) {
            scenery = NoneForm(scenery);
            if (dollController)
                dollController->ChangeSkin(scenery, T::SCENERY, false);
        }
    }
    SetBackgroundSprite(sceneryImage, scenery);
    SetBackgroundSprite(plainImage, plain);
    SetBackgroundSprite(patternImage, pattern);
    SetBackgroundSprite(gradientImage, gradient);
}

void BackgroundController::SetBackgroundSprite(engine::Image* image, const std::string& backgroundLink) {
    if (!image)
        return;
    if (IsNoneLink(backgroundLink)) {
        image->SetActive(false);
        // Dropping the sprite also makes the next real link load afresh, as there is no current
        // path to compare.
        image->SetSprite(engine::SpritePtr());
        return;
    }
    const std::string path = BACKGROUND_ROOT + backgroundLink;
    const engine::SpritePtr& current = image->GetSprite();
    // The picture is set only when its path differs, so repeated updates with the same outfit do
    // not load it again.
    if (!current || current->path != path)
        image->SetSprite(path);
    // A picture the bake lacks would show as a blank sheet over the doll's scene.
    if (!image->GetSprite())
        LOG_ERROR(kTag, "backdrop '%s' has no picture; hidden", path.c_str());
    image->SetActive(image->GetSprite() != nullptr);
}
