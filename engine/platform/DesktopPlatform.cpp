/*
 * Answers the game's platform questions from the settings, the environment, SDL and the file
 * system. The constructor fills in a default URL opener and temporary folder, so later calls can
 * rely on both being set. Saving a photo runs from AlbumFolder through SanitizeFileName to
 * WriteNewFile, whose errno decides whether another name is tried. Clipboard calls choose between
 * SDL and _runClipboard each time, depending on the video driver then in use.
 */
#include "engine/platform/DesktopPlatform.h"

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/app/App.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr const char* kTag = "Platform";
// Applies before SavePhoto adds its suffix; "-9999" and ".png" bring a name to at most 209 bytes.
constexpr size_t kMaxNameBytes = 200;

bool EnvSaysOffline() {
    const char* value = std::getenv("DOLL_OFFLINE");
    if (!value)
        return false;
    std::string v(value);
    // The match is exact and case-sensitive, so "TRUE" or "0" leaves the network reachable.
    return v == "1" || v == "true" || v == "yes";
}

bool EndsWithPng(const std::string& name) {
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    // The cast to unsigned char matters: tolower is undefined for negative values, which bytes of
    // UTF-8 text can be where char is signed.
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".png";
}

// Writes a new file; false with errno set when it exists or cannot be written.
bool WriteNewFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // O_EXCL makes the existence check and the creation one step, so a file that appears in
    // between is not overwritten. It fails with EEXIST, which SavePhoto relies on.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const uint8_t* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop moves on by what was written. An
        // interrupted call is simply repeated.
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // close and unlink may change errno, and the caller needs the reason the write failed.
            // The partial file is removed so its name is free again.
            int saved = errno;
            close(fd);
            unlink(path.c_str());
            errno = saved;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Some file systems report a failed write only on close, so this counts as a failed save too.
    if (close(fd) != 0) {
        int saved = errno;
        unlink(path.c_str());
        errno = saved;
        return false;
    }
    return true;
}

}  // namespace

DesktopPlatform::DesktopPlatform(DesktopPlatformSettings settings, UrlOpener opener)
    : _settings(std::move(settings)), _opener(std::move(opener)) {
    // Calling an empty std::function throws, so the default is installed here and OpenURL needs no
    // check.
    if (!_opener) {
        _opener = [](const std::string& url) {
            if (SDL_OpenURL(url.c_str()) == 0)
                return true;
            LOG_ERROR(kTag, "cannot open '%s': %s", url.c_str(), SDL_GetError());
            return false;
        };
    }
    std::error_code ec;
    if (_settings.temporaryFolder.empty()) {
        // The product name is reduced to one path component: "My/Game" gives a folder "My_Game"
        // rather than two nested ones.
        _settings.temporaryFolder =
            (std::filesystem::temp_directory_path(ec) / SanitizeFileName(_settings.productName, "app"))
                .string();
    }
    std::filesystem::create_directories(_settings.temporaryFolder, ec);
    // A failure is only logged; the object stays usable and TemporaryFolder() still returns this
    // path. A folder that already exists is no error.
    if (ec) {
        LOG_ERROR(kTag, "temporary folder '%s' cannot be created: %s", _settings.temporaryFolder.c_str(),
                  ec.message().c_str());
    }
}

DesktopPlatform::~DesktopPlatform() {
    if (RunContext::Current().platform == this)
        RunContext::Current().platform = nullptr;
}

bool DesktopPlatform::IsNetworkReachable() const {
    // No connection is tried. Either source can force offline, and neither can overrule the other
    // back to online.
    return !_settings.offline && !EnvSaysOffline();
}

ScreenSize DesktopPlatform::GetScreenSize() const {
    // A width of 0 counts as no window size yet and falls through to the display.
    if (App* app = RunContext::Current().app; app && app->ScreenWidth() > 0)
        return {app->ScreenWidth(), app->ScreenHeight()};
    SDL_DisplayMode mode;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetCurrentDisplayMode(0, &mode) == 0)
        return {mode.w, mode.h};
    return {};
}

// The part before the first colon must look like a scheme: a letter, then letters, digits, '+',
// '-' or '.'. So "mailto:x" passes, while "-a:b", "/tmp/a:b" and "mailto:" with nothing after the
// colon are refused.
bool DesktopPlatform::IsOpenableUrl(const std::string& url) {
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == url.size())
        return false;
    if (!std::isalpha(static_cast<unsigned char>(url[0])))
        return false;
    for (size_t i = 1; i < colon; ++i) {
        char c = url[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    // Bytes from 0x80 up pass, so unescaped UTF-8 in the URL is accepted.
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

bool DesktopPlatform::OpenURL(const std::string& url) {
    // Checked before _opener, so an opener given by the caller never sees a refused string either.
    if (!IsOpenableUrl(url)) {
        LOG_ERROR(kTag, "refused to open '%s': not a URL", url.c_str());
        return false;
    }
    LOG_INFO(kTag, "opening '%s'", url.c_str());
    return _opener(url);
}

void DesktopPlatform::Vibrate(int milliseconds) {
    if (milliseconds <= 0) {
        LOG_WARN(kTag, "vibration of %d ms ignored", milliseconds);
        return;
    }
    LOG_INFO(kTag, "vibrate %d ms", milliseconds);
}

namespace {

// SDL's clipboard needs a real video driver; the dummy one of headless runs has none.
bool DesktopClipboardReachable() {
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

}  // namespace

std::string DesktopPlatform::ClipboardText() const {
    // The cut happens on reading; _runClipboard itself keeps the full text.
    if (!DesktopClipboardReachable())
        return _runClipboard.substr(0, kMaxClipboardBytes);
    char* text = SDL_GetClipboardText();
    // strnlen stops at the limit, so a huge clipboard is neither scanned nor copied whole. SDL
    // allocated the buffer, so it goes back through SDL_free once copied.
    std::string out = text ? std::string(text, strnlen(text, kMaxClipboardBytes)) : std::string();
    SDL_free(text);
    return out;
}

bool DesktopPlatform::SetClipboardText(const std::string& text) {
    if (!DesktopClipboardReachable()) {
        _runClipboard = text;
        return true;
    }
    if (SDL_SetClipboardText(text.c_str()) == 0)
        return true;
    LOG_ERROR(kTag, "cannot put text on the clipboard: %s", SDL_GetError());
    return false;
}

// Separators are replaced first, then leading dots go, then the length is cut: "../a" becomes
// ".._a" and then "_a". The fallback is returned as given, without these steps.
std::string DesktopPlatform::SanitizeFileName(const std::string& name, const std::string& fallback) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        // A signed char would make UTF-8 bytes negative, and the test below 0x20 would turn them
        // into '_'.
        unsigned char u = static_cast<unsigned char>(c);
        bool separator = c == '/' || c == '\\';
        out.push_back(separator || u < 0x20 || u == 0x7f ? '_' : c);
    }
    size_t dots = out.find_first_not_of('.');
    // A name of dots only, such as "..", is erased entirely and ends up as the fallback.
    out.erase(0, dots == std::string::npos ? out.size() : dots);
    if (out.size() > kMaxNameBytes) {
        // For a three-byte character at bytes 199 to 201, out[200] is a continuation byte, so cut
        // steps back to 199 and the whole character is dropped.
        size_t cut = kMaxNameBytes;
        // Back up to a character's first byte so no UTF-8 character is cut in half.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    return out.empty() ? fallback : out;
}

// Only works out the path; SavePhoto creates the folder. When the settings name a folder,
// albumName is ignored.
std::optional<std::string> DesktopPlatform::AlbumFolder(const std::string& albumName) const {
    if (!_settings.albumFolder.empty())
        return _settings.albumFolder;
    // An album name with nothing usable falls back to the product name, and that to "Photos".
    std::string album = SanitizeFileName(albumName, SanitizeFileName(_settings.productName, "Photos"));
    const char* pictures = std::getenv("XDG_PICTURES_DIR");
    // A variable that is set but empty counts as unset.
    if (pictures && *pictures)
        return std::string(pictures) + "/" + album;
    const char* home = std::getenv("HOME");
    if (home && *home)
        return std::string(home) + "/Pictures/" + album;
    return std::nullopt;
}

std::optional<std::string> DesktopPlatform::SavePhoto(const std::vector<uint8_t>& pngBytes,
                                                      const std::string& fileName,
                                                      const std::string& albumName) {
    if (pngBytes.empty()) {
        LOG_ERROR(kTag, "photo '%s' not saved: no image data", fileName.c_str());
        return std::nullopt;
    }
    std::optional<std::string> folder = AlbumFolder(albumName);
    if (!folder) {
        LOG_ERROR(kTag, "photo '%s' not saved: no pictures folder (neither XDG_PICTURES_DIR nor HOME is set)",
                  fileName.c_str());
        return std::nullopt;
    }
    std::error_code ec;
    std::filesystem::create_directories(*folder, ec);
    if (ec) {
        LOG_ERROR(kTag, "photo '%s' not saved: album '%s' cannot be created: %s", fileName.c_str(),
                  folder->c_str(), ec.message().c_str());
        return std::nullopt;
    }
    std::string name = SanitizeFileName(fileName, "Photo");
    // Removing the extension in any case lets the number go before it and makes the result lower
    // case: "Cat.PNG" is saved as "Cat.png".
    std::string stem = EndsWithPng(name) ? name.substr(0, name.size() - 4) : name;
    if (stem.empty())
        stem = "Photo";
    // The first try has no number, so a taken "Cat.png" leads to "Cat-2.png", and so on up to
    // "Cat-9999.png".
    for (int n = 1; n < 10000; ++n) {
        std::string path = *folder + "/" + stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
        if (WriteNewFile(path, pngBytes)) {
            LOG_INFO(kTag, "photo saved to '%s'", path.c_str());
            return path;
        }
        // Only a taken name is worth another number; an error such as a full disk ends the save at
        // once.
        if (errno != EEXIST) {
            LOG_ERROR(kTag, "photo '%s' not saved: %s", path.c_str(), std::strerror(errno));
            return std::nullopt;
        }
    }
    LOG_ERROR(kTag, "photo '%s' not saved: every numbered name is taken", fileName.c_str());
    return std::nullopt;
}

}  // namespace engine
