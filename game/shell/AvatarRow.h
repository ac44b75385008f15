// Fills a row of avatar slots from the pool of portraits under UI/Avatars/
// with distinct random pictures: the draw takes numbers 0 .. pool size - 2,
// so the last portrait of the pool is never shown. Slots left without a
// portrait (a pool too small) keep their placeholder circle.
#pragma once

#include <vector>

#include "engine/render/Sprite.h"

class ArtImage;

class AvatarRow {
public:
    static constexpr const char* AVATAR_FOLDER = "UI/Avatars";

    // Every portrait, sorted by name. The sprites hold the App's textures: keep them no longer than the
    // scene.
    static std::vector<engine::SpritePtr> Pool();

    // The pool indices chosen for `slotCount` slots, in slot order.
    static std::vector<int> Draw(size_t poolSize, size_t slotCount);
    static void Fill(const std::vector<ArtImage*>& slots, const std::vector<engine::SpritePtr>& pool);
};
