/*
 * Plays clips through SDL_mixer or, while no mixer is open, only keeps track of when each sound
 * would end. Both modes share one state block and the same calls, so callers need not know which
 * is active. Start gives each successful play a new serial number, notes it against the channel or
 * the music slot, and logs the play. IsAlive, Halt and SetVolume compare a voice's serial with
 * that note, so an old voice cannot touch a sound that has since taken its place. Shutdown
 * releases every mixer handle and ends all voices, and Init begins with it.
 */
#include "engine/audio/AudioSystem.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "engine/app/App.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr const char* kTag = "Audio";
constexpr int kMixChannels = 16;
constexpr size_t kLogLimit = 4096;

// Serial 0 means no voice; numbering starts at 1 and is not reset by Shutdown, so a number is not
// reused. clipsWithHandles holds plain pointers without owning the clips: ReleaseHandle, run by
// the clip's destructor, takes each one out before it dangles.
struct State {
    bool mixerOpen = false;
    bool audioSubsystem = false;  // SDL's audio subsystem was started here
    int frequency = 0;
    int outputChannels = 0;
    Uint16 format = 0;
    std::vector<uint64_t> channelSerial;  // the voice each mixer channel was last given
    uint64_t musicSerial = 0;             // the voice holding the music
    uint64_t nextSerial = 1;
    uint64_t firstLiveSerial = 1;  // voices before this one ended with a shutdown
    std::vector<PlayRecord> log;
    std::function<double()> clock;
    std::unordered_set<AudioClip*> clipsWithHandles;
};

// Never destroyed: cached clips released during static destruction still reach it.
State& S() {
    static State* state = new State;
    return *state;
}

int MixVolume(float volume) {
    return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

// The handle is untyped, so kind must be that of the clip it was made for; it alone picks the
// matching free function.
void FreeMixerHandle(AudioClip::Kind kind, void* handle) {
    if (!handle)
        return;
    if (kind == AudioClip::Kind::Music) {
        Mix_FreeMusic(static_cast<Mix_Music*>(handle));
    } else {
        Mix_FreeChunk(static_cast<Mix_Chunk*>(handle));
    }
}

}  // namespace

// Can be called again at any time, since it shuts down first. False means a device was wanted but
// could not be opened; the system is still usable then, in silent mode. Asking for silence counts
// as success.
bool AudioSystem::Init(bool silent) {
    Shutdown();
    State& s = S();
    s.log.clear();
    if (silent) {
        LOG_INFO(kTag, "silent audio: plays are recorded only");
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LOG_WARN(kTag, "no audio device (%s); playing silently", SDL_GetError());
        return false;
    }
    s.audioSubsystem = true;
    // A missing Ogg decoder is only a warning, because WAV clips still play without it.
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
        LOG_WARN(kTag, "no OGG decoder: %s", Mix_GetError());
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        LOG_WARN(kTag, "audio device failed to open (%s); playing silently", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.audioSubsystem = false;
        return false;
    }
    // Reads back the format the mixer really runs with; AttachHandle needs it to turn decoded
    // bytes into seconds.
    Mix_QuerySpec(&s.frequency, &s.format, &s.outputChannels);
    Mix_AllocateChannels(kMixChannels);
    s.channelSerial.assign(kMixChannels, 0);
    s.mixerOpen = true;
    LOG_INFO(kTag, "audio open: %d Hz, %d channels", s.frequency, s.outputChannels);
    return true;
}

// Does no harm when nothing is open. The play log and the clock survive it; the log is emptied by
// the next Init.
void AudioSystem::Shutdown() {
    State& s = S();
    // Must come while the mixer is still open: clips held only by the cache are destroyed here,
    // and their destructors free their handles through ReleaseHandle. What remains in
    // clipsWithHandles belongs to clips someone else still holds.
    AudioClip::ClearCache();
    if (s.mixerOpen) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        // Clips still referenced elsewhere lose their decoded data and play silently from now on.
        for (AudioClip* clip : s.clipsWithHandles) {
            FreeMixerHandle(clip->_kind, clip->_handle);
            clip->_handle = nullptr;
        }
        s.clipsWithHandles.clear();
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (s.audioSubsystem)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.mixerOpen = false;
    s.audioSubsystem = false;
    s.channelSerial.clear();
    s.musicSerial = 0;
    // Ends every voice handed out so far, including silent ones that have no channel to check. If
    // serials 1 to 7 were given, nextSerial is 8 and IsAlive refuses anything below 8.
    s.firstLiveSerial = s.nextSerial;
}

bool AudioSystem::IsSilent() {
    return !S().mixerOpen;
}

// Refers to the live log, which Start appends to and trims, so copy it if it must outlast the next
// play.
const std::vector<PlayRecord>& AudioSystem::PlayedLog() {
    return S().log;
}

void AudioSystem::ClearPlayedLog() {
    S().log.clear();
}

void AudioSystem::SetClock(std::function<double()> now) {
    S().clock = std::move(now);
}

// Seconds from the clock set by SetClock, else from the running app, else from SDL's counter.
// Silent voices compare a stored end with later readings, so changing the clock while one plays
// shifts when it ends.
double AudioSystem::Now() {
    State& s = S();
    if (s.clock)
        return s.clock();
    if (App* app = RunContext::Current().app)
        return app->GetTime().realtimeSinceStartup;
    return static_cast<double>(SDL_GetPerformanceCounter()) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// Takes over musicStream: it is closed here when silent, otherwise handed to the mixer with the
// music. In silent mode it succeeds without making a handle.
bool AudioSystem::AttachHandle(AudioClip& clip, SDL_RWops* musicStream) {
    State& s = S();
    if (!s.mixerOpen) {
        if (musicStream)
            SDL_RWclose(musicStream);
        return true;
    }
    if (clip._kind == AudioClip::Kind::Music) {
        // Music streams from its file, or from the clip's own bytes, which then stay.
        SDL_RWops* rw = musicStream
                            ? musicStream
                            : SDL_RWFromConstMem(clip._bytes.data(), static_cast<int>(clip._bytes.size()));
        // The 1 makes the mixer close rw itself, so it must not be closed here as well.
        Mix_Music* music = rw ? Mix_LoadMUS_RW(rw, 1) : nullptr;
        if (!music) {
            LOG_ERROR(kTag, "music '%s' cannot be decoded: %s", clip._path.c_str(), Mix_GetError());
            return false;
        }
        clip._handle = music;
        if (clip._duration < 0)
            clip._duration = Mix_MusicDuration(music);
    } else {
        SDL_RWops* rw = SDL_RWFromConstMem(clip._bytes.data(), static_cast<int>(clip._bytes.size()));
        Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!chunk) {
            LOG_ERROR(kTag, "sound '%s' cannot be decoded: %s", clip._path.c_str(), Mix_GetError());
            return false;
        }
        clip._handle = chunk;
        // The chunk is already in the output format, so its length follows from its byte count:
        // 16-bit stereo has 4 bytes a frame, and 176400 bytes at 44100 Hz last 1 second.
        int frameBytes = (SDL_AUDIO_BITSIZE(s.format) / 8) * s.outputChannels;
        if (clip._duration < 0 && frameBytes > 0 && s.frequency > 0) {
            clip._duration = static_cast<double>(chunk->alen) / frameBytes / s.frequency;
        }
    }
    s.clipsWithHandles.insert(&clip);
    return true;
}

void AudioSystem::ReleaseHandle(AudioClip& clip) {
    State& s = S();
    if (!clip._handle)
        return;
    if (s.mixerOpen)
        FreeMixerHandle(clip._kind, clip._handle);
    clip._handle = nullptr;
    s.clipsWithHandles.erase(&clip);
}

// Returns an empty Voice when the sound could not start. The serial and the log entry come last,
// so a dropped or failed play leaves no record.
AudioSystem::Voice AudioSystem::Start(AudioClip& clip, float volume, bool loop, bool oneShot) {
    State& s = S();
    Voice v;
    v.music = clip._kind == AudioClip::Kind::Music;
    v.loop = loop;
    double now = Now();
    // Looping sounds and those of unknown length get no end. Otherwise a 2.5 second clip started
    // at 10 ends at 12.5; IsAlive reads this only in silent mode.
    v.end = (!loop && clip._duration >= 0) ? now + clip._duration : std::numeric_limits<double>::infinity();
    if (s.mixerOpen) {
        // The decoded chunk is the clip's cache, made on first use (see AudioClip::Load).
        if (!clip._handle && clip._kind == AudioClip::Kind::Effect && !clip._bytes.empty()) {
            // The result is not needed, as the handle test below covers failure. The bytes are
            // dropped either way, so decoding is tried once.
            AttachHandle(clip);
            std::vector<uint8_t>().swap(clip._bytes);
        }
        if (!clip._handle)
            return Voice{};
        if (v.music) {
            Mix_VolumeMusic(MixVolume(volume));
            if (Mix_PlayMusic(static_cast<Mix_Music*>(clip._handle), loop ? -1 : 0) != 0) {
                LOG_WARN(kTag, "music '%s' did not start: %s", clip._path.c_str(), Mix_GetError());
                return Voice{};
            }
        } else {
            // Pick the channel first so its volume is right before the first sample plays.
            int channel = -1;
            for (int i = 0; i < static_cast<int>(s.channelSerial.size()); ++i) {
                if (!Mix_Playing(i)) {
                    channel = i;
                    break;
                }
            }
            if (channel < 0) {
                LOG_DEBUG(kTag, "every channel busy: '%s' dropped", clip._path.c_str());
                return Voice{};
            }
            Mix_Volume(channel, MixVolume(volume));
            if (Mix_PlayChannel(channel, static_cast<Mix_Chunk*>(clip._handle), loop ? -1 : 0) < 0) {
                LOG_WARN(kTag, "sound '%s' did not start: %s", clip._path.c_str(), Mix_GetError());
                return Voice{};
            }
            v.channel = channel;
        }
    }
    // Overwriting the slot's serial is what retires the previous voice there, in silent mode too
    // for music.
    v.serial = s.nextSerial++;
    if (v.music) {
        s.musicSerial = v.serial;
    } else if (v.channel >= 0) {
        s.channelSerial[v.channel] = v.serial;
    }
    // Drops the oldest 2048 records at once when 4096 is reached, so the costly shift happens
    // rarely.
    if (s.log.size() >= kLogLimit)
        s.log.erase(s.log.begin(), s.log.begin() + kLogLimit / 2);
    s.log.push_back(PlayRecord{clip._path, std::clamp(volume, 0.0f, 1.0f), loop, now, v.music, oneShot});
    return v;
}

// A playing channel is not enough proof. If voice 5 ended on channel 3 and voice 9 now uses it,
// channelSerial[3] is 9 and voice 5 counts as ended.
bool AudioSystem::IsAlive(const Voice& v) {
    State& s = S();
    if (v.serial == 0 || v.serial < s.firstLiveSerial)
        return false;
    if (v.music && s.musicSerial != v.serial)
        return false;
    if (s.mixerOpen) {
        if (v.music)
            return Mix_PlayingMusic() != 0;
        return v.channel >= 0 && v.channel < static_cast<int>(s.channelSerial.size()) &&
               s.channelSerial[v.channel] == v.serial && Mix_Playing(v.channel) != 0;
    }
    return v.loop || Now() < v.end;
}

void AudioSystem::Halt(Voice& v) {
    State& s = S();
    // Without this test a stale voice would stop whatever sound now uses its channel. The serial
    // is zeroed in any case, so halting twice is harmless.
    if (IsAlive(v)) {
        if (v.music) {
            if (s.mixerOpen)
                Mix_HaltMusic();
            s.musicSerial = 0;
        } else if (s.mixerOpen && v.channel >= 0) {
            Mix_HaltChannel(v.channel);
            s.channelSerial[v.channel] = 0;
        }
    }
    v.serial = 0;
}

// Does nothing for a voice that has ended or in silent mode; the log keeps the volume the sound
// started with.
void AudioSystem::SetVolume(const Voice& v, float volume) {
    if (!S().mixerOpen || !IsAlive(v))
        return;
    if (v.music) {
        Mix_VolumeMusic(MixVolume(volume));
    } else {
        Mix_Volume(v.channel, MixVolume(volume));
    }
}

}  // namespace engine
