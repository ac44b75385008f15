// What every button of the gallery and photo screens does first or last.
#pragma once

namespace GalleryUi {

// The button sound (Configs::SOUND_INDEX::BUTTON).
void ButtonSound();
// Asks for the collapsible banner, as leaving or opening a screen does.
void LoadCollapsibleBanner();

}  // namespace GalleryUi
