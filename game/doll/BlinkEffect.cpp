#include "game/doll/BlinkEffect.h"

#include "game/data/Slave.h"

void BlinkEffect::DestroyEffect() {
    if (_destroying)
        return;
    _destroying = true;
    // Bound to the object, so an effect destroyed some other way takes its timer with it.
    Slave::DelayToCallCallback(DESTROY_DELAY_SECONDS, [this] { Destroy(); }).SetTarget(this);
}
