// The platform on a desktop computer. Names and folders come from the game's
// settings; the network counts as reachable unless the settings or the
// environment (DOLL_OFFLINE=1) say offline; vibration is only logged; the
// clipboard is the desktop's, or the run's own where there is no display
// (headless, SDL's dummy driver); photos
// go to $XDG_PICTURES_DIR/<album>/ (else ~/Pictures/<album>/), or for a run
// into the folder given as albumFolder.
#pragma once

#include <functional>
#include <string>

#include "engine/platform/Platform.h"

namespace engine {

struct DesktopPlatformSettings {
    std::string dataFolder;
    std::string temporaryFolder;  // empty: <system temp folder>/<product name>
    std::string productName;
    std::string appVersion;
    std::string albumFolder;  // empty: the album under the pictures folder
    bool offline = false;
};

class DesktopPlatform final : public Platform {
public:
    // Hands a URL to the system; SDL_OpenURL unless given (tests).
    using UrlOpener = std::function<bool(const std::string& url)>;

    explicit DesktopPlatform(DesktopPlatformSettings settings, UrlOpener opener = {});
    ~DesktopPlatform() override;

    std::string DataFolder() const override { return _settings.dataFolder; }
    std::string TemporaryFolder() const override { return _settings.temporaryFolder; }
    std::string AppVersion() const override { return _settings.appVersion; }
    std::string ProductName() const override { return _settings.productName; }
    bool IsNetworkReachable() const override;
    // The game window's size, else the main display's, else 0 x 0.
    ScreenSize GetScreenSize() const override;
    bool OpenURL(const std::string& url) override;
    void Vibrate(int milliseconds) override;
    std::string ClipboardText() const override;
    bool SetClipboardText(const std::string& text) override;
    std::optional<std::string> SavePhoto(const std::vector<uint8_t>& pngBytes, const std::string& fileName,
                                         const std::string& albumName) override;

    // Folder of an album (the settings' albumFolder when given), or nullopt when the pictures folder is
    // unknown.
    std::optional<std::string> AlbumFolder(const std::string& albumName) const;
    // One path component made from `name`: '/', '\' and control characters
    // become '_', leading dots go, at most 200 bytes; `fallback` when nothing is left.
    static std::string SanitizeFileName(const std::string& name, const std::string& fallback);
    // A URL the system may open: a scheme, no spaces or control characters, not an option.
    static bool IsOpenableUrl(const std::string& url);

private:
    DesktopPlatformSettings _settings;
    UrlOpener _opener;
    std::string _runClipboard;  // where no desktop clipboard is reachable
};

}  // namespace engine
