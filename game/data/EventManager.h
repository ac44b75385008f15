// Game-wide notifications without arguments. Listeners subscribe once when
// their screen first starts and are never removed; raising a channel calls
// them in the order they were added.
#pragma once

#include <functional>
#include <vector>

#include "game/data/Singleton.h"

class EventManager : public Singleton<EventManager> {
public:
    using Channel = std::vector<std::function<void()>>;

    const char* TypeName() const override { return "EventManager"; }

    // Every write of the diamonds (UserData::SetGem).
    Channel _updateGem;
    // A gift unlocked an item.
    Channel updateItem;
    Channel _checkTick;
    Channel _updateHeart;

    void UpdateGem() { Raise(_updateGem); }
    void UpdateItem() { Raise(updateItem); }
    void CheckTickAvatarBtn() { Raise(_checkTick); }
    void UpdateHeart() { Raise(_updateHeart); }

private:
    static void Raise(const Channel& channel) {
        // A copy: a listener may subscribe another one while we walk.
        Channel listeners = channel;
        for (const auto& listener : listeners) {
            if (listener)
                listener();
        }
    }
};
