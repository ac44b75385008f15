// A sound loaded from the asset folder: an effect decoded whole into memory
// (a mixer chunk) when it first plays, or music kept compressed and streamed
// (one at a time).
// Paths carry no extension ("Audio/Button" finds Audio/Button.ogg or .wav).
// Clips are cached by kind and path until AudioSystem shuts down or the
// cache is cleared.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
public:
    enum class Kind { Effect, Music };

    // nullptr when missing or not a playable WAV/OGG (logged).
    static std::shared_ptr<AudioClip> Load(std::string_view path, Kind kind = Kind::Effect);
    static std::shared_ptr<AudioClip> LoadMusic(std::string_view path) { return Load(path, Kind::Music); }
    static void ClearCache();

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // The path as asked for, normalised, without extension.
    const std::string& Path() const { return _path; }
    Kind GetKind() const { return _kind; }
    // Seconds; negative when unknown.
    double Duration() const { return _duration; }
    // An effect is decoded for the mixer the first time it plays (music streams).
    bool IsDecoded() const { return _handle != nullptr; }
    // Bytes of the file the clip holds in memory: an effect's until it is decoded; music streams from the
    // file itself when it can be opened as a stream.
    size_t HeldBytes() const { return _bytes.size(); }

private:
    friend class AudioSystem;
    AudioClip(std::string path, Kind kind) : _path(std::move(path)), _kind(kind) {}

    std::string _path;
    Kind _kind;
    double _duration = -1;
    void* _handle = nullptr;      // Mix_Chunk or Mix_Music while the mixer is open
    std::vector<uint8_t> _bytes;  // an effect's until it is decoded; music's when not streamed from the file
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace engine
