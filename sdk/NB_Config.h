// Constants of the service layer: remote keys read by the ad layer, the
// attribution event names of the ad funnel and the layer's own preference keys.
#pragma once

namespace NimbrelSDK {

struct NB_Config {
    static constexpr const char* VERSION_NAME = "1.0.0";
    static constexpr int VERSION_CODE = 1;
    static constexpr const char* RELEASE_NOTE = "Remote configuration, tracking and ads facades";

    static constexpr const char* FIREBASE_ADS_INTER_TIME = "ads_interval";
    static constexpr const char* FIREBASE_RESUME_ADS = "resume_ads";
    static constexpr const char* FIREBASE_RATING_POPUP = "rating_popup";
    static constexpr const char* FIREBASE_RATING_LOCATION = "rating_location";
    static constexpr const char* FIREBASE_SHOW_BUTTON_BATTLE_LEADERBOARD = "show_button_battle_leaderboard";

    static constexpr const char* AF_INTER_ELIGIBLE = "af_inters_ad_eligible";
    static constexpr const char* AF_INTER_API_CALLED = "af_inters_api_called";
    static constexpr const char* AF_INTER_DISPLAYED = "af_inters_displayed";
    static constexpr const char* AF_REWARD_ELIGIBLE = "af_rewarded_ad_eligible";
    static constexpr const char* AF_REWARD_API_CALLED = "af_rewarded_api_called";
    static constexpr const char* AF_REWARD_DISPLAYED = "af_rewarded_ad_displayed";

    static constexpr const char* AF_INTER_DISPLAYED_TIMES = "af_inters_displayed_times";
    static constexpr const char* MEDIATION_ENABLE_AD = "mediation_enable_ad";
    // Integer 0/1, default 1: the player is still in the first run (until the first loading screen ends).
    static constexpr const char* IS_NEW_USER_AOA = "isNewUserAOA";
    // Integer: the player's answer to the consent form, 0 none yet, 1 accepted, 2 declined.
    static constexpr const char* CONSENT_STATUS = "consent_status";
    // The last remote document fetched over HTTP: its ETag, a newline, the document.
    static constexpr const char* REMOTE_CONFIG_CACHE = "remote_config_cache";
};

}  // namespace NimbrelSDK
