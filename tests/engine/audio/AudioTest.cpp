/*
 * Checks that audio lengths are read from file headers and that clips, sources and the audio
 * system agree on what is playing. The files are built byte by byte in memory, then either probed
 * directly or written to a temporary folder and loaded through Resources. Most playback tests run
 * the system silently on a clock the test moves by hand, reading results from IsPlaying and the
 * played log. The device tests start SDL's mixer under a chosen driver name, which must be set
 * before Init.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <SDL2/SDL_mixer.h>

#include "../skeleton/SkeletonTestUtil.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioFormat.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/resources/Resources.h"
#include "engine/testing/ScopedRunContext.h"

using namespace engine;
using skeltest::LogCatcher;
using skeltest::TempFolder;

namespace {

// Writes the low byte first, as both file formats need on any machine: 8000 is 0x1F40 and comes
// out as 40 1F 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
// Copies exactly four characters without the terminator, so a shorter tag would read past its end.
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

// 16-bit PCM: a short sine, optionally with an odd-sized chunk before the data.
std::vector<uint8_t> Wav(double seconds, int rate = 8000, int channels = 1, bool extraChunk = false) {
    // A frame is one sample per channel. Half a second at 8000 Hz is 4000 frames, or 8000 data
    // bytes in mono at two bytes a sample.
    int frames = static_cast<int>(seconds * rate);
    uint32_t dataBytes = static_cast<uint32_t>(frames * channels * 2);
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    Put32(out, 0);  // patched below
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<uint16_t>(channels));
    Put32(out, static_cast<uint32_t>(rate));
    Put32(out, static_cast<uint32_t>(rate * channels * 2));
    Put16(out, static_cast<uint16_t>(channels * 2));
    Put16(out, 16);
    if (extraChunk) {
        PutTag(out, "LIST");
        // The size says 3 but four bytes follow, so a reader that forgets the padding looks for
        // the next chunk one byte early and misses the data.
        Put32(out, 3);
        out.insert(out.end(), {'a', 'b', 'c', 0});  // padded to even
    }
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (int i = 0; i < frames * channels; ++i) {
        auto s = static_cast<int16_t>(8000 * std::sin(i * 0.3));
        Put16(out, static_cast<uint16_t>(s));
    }
    // The RIFF size leaves out its own tag and size field, so it can be filled in only once
    // everything is written. The half-second mono file has 8044 bytes and stores 8036.
    uint32_t riff = static_cast<uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
    return out;
}

// An Ogg page header with one segment; the body follows.
void OggPage(std::vector<uint8_t>& out, uint64_t granule, uint32_t serial, const std::vector<uint8_t>& body) {
    PutTag(out, "OggS");
    out.push_back(0);
    out.push_back(0);
    Put32(out, static_cast<uint32_t>(granule));
    Put32(out, static_cast<uint32_t>(granule >> 32));
    Put32(out, serial);
    // The page sequence number and checksum stay zero. That is enough for reading headers; the
    // test that streams through the mixer uses a real Ogg file.
    Put32(out, 0);
    Put32(out, 0);
    out.push_back(1);
    // A single segment length has to describe the whole body, so bodies must stay below 255 bytes.
    // Those used here have at most 30.
    out.push_back(static_cast<uint8_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

// Builds just the pages a length probe looks at. The length is the last usable granule of the
// first stream divided by the rate: 88200 / 44100 gives 2 seconds.
std::vector<uint8_t> OggVorbis(uint32_t rate, uint64_t lastGranule) {
    std::vector<uint8_t> id = {1, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 2};
    Put32(id, rate);
    // Fills the identification packet up to its fixed length of 30 bytes.
    id.resize(30, 0);
    std::vector<uint8_t> out;
    OggPage(out, 0, 42, id);
    OggPage(out, 1000, 42, std::vector<uint8_t>(20, 7));
    OggPage(out, lastGranule, 99, std::vector<uint8_t>(20, 7));  // another stream's page is ignored
    OggPage(out, lastGranule, 42, std::vector<uint8_t>(20, 7));
    OggPage(out, ~0ULL, 42, std::vector<uint8_t>(10, 7));  // no packet ends here
    return out;
}

struct ProbeCase {
    const char* name;
    std::vector<uint8_t> bytes;
    bool recognised;
    // In seconds, and compared only where the bytes are recognised.
    double duration;
};

class AudioProbe : public testing::TestWithParam<ProbeCase> {};

TEST_P(AudioProbe, ReadsFormatAndLengthFromHeaders) {
    const ProbeCase& c = GetParam();
    std::optional<AudioInfo> info = ProbeAudio(c.bytes.data(), c.bytes.size());
    ASSERT_EQ(info.has_value(), c.recognised);
    if (info) {
        EXPECT_NEAR(info->duration, c.duration, 1e-6);
    }
}

// Takes its own copy, so the caller's bytes stay whole. The keep value must not exceed the size,
// or resize would add zeros instead of cutting.
std::vector<uint8_t> Truncated(std::vector<uint8_t> v, size_t keep) {
    v.resize(keep);
    return v;
}

// The cut file is judged by the bytes present, not by the size its header claims: 4000 bytes at
// 16000 a second last 0.25 seconds. The row names become part of the test names, so they may hold
// only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Audio, AudioProbe,
    testing::Values(ProbeCase{"MonoWav", Wav(0.5), true, 0.5},
                    ProbeCase{"StereoWavWithOddChunk", Wav(0.25, 16000, 2, true), true, 0.25},
                    // A cut file plays what it holds: 44-byte header + 4000 of 8000 data bytes.
                    ProbeCase{"TruncatedWav", Truncated(Wav(0.5), 44 + 4000), true, 0.25},
                    ProbeCase{"HeaderOnly", Truncated(Wav(0.5), 30), false, 0},
                    ProbeCase{"OggVorbis", OggVorbis(44100, 88200), true, 2.0},
                    ProbeCase{"Text", {'h', 'e', 'l', 'l', 'o'}, false, 0}, ProbeCase{"Empty", {}, false, 0}),
    [](const testing::TestParamInfo<ProbeCase>& info) { return std::string(info.param.name); });

// Runs the audio system without a device. Time stands still unless a test adds to _now, so the end
// of a clip can be checked to the hundredth of a second without waiting.
class SilentAudio : public testing::Test {
protected:
    void SetUp() override {
        _folder.WriteBytes("Audio/Click.wav", Wav(0.5));
        _folder.WriteBytes("Audio/Theme.ogg", OggVorbis(44100, 44100 * 3));
        _folder.Write("Audio/Noise.wav", "not audio at all");
        _resources = std::make_unique<Resources>(_folder.path.string(), nullptr);
        _run.Use(_resources.get());
        // The clock captures this fixture, so TearDown has to take it away again before the
        // fixture is gone.
        AudioSystem::SetClock([this] { return _now; });
        ASSERT_TRUE(AudioSystem::Init(true));
    }
    void TearDown() override {
        AudioSystem::Shutdown();
        AudioSystem::SetClock(nullptr);
    }

    // Members are destroyed in reverse order: _run goes before the Resources it was given, and the
    // folder is deleted last.
    TempFolder _folder;
    std::unique_ptr<Resources> _resources;
    engine::ScopedRunContext _run;
    // Starting away from zero shows that a play record holds the clock's reading and not the time
    // since Init.
    double _now = 10;
};

TEST_F(SilentAudio, RecordsPlaysAndTracksTheClipLength) {
    AudioClipPtr click = AudioClip::Load("Audio/Click");
    ASSERT_TRUE(click);
    EXPECT_TRUE(AudioSystem::IsSilent());
    EXPECT_NEAR(click->Duration(), 0.5, 1e-9);
    EXPECT_EQ(AudioClip::Load("Audio\\Click").get(), click.get());  // cached by path

    AudioSource source;
    source.SetClip(click);
    source.SetVolume(0.6f);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    // The two steps land on either side of the half-second length, at 0.49 and 0.51.
    _now += 0.49;
    EXPECT_TRUE(source.IsPlaying());
    _now += 0.02;
    EXPECT_FALSE(source.IsPlaying());

    ASSERT_EQ(AudioSystem::PlayedLog().size(), 1u);
    const PlayRecord& r = AudioSystem::PlayedLog()[0];
    EXPECT_EQ(r.clip, "Audio/Click");
    EXPECT_FLOAT_EQ(r.volume, 0.6f);
    EXPECT_FALSE(r.loop);
    EXPECT_DOUBLE_EQ(r.time, 10.0);
    EXPECT_FALSE(r.music);
}

TEST_F(SilentAudio, LoopsPlayUntilStoppedAndPlayRestarts) {
    AudioSource source;
    source.SetClip(AudioClip::Load("Audio/Click"));
    source.SetLoop(true);
    source.Play();
    // Two hundred times the clip's length, so only the loop flag can keep it playing.
    _now += 100;
    EXPECT_TRUE(source.IsPlaying());
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());

    source.SetLoop(false);
    source.Play();
    _now += 0.4;
    source.Play();  // from the start again
    // This is 0.8 seconds after the first Play but 0.4 after the second, so the clip still counts
    // as playing only if Play restarted it.
    _now += 0.4;
    EXPECT_TRUE(source.IsPlaying());
    // One record per Play call and none for Stop: the looped play, then the two plain ones.
    ASSERT_EQ(AudioSystem::PlayedLog().size(), 3u);
    EXPECT_TRUE(AudioSystem::PlayedLog()[0].loop);
    EXPECT_FALSE(AudioSystem::PlayedLog()[2].loop);
}

TEST_F(SilentAudio, OneShotsOverlapAndDoNotCountAsTheMainClip) {
    AudioClipPtr click = AudioClip::Load("Audio/Click");
    AudioSource effects;
    effects.SetVolume(0.5f);
    effects.PlayOneShot(click, 1.0f);
    _now += 0.1;
    effects.PlayOneShot(click, 0.5f);
    EXPECT_FALSE(effects.IsPlaying());
    const auto& log = AudioSystem::PlayedLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].oneShot);
    EXPECT_FLOAT_EQ(log[0].volume, 0.5f);
    // The logged volume is the source's times the shot's own: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(log[1].volume, 0.25f);
    EXPECT_NEAR(log[1].time, 10.1, 1e-9);
}

TEST_F(SilentAudio, OneMusicAtATime) {
    AudioClipPtr theme = AudioClip::LoadMusic("Audio/Theme");
    ASSERT_TRUE(theme);
    EXPECT_NEAR(theme->Duration(), 3.0, 1e-9);
    AudioSource home, battle;
    home.SetClip(theme);
    home.SetLoop(true);
    battle.SetClip(theme);
    battle.SetLoop(true);
    home.Play();
    battle.Play();
    // Starting battle ends home although both hold the same clip, so what is playing belongs to
    // the source and not to the clip.
    EXPECT_FALSE(home.IsPlaying());
    EXPECT_TRUE(battle.IsPlaying());
    EXPECT_TRUE(AudioSystem::PlayedLog().back().music);

    // Effects do not take the music voice.
    AudioSource fx;
    fx.PlayOneShot(AudioClip::Load("Audio/Click"));
    EXPECT_TRUE(battle.IsPlaying());
}

TEST_F(SilentAudio, MissingOrUnreadableClipsAreLoggedAndAnswerNull) {
    LogCatcher log;
    EXPECT_EQ(AudioClip::Load("Audio/Nothing"), nullptr);
    EXPECT_EQ(AudioClip::Load("Audio/Noise"), nullptr);
    // Exactly one message per failed load, naming the path that was asked for.
    EXPECT_EQ(log.Count("Audio/Nothing"), 1);
    EXPECT_EQ(log.Count("Audio/Noise"), 1);
    AudioSource source;
    source.Play();  // no clip: logged, nothing recorded
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(AudioSystem::PlayedLog().empty());
}

TEST_F(SilentAudio, ShutdownEndsEverythingThatPlays) {
    AudioSource source;
    source.SetClip(AudioClip::Load("Audio/Click"));
    source.SetLoop(true);
    source.Play();
    AudioSystem::Shutdown();
    EXPECT_FALSE(source.IsPlaying());
    // Starting again gives an empty log, and leaves a running system for TearDown to shut down.
    ASSERT_TRUE(AudioSystem::Init(true));
    EXPECT_TRUE(AudioSystem::PlayedLog().empty());
}

// SDL reads the driver name when the audio subsystem starts; restore it after.
class ScopedAudioDriver {
public:
    explicit ScopedAudioDriver(const char* driver) {
        const char* old = std::getenv("SDL_AUDIODRIVER");
        // Remembers whether the variable existed at all, since an unset one and an empty one must
        // be restored differently.
        _had = old != nullptr;
        if (old)
            _old = old;
        // The old value is copied before this call because setenv may invalidate the pointer
        // getenv returned. The last argument allows overwriting.
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~ScopedAudioDriver() {
        if (_had) {
            setenv("SDL_AUDIODRIVER", _old.c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
    }

private:
    bool _had = false;
    std::string _old;
};

// Reuses the files and clock of SilentAudio but ends with the system shut down, so each test can
// set a driver name before its own Init.
class DeviceAudio : public SilentAudio {
protected:
    void SetUp() override {
        SilentAudio::SetUp();
        AudioSystem::Shutdown();
    }
};

TEST_F(DeviceAudio, ADeviceThatFailsFallsBackToSilentAndSaysSo) {
    ScopedAudioDriver driver("no-such-driver");
    LogCatcher log;
    // False means no device was opened, yet the system is up: the play below is tracked and
    // recorded as in silent mode.
    EXPECT_FALSE(AudioSystem::Init(false));
    EXPECT_TRUE(AudioSystem::IsSilent());
    EXPECT_GE(log.Count("silently"), 1);
    AudioSource source;
    source.SetClip(AudioClip::Load("Audio/Click"));
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_EQ(AudioSystem::PlayedLog().size(), 1u);
}

TEST_F(DeviceAudio, TheMixerPlaysAndStopsOnTheDummyDevice) {
    ScopedAudioDriver driver("dummy");
    ASSERT_TRUE(AudioSystem::Init(false));
    EXPECT_FALSE(AudioSystem::IsSilent());
    // Far longer than the test takes, so the clip cannot run out on the mixer and hide a Stop that
    // does nothing.
    _folder.WriteBytes("Audio/Long.wav", Wav(30));
    AudioClipPtr clip = AudioClip::Load("Audio/Long");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->Duration(), 30, 1e-6);

    AudioSource source;
    source.SetClip(clip);
    source.SetVolume(0.3f);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    source.SetVolume(0.8f);
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());

    // Shutting the device down while a source holds a clip leaves both usable and silent.
    source.Play();
    AudioSystem::Shutdown();
    EXPECT_FALSE(source.IsPlaying());
    // With the device gone, Play falls back to tracking by the clock and so still reports the clip
    // as playing.
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
}

// Effects are decoded for the mixer when they first play; one whose data turns out undecodable then
// plays nothing, logged, and the game goes on.
TEST_F(DeviceAudio, AnEffectIsDecodedWhenItFirstPlays) {
    ScopedAudioDriver driver("dummy");
    ASSERT_TRUE(AudioSystem::Init(false));
    _folder.WriteBytes("Audio/Short.wav", Wav(0.5));
    std::vector<uint8_t> broken = Wav(0.5);
    broken[20] = 0x55;  // the format field: a header that probes fine, a body the mixer refuses
    _folder.WriteBytes("Audio/Broken.wav", broken);
    struct Case {
        const char* path;
        bool plays;
    };
    for (const Case c : {Case{"Audio/Short", true}, Case{"Audio/Broken", false}}) {
        LogCatcher log;
        AudioClipPtr clip = AudioClip::Load(c.path);
        ASSERT_TRUE(clip) << c.path;
        EXPECT_NEAR(clip->Duration(), 0.5, 1e-6) << c.path;
        // Loading reads the length from the header and leaves the decoding for later.
        EXPECT_FALSE(clip->IsDecoded()) << c.path;
        AudioSource source;
        source.SetClip(clip);
        source.Play();
        EXPECT_EQ(clip->IsDecoded(), c.plays) << c.path;
        EXPECT_EQ(source.IsPlaying(), c.plays) << c.path;
        // Both sides are booleans: the message must appear for the broken clip and must be absent
        // for the good one.
        EXPECT_EQ(log.Count("cannot be decoded") >= 1, !c.plays) << c.path;
        source.Play();  // a second try neither decodes again nor crashes
        EXPECT_EQ(source.IsPlaying(), c.plays) << c.path;
    }
}

// On an open mixer music streams from its file: the clip holds no copy of it, and it plays.
TEST_F(DeviceAudio, MusicStreamsFromItsFile) {
    ScopedAudioDriver driver("dummy");
    ASSERT_TRUE(AudioSystem::Init(false));
    // The mixer streams Ogg Vorbis music: the game's own sound is one.
    std::ifstream game(std::string(DOLL_ASSET_DIR) + "/Sounds/button.ogg", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<uint8_t> ogg((std::istreambuf_iterator<char>(game)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(ogg.empty());
    // Replaces the fixture's header-only Theme.ogg. It has to happen before the load below, which
    // opens the file.
    _folder.WriteBytes("Audio/Theme.ogg", ogg);
    AudioClipPtr theme = AudioClip::LoadMusic("Audio/Theme");
    ASSERT_TRUE(theme);
    EXPECT_EQ(theme->HeldBytes(), 0u);
    EXPECT_GT(theme->Duration(), 0);
    AudioSource source;
    source.SetClip(theme);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    // Asks SDL_mixer itself, so the check does not rest on the engine's own bookkeeping.
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    source.Stop();
}

}  // namespace
