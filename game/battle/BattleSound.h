// The battle screens' one way to play an effect through the sound player.
#pragma once

#include "game/data/Configs.h"
#include "game/shell/SFXManager.h"

inline void PlayBattleSound(Configs::SOUND_INDEX sound) {
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(sound);
}
