// A platform for tests: every fact is a public field the test sets, and every
// request (URLs, vibrations, photos, the clipboard) is recorded instead of reaching a device.
#pragma once

#include <string>
#include <vector>

#include "engine/platform/Platform.h"

namespace engine {

// Answers each Platform call from its public fields and appends URLs, vibrations and photos to
// vectors in call order. The success flags change only what a call reports, except clipboardWorks,
// which also decides whether the text is stored.
class FakePlatform final : public Platform {
public:
    struct Photo {
        std::vector<uint8_t> pngBytes;
        std::string fileName;
        std::string albumName;
    };

    ~FakePlatform() override {
        // A platform registered after this one keeps its place in the run context.
        if (RunContext::Current().platform == this)
            RunContext::Current().platform = nullptr;
    }

    std::string DataFolder() const override { return dataFolder; }
    std::string TemporaryFolder() const override { return temporaryFolder; }
    std::string AppVersion() const override { return appVersion; }
    std::string ProductName() const override { return productName; }
    bool IsNetworkReachable() const override { return networkReachable; }
    ScreenSize GetScreenSize() const override { return screenSize; }
    bool OpenURL(const std::string& url) override {
        // Recorded before the result is chosen, so a URL reported as failed is listed too. None of
        // the desktop's URL checks apply.
        openedUrls.push_back(url);
        return openUrlSucceeds;
    }
    void Vibrate(int milliseconds) override { vibrations.push_back(milliseconds); }
    // Cut on reading as on the desktop: with 5000 bytes in the field this returns the first 4096.
    std::string ClipboardText() const override { return clipboard.substr(0, kMaxClipboardBytes); }
    bool SetClipboardText(const std::string& text) override {
        // A refused text leaves the earlier clipboard content as it was.
        if (!clipboardWorks)
            return false;
        clipboard = text;
        return true;
    }
    std::optional<std::string> SavePhoto(const std::vector<uint8_t>& pngBytes, const std::string& fileName,
                                         const std::string& albumName) override {
        // Also recorded when the save is set to fail. The names are kept exactly as passed.
        photos.push_back({pngBytes, fileName, albumName});
        if (!savePhotoSucceeds)
            return std::nullopt;
        // No file is written and no number is added, so saving "a.png" to "Album" twice returns
        // "Album/a.png" both times.
        return albumName + "/" + fileName;
    }

    std::string dataFolder;
    std::string temporaryFolder;
    std::string appVersion = "1.0";
    std::string productName = "Test";
    // By default the network is up and every request succeeds; a failure has to be switched on.
    bool networkReachable = true;
    ScreenSize screenSize{1080, 1920};
    bool openUrlSucceeds = true;
    bool savePhotoSucceeds = true;
    bool clipboardWorks = true;
    std::string clipboard;

    std::vector<std::string> openedUrls;
    std::vector<int> vibrations;  // milliseconds, in call order
    std::vector<Photo> photos;
};

}  // namespace engine
