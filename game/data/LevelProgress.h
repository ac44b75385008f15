// The completed-level counter a battle result and a saved avatar both raise.
#pragma once

// Raises SaveDressUpCount by one and sends its events: the attribution event for the first
// MAX_ATTRIBUTION_LEVEL levels, the tracking event always. Returns the new count.
constexpr int MAX_ATTRIBUTION_LEVEL = 20;
int RecordCompletedLevel();
