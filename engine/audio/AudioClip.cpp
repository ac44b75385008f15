#include "engine/audio/AudioClip.h"

#include <unordered_map>

#include <SDL2/SDL_rwops.h>

#include "engine/audio/AudioFormat.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace engine {
namespace {

constexpr const char* kTag = "Audio";

std::unordered_map<std::string, AudioClipPtr>& Cache() {
    static std::unordered_map<std::string, AudioClipPtr> cache;
    return cache;
}

bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = std::char_traits<char>::length(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace

AudioClipPtr AudioClip::Load(std::string_view path, Kind kind) {
    Resources* resources = RunContext::Current().resources;
    std::string rel = Resources::NormalizePath(path);
    if (!resources) {
        LOG_ERROR(kTag, "clip '%s' cannot load: no resources", rel.c_str());
        return nullptr;
    }
    std::string key = resources->AssetRoot() + '\n' + (kind == Kind::Music ? "music:" : "sound:") + rel;
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end())
        return it->second;

    std::optional<std::vector<uint8_t>> bytes;
    std::string name = rel;
    std::string file = rel;
    if (EndsWith(rel, ".ogg") || EndsWith(rel, ".wav")) {
        bytes = resources->LoadBytes(rel, false);
        name = rel.substr(0, rel.size() - 4);
    } else {
        for (const char* ext : {".ogg", ".wav"}) {
            file = rel + ext;
            bytes = resources->LoadBytes(file, false);
            if (bytes)
                break;
        }
    }
    if (!bytes) {
        LOG_ERROR(kTag, "missing clip '%s'", rel.c_str());
        return nullptr;
    }
    std::optional<AudioInfo> info = ProbeAudio(bytes->data(), bytes->size());
    if (!info && AudioSystem::IsSilent()) {
        // The mixer might read other formats, but without it the clip's length is unknown.
        LOG_ERROR(kTag, "clip '%s' is not a WAV or Ogg Vorbis file", rel.c_str());
        return nullptr;
    }
    AudioClipPtr clip(new AudioClip(name, kind));
    clip->_duration = info ? info->duration : -1;
    clip->_bytes = std::move(*bytes);
    // An effect of known length is decoded when it first plays: decoded, a game's effects take more than
    // a MiB, compressed a tenth of that, and a screen plays few of them. Music streams from its bytes.
    const bool decodeLater = kind == Kind::Effect && info && !AudioSystem::IsSilent();
    // Music streams from its file rather than from a copy of it in memory.
    SDL_RWops* stream =
        kind == Kind::Music && !AudioSystem::IsSilent() ? resources->OpenStream(file) : nullptr;
    if (stream)
        std::vector<uint8_t>().swap(clip->_bytes);
    if (!decodeLater && !AudioSystem::AttachHandle(*clip, stream))
        return nullptr;
    if ((kind == Kind::Effect && !decodeLater) || AudioSystem::IsSilent())
        std::vector<uint8_t>().swap(clip->_bytes);
    cache.emplace(std::move(key), clip);
    return clip;
}

void AudioClip::ClearCache() {
    Cache().clear();
}

AudioClip::~AudioClip() {
    AudioSystem::ReleaseHandle(*this);
}

}  // namespace engine
