/*
 * Gives a row of slots distinct random portraits. The caller passes a pool, usually from Pool, to
 * Fill, which has Draw choose indices and then hands the sprites out slot by slot.
 */
#include "game/shell/AvatarRow.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "game/data/Slave.h"
#include "game/shell/ArtImage.h"

std::vector<engine::SpritePtr> AvatarRow::Pool() {
    engine::Resources* resources = engine::RunContext::Current().resources;
    std::vector<engine::SpritePtr> pool =
        resources ? resources->LoadAllSprites(AVATAR_FOLDER) : std::vector<engine::SpritePtr>{};
    // Limits the warning to once per process, however many rows are filled.
    static bool reported = false;
    if (pool.empty() && !reported) {
        reported = true;
        LOG_WARN("Art", "no avatar portraits under %s yet; the rows show placeholder circles", AVATAR_FOLDER);
    }
    return pool;
}

std::vector<int> AvatarRow::Draw(size_t poolSize, size_t slotCount) {
    // With the last portrait excluded, a pool of one has no candidate left.
    if (poolSize < 2)
        return {};
    // A pool of 5 has candidates 0 to 3, so of 6 slots the last two get null.
    const int candidates = static_cast<int>(poolSize) - 1;
    // Never ask for more than the candidates: a small pool fills what it can.
    const int take = std::min(static_cast<int>(slotCount), candidates);
    return Slave::RandomNumberGenerateNoDuplicate(0, candidates, take, nullptr, false);
}

void AvatarRow::Fill(const std::vector<ArtImage*>& slots, const std::vector<engine::SpritePtr>& pool) {
    const std::vector<int> picks = Draw(pool.size(), slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        // A null slot still uses up its pick, because slots and picks share the index.
        if (!slots[i])
            continue;
        slots[i]->SetArtSprite(i < picks.size() ? pool[static_cast<size_t>(picks[i])] : nullptr);
    }
}
