/*
 * Checks the sound generator from single notes up to encoded files. Small hand-made inputs pin
 * down note parsing, rendering and level control. The packaged recipes are then synthesized from
 * their JSON sources and measured for length, loudness, peaks and clean ends. Broken recipes must
 * be refused with a message that names the cause, and one clip is written as Ogg and read back
 * through vorbisfile.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>
#include <nlohmann/json.hpp>

#include "OggWriter.h"
#include "Synth.h"

namespace fs = std::filesystem;

namespace {

nlohmann::json Recipe(const std::string& stem) {
    std::ifstream in(fs::path(DOLL_SOURCE_DIR) / "content" / "audio" / (stem + ".json"));
    std::stringstream ss;
    ss << in.rdbuf();
    // A missing recipe file leaves the text empty, and parsing that throws, so a wrong stem fails
    // the test instead of giving an empty recipe.
    return nlohmann::json::parse(ss.str());
}

float Peak(const std::vector<float>& s) {
    float p = 0;
    for (float v : s)
        p = std::max(p, std::fabs(v));
    return p;
}

// Mean absolute sample-to-sample step: what a click at a seam is measured against.
double MeanStep(const std::vector<float>& s) {
    double sum = 0;
    for (size_t i = 1; i < s.size(); ++i)
        sum += std::fabs(s[i] - s[i - 1]);
    // Needs at least two samples, because it divides by the number of steps between them.
    return sum / static_cast<double>(s.size() - 1);
}

TEST(NoteHz, NamesMapToEqualTemperament) {
    struct Case {
        const char* name;
        // Expected pitch, or 0 for a name that must be refused: an unknown letter, a missing
        // octave or a two-digit one. B-1 shows that a negative octave is valid. The tolerance of
        // 0.02 covers the rounding to two decimals.
        float hz;
    } cases[] = {{"A4", 440.0f},  {"A5", 880.0f}, {"C4", 261.63f}, {"C#4", 277.18f}, {"Eb3", 155.56f},
                 {"B-1", 15.43f}, {"H4", 0},      {"A", 0},        {"A44", 0},       {"C#", 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(audio::NoteHz(c.name), c.hz, 0.02f) << c.name;
}

TEST(Render, WrappedTailsLandAtTheStartAndUnwrappedOnesAreCut) {
    audio::Instrument tone;
    tone.envelope = {0.0f, 0.0f, 1.0f, 0.0f};
    // The note starts at 0.9 s and lasts 0.2 s in a buffer of 1.0 s. At 1000 samples per second,
    // 100 samples fall past the end.
    std::vector<audio::Note> notes = {{0.9, 0.2, 440, 0, 1, &tone}};  // runs 0.1 s past the end
    auto wrapped = audio::Render(notes, 1.0, 1000, true, 1);
    auto cut = audio::Render(notes, 1.0, 1000, false, 1);
    ASSERT_EQ(wrapped.size(), 1000u);
    double headWrapped = 0, headCut = 0;
    // Looks at the first 90 samples, inside the 100 that wrap round. With wrapping they carry the
    // tone; without it they must stay exactly zero, as no note starts there.
    for (size_t i = 0; i < 90; ++i) {
        headWrapped += std::fabs(wrapped[i]);
        headCut += std::fabs(cut[i]);
    }
    EXPECT_GT(headWrapped, 10.0);
    EXPECT_EQ(headCut, 0.0);
}

TEST(Normalize, ReachesTheTargetLevelAndKeepsPeaksUnderTheCeiling) {
    std::vector<float> s(44100);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 0.01f * std::sin(static_cast<float>(i) * 0.05f);
    audio::Normalize(s, -18.0f);
    EXPECT_NEAR(audio::RmsDb(s), -18.0f, 0.2f);
    std::vector<float> loud(1000, 0.0f);
    // One full sample in 1000 has an RMS of about 0.032, or -30 dB. Reaching -10 dB would take a
    // gain of 10 and put the peak at 10, so here the ceiling must win over the level.
    loud[500] = 1.0f;  // one spike: the level asked would push it far past full scale
    audio::Normalize(loud, -10.0f);
    EXPECT_LT(Peak(loud), 0.9f);
    // Silence has no level to scale from, so it must come back as zeros and not as the result of a
    // division by zero.
    std::vector<float> silence(100, 0.0f);
    audio::Normalize(silence, -18.0f);
    EXPECT_EQ(Peak(silence), 0.0f);
}

// Bounds for one packaged clip. The stem is both the recipe's file name and the suffix of the
// test's name.
struct ClipCase {
    const char* stem;
    bool loop;
    double minSeconds, maxSeconds;
};

class PackagedSounds : public ::testing::TestWithParam<ClipCase> {};

TEST_P(PackagedSounds, HaveTheirLengthLevelAndClean) {
    const ClipCase& c = GetParam();
    nlohmann::json recipe = Recipe(c.stem);
    audio::Clip clip = audio::Synthesize(recipe);
    double seconds = static_cast<double>(clip.samples.size()) / clip.sampleRate;
    EXPECT_EQ(clip.loop, c.loop);
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
    // Balanced loudness: each clip sits within 1.5 dB of its recipe's level and never clips.
    EXPECT_NEAR(audio::RmsDb(clip.samples), recipe.value("level", -18.0f), 1.5f);
    EXPECT_LT(Peak(clip.samples), 0.9f);
    if (c.loop) {
        // Seamless: stepping from the last sample to the first is no bigger than an ordinary step.
        double seam = std::fabs(clip.samples.front() - clip.samples.back());
        // Single steps in a lively passage exceed the mean, hence the factor of eight. The added
        // 0.001 keeps a very quiet clip from failing on a tiny difference.
        EXPECT_LT(seam, 8 * MeanStep(clip.samples) + 1e-3);
    } else {
        // A one-shot clip has to fade to almost zero, or playback would stop with a click.
        EXPECT_LT(std::fabs(clip.samples.back()), 1e-3f);
    }
    // The same recipe gives the same sound.
    EXPECT_EQ(audio::Synthesize(recipe).samples, clip.samples);
}

// The last argument names each case after its stem, so stems must be unique and made of characters
// that GoogleTest allows in names.
INSTANTIATE_TEST_SUITE_P(
    All, PackagedSounds,
    ::testing::Values(ClipCase{"button", false, 0.03, 0.5}, ClipCase{"battleScore", false, 0.1, 1},
                      ClipCase{"win", false, 0.5, 2.5}, ClipCase{"lose", false, 0.5, 2.5},
                      ClipCase{"diamond", false, 0.1, 1}, ClipCase{"battleStart", false, 0.3, 2},
                      ClipCase{"ranking", false, 0.2, 1.5}, ClipCase{"giftOpen", false, 0.3, 1.5},
                      ClipCase{"musicHomeGameplay", true, 30, 60}, ClipCase{"musicBattle", true, 30, 60}),
    [](const auto& info) { return std::string(info.param.stem); });

TEST(Synthesize, BadRecipesNameTheirFault) {
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"name":"x","instruments":{"a":{"wave":"organ"}},"notes":[]})", "unknown wave 'organ'"},
        {R"({"name":"x","instruments":{},"notes":[{"instrument":"a"}]})", "unknown instrument 'a'"},
        {R"({"name":"x","instruments":{"a":{}},"notes":[{"instrument":"a","note":"Q9"}]})", "bad note 'Q9'"},
        {R"({"name":"x","kind":"radio","instruments":{}})", "kind must be effect or music"},
        {R"({"name":"x","kind":"music","bpm":500,"bars":1,"progression":["I"],"instruments":{},"parts":[]})",
         "bpm must be 40..240"},
        {R"({"name":"x","kind":"music","bpm":90,"bars":1,"progression":["IX"],"instruments":{},"parts":[]})",
         "bad chord 'IX'"},
    };
    for (const Case& c : cases) {
        try {
            // Has to throw. If it returns, the next line records a failure and the loop goes on
            // with the remaining recipes.
            audio::Synthesize(nlohmann::json::parse(c.json));
            ADD_FAILURE() << "accepted " << c.json;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(WriteOgg, DecodesBackToTheSameLength) {
    audio::Clip clip = audio::Synthesize(Recipe("diamond"));
    fs::path path = fs::temp_directory_path() / "doll_audio_roundtrip.ogg";
    ASSERT_EQ(audio::WriteOgg(path.string(), clip.samples, clip.sampleRate, 0.5f, false), "");
    OggVorbis_File vf;
    ASSERT_EQ(ov_fopen(path.c_str(), &vf), 0);
    EXPECT_EQ(ov_info(&vf, -1)->rate, clip.sampleRate);
    EXPECT_EQ(ov_info(&vf, -1)->channels, 1);
    // The decoded length must equal the input exactly, so padding added by the encoder's blocks
    // must not show up as extra samples.
    EXPECT_EQ(ov_pcm_total(&vf, -1), static_cast<ogg_int64_t>(clip.samples.size()));
    // Closes the file as well, which has to happen before it is removed on systems that lock open
    // files.
    ov_clear(&vf);
    fs::remove(path);
    EXPECT_NE(audio::WriteOgg("/nonexistent-folder/x.ogg", clip.samples, clip.sampleRate, 0.5f, false), "");
}

}  // namespace
