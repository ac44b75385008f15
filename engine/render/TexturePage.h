// A texture that may or may not be in memory: an atlas page or a loose
// picture, known by file and size before its pixels are decoded. Drawing it
// asks for it (PageLoader decides when it arrives); nodes that show it claim
// it, and a claimed page, or one drawn this frame, is never released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/RenderDevice.h"

namespace engine {

class TexturePage;

// Decides when an absent page's pixels arrive (at once, or from a worker).
class PageLoader {
public:
    virtual void Request(TexturePage& page) = 0;
    // A page stored reduced was drawn larger than its stored pixels (`what`, by `stretch` screen pixels a
    // stored pixel): it is wanted whole from now on.
    virtual void RequestWhole(TexturePage& page, const std::string& what, float stretch) = 0;
    // Frame number stamped on the pages drawn in it.
    virtual uint64_t Frame() const = 0;

protected:
    ~PageLoader() = default;
};

class TexturePage {
public:
    enum class State { Absent, Loading, Resident, Failed };
    // Output pixels a stored pixel may be stretched over before the page is wanted whole (a little
    // over one: rounding in a layout is not a zoom).
    static constexpr float kMaxStretch = 1.1f;

    TexturePage(std::string file, int width, int height, PageLoader* loader)
        : _file(std::move(file)), _width(width), _height(height), _loader(loader) {}
    TexturePage(const TexturePage&) = delete;
    TexturePage& operator=(const TexturePage&) = delete;

    const std::string& File() const { return _file; }
    // The picture's size, whatever size it is stored at.
    int Width() const { return _width; }
    int Height() const { return _height; }
    // Halvings the page is decoded down by (the loader's choice), and what that takes in memory.
    int Level() const { return _level; }
    int StoredWidth() const { return ReducedSide(_width, _level); }
    int StoredHeight() const { return ReducedSide(_height, _level); }
    size_t Bytes() const {
        return static_cast<size_t>(StoredWidth()) * static_cast<size_t>(StoredHeight()) * 4;
    }
    // What its texture takes now (0 when absent).
    size_t ResidentBytes() const { return _texture ? _texture->StoredBytes() : 0; }
    State GetState() const { return _state; }
    bool IsResident() const { return _state == State::Resident; }
    bool Failed() const { return _state == State::Failed; }

    // The texture to draw now; null while absent (the page is asked for and drawn once it arrives).
    Texture* Use() {
        if (_loader)
            _lastUsed = _loader->Frame();
        if (_state == State::Absent && _loader)
            _loader->Request(*this);
        return _texture.get();
    }
    Texture* Resident() const { return _texture.get(); }

    // A draw of `what` (a sprite's name) showing one of the picture's pixels over `outputPixels` pixels
    // of the screen. Stored reduced, a page drawn larger than its stored pixels (a zoom, a big portrait)
    // is decoded whole, and stays so: one look at a blurred frame or two, never a blurred screen.
    void NoteDrawScale(float outputPixels, const std::string& what) {
        if (_wantsWhole || !_texture || _texture->Level() == 0 || !_loader)
            return;
        const float stretch = outputPixels * static_cast<float>(1 << _texture->Level());
        if (stretch > kMaxStretch) {
            _wantsWhole = true;
            _loader->RequestWhole(*this, what, stretch);
        }
    }
    bool WantsWhole() const { return _wantsWhole; }
    uint64_t LastUsed() const { return _lastUsed; }

    // Nodes showing the page count themselves in and out.
    void AddUser() { ++_users; }
    void RemoveUser() {
        if (_users > 0)
            --_users;
    }
    int Users() const { return _users; }

    // ---- for the loader
    void SetState(State state) { _state = state; }
    void SetLevel(int level) { _level = level; }
    void SetTexture(TexturePtr texture) {
        _texture = std::move(texture);
        _state = _texture ? State::Resident : State::Absent;
    }
    // The loader is going away: the pixels go with it and the page stays absent.
    void Detach() {
        _loader = nullptr;
        _texture.reset();
        _state = State::Absent;
    }

private:
    std::string _file;
    int _width;
    int _height;
    int _level = 0;
    bool _wantsWhole = false;
    PageLoader* _loader;
    State _state = State::Absent;
    TexturePtr _texture;
    uint64_t _lastUsed = 0;
    int _users = 0;
};

using TexturePagePtr = std::shared_ptr<TexturePage>;

// A node's claim on its sprite's page while the node is shown.
class PageClaim {
public:
    PageClaim() = default;
    ~PageClaim() { Set(nullptr, false); }
    PageClaim(const PageClaim&) = delete;
    PageClaim& operator=(const PageClaim&) = delete;

    void Set(TexturePagePtr page, bool shown) {
        if (_page && _shown)
            _page->RemoveUser();
        _page = std::move(page);
        _shown = shown;
        if (_page && _shown)
            _page->AddUser();
    }
    void SetShown(bool shown) { Set(_page, shown); }

private:
    TexturePagePtr _page;
    bool _shown = false;
};

}  // namespace engine
