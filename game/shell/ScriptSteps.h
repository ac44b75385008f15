// The game's own script steps and preference kinds for the step runner:
//   {"expectDoll": PATH, "wears": {"OUTFIT": 5, "FRONT_HAIR": 3}} passes when
//   the doll at PATH wears item 5 of OUTFIT and item 3 of FRONT_HAIR (0: none);
//   {"locate": PATH} prints "locate PATH X Y", where a press on the node lands in
//   window pixels, for tools that click a real window;
//   {"jumpClock": SECONDS} moves the wall clock by SECONDS (back when negative) without
//   running frames, as a phone that slept would see it;
// values written by setPref reach the screens at once (the diamond counters).
#pragma once

void RegisterGameScriptSteps();
