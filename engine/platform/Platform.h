// Facts about the device and the few things the game asks of it: where data
// lives, what the app is called, whether the network is there, the screen,
// opening a link, vibrating, the clipboard, and saving a photo into the album. The game gets
// one through the run context (RunContext::Current().platform): the desktop
// implementation when it runs on a computer, FakePlatform in tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/RunContext.h"

namespace engine {

struct ScreenSize {
    int width = 0;   // pixels
    int height = 0;  // pixels
};

// More than any text the game reads back from the clipboard; a pasted page is cut here.
constexpr size_t kMaxClipboardBytes = 4096;

class Platform {
public:
    virtual ~Platform() = default;

    // Folder for preferences and saves (persists between runs).
    virtual std::string DataFolder() const = 0;
    // Folder for files that may be thrown away between runs.
    virtual std::string TemporaryFolder() const = 0;
    // From the game's settings.
    virtual std::string AppVersion() const = 0;
    virtual std::string ProductName() const = 0;
    // False when the device reports no network at all.
    virtual bool IsNetworkReachable() const = 0;
    virtual ScreenSize GetScreenSize() const = 0;
    // Hands a link to the system (browser, store). False when refused or it failed (logged).
    virtual bool OpenURL(const std::string& url) = 0;
    virtual void Vibrate(int milliseconds) = 0;
    // The clipboard's text, cut to kMaxClipboardBytes; empty when it holds none.
    virtual std::string ClipboardText() const = 0;
    // Puts text on the clipboard. False when the system refused it (logged).
    virtual bool SetClipboardText(const std::string& text) = 0;
    // Writes PNG bytes into the photo album `albumName` as `fileName`. Returns
    // where it was saved (the name may gain a number so no photo is replaced),
    // or nullopt on failure (logged).
    virtual std::optional<std::string> SavePhoto(const std::vector<uint8_t>& pngBytes,
                                                 const std::string& fileName,
                                                 const std::string& albumName) = 0;
};

}  // namespace engine
