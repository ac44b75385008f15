// The house-ad cards in the player's language: the ad layer keeps English
// words of its own and reads the game's from the text table through this.
#pragma once

#include "sdk/services/HouseAdsLayer.h"

namespace HouseAdTexts {

// Text keys of the cards' words; look k's name is LOOK_NAME_PREFIX + k.
inline constexpr const char* SPONSORED = "ad_sponsored";
inline constexpr const char* PLAY = "ad_play";
inline constexpr const char* PLAY_NOW = "ad_play_now";
inline constexpr const char* TAGLINE = "tagline";
inline constexpr const char* LOOK = "ad_look";
inline constexpr const char* NEW_LOOK = "ad_new_look";
inline constexpr const char* REWARD_IN = "ad_reward_in";
inline constexpr const char* REWARD_IN_ONE = "ad_reward_in_one";
inline constexpr const char* REWARD_EARNED = "ad_reward_earned";
inline constexpr const char* LOOK_NAME_PREFIX = "ad_look_name_";

// The cards' words in the current language.
NimbrelSDK::HouseAdsLayer::Texts Current();

// Gives the layer the table's words and re-words its cards when the language changes.
void Connect(NimbrelSDK::HouseAdsLayer& layer);

}  // namespace HouseAdTexts
