// Start-up options, from the command line (see README for the flags).
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct AppConfig {
    bool headless = false;
    int windowWidth = 540;   // pixels
    int windowHeight = 960;  // pixels
    // Virtual clock: every frame advances by fixedDt seconds (0 = real clock).
    float fixedDt = 0.0f;
    uint64_t seed = 1;
    int frames = -1;       // stop after this many frames; -1 runs until quit
    std::string dataDir;   // empty: the platform's preference folder
    std::string assetDir;  // empty: the build's asset folder
    std::string scene;     // empty: the game's main scene
    std::string script;    // JSON step script (headless reviews and tools)
    std::string screenshotsDir;
    std::string albumDir;        // empty: the platform's photo album
    std::string importPhoto;     // a photo whose look the game reads once it is ready (as if dropped)
    std::string drawHashesFile;  // one hash of the draw stream per frame, written when the run ends
    std::string remoteConfig;    // URL or file path overriding the setting
    std::string ads = "house";   // how house ads fill: "house", "fill" or "nofill"
    // The consent form's answer for this run: "accept" or "decline" answer it the moment it would
    // show (stored as the player's answer); empty asks the player.
    std::string consent;
    bool realTime = false;  // headless runs use the virtual clock unless this is set
    // --now: the wall clock's reading at start (UTC seconds of the local time given); it then
    // advances with the app clock. Unset: the system clock.
    std::optional<std::time_t> startClock;
    // Pictures decode on worker threads and arrive over a few frames. Always so with a window; headless
    // runs decode on first draw (the same frames every run) unless this is set.
    bool stream = false;
    int lang = -1;  // interface language of the run; -1: the player's stored choice
    static constexpr int kLanguageCount = 5;
    // From the game's settings, not the command line: they name the window and,
    // without a data folder, the platform's preference folder.
    std::string productName;
    std::string packageId;

    // Parses argv. On a bad flag returns nullopt and fills *error.
    static std::optional<AppConfig> FromArgs(const std::vector<std::string>& args, std::string* error);
    static const char* Usage();
    // "YYYY-MM-DDTHH:MM:SS" read as a local time; nullopt for any other text or a date that does
    // not exist (30 February, 25:00).
    static std::optional<std::time_t> ParseLocalDateTime(const std::string& text);
};

}  // namespace engine
