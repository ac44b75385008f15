// Offline synthesiser for the game's sound effects and music loops. A recipe
// (JSON, content/audio/) describes either a short effect as a list of notes or
// a music loop as a key, a chord progression and the instruments that play
// it; the synthesiser turns it into mono float samples at a fixed level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace audio {

enum class Wave { Sine, Triangle, Square, Saw, Noise };

struct Envelope {
    float attack = 0.005f;  // seconds
    float decay = 0.05f;
    float sustain = 0.7f;  // level 0..1
    float release = 0.08f;
};

struct Instrument {
    Wave wave = Wave::Sine;
    Envelope envelope;
    float gain = 1.0f;
    float lowpassHz = 0.0f;     // 0: no filter
    float vibratoHz = 0.0f;     // pitch wobble
    float vibratoCents = 0.0f;  // its depth
    float detuneCents = 0.0f;   // a second voice this far up, for width
    float pitchDrop = 0.0f;     // octaves the pitch falls over the note (drums)
};

// One played note. `glideTo` (Hz, 0 for none) bends the pitch over the note.
struct Note {
    double at = 0;        // seconds from the clip start
    double length = 0.1;  // held time; the release follows
    float hz = 440;
    float glideTo = 0;
    float velocity = 1;
    const Instrument* instrument = nullptr;
};

struct Clip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;
    bool loop = false;  // a loop wraps its tails onto its start
};

// Frequency of a note name like "A4", "C#5", "Eb3"; 0 for a bad name.
float NoteHz(const std::string& name);

// Renders notes into a buffer of `seconds`; when `wrap`, sound past the end
// lands at the start so the clip loops without a seam.
std::vector<float> Render(const std::vector<Note>& notes, double seconds, int sampleRate, bool wrap,
                          uint32_t seed);

// Scales the clip to `targetRmsDb` (dBFS) and keeps peaks under about -1 dBFS
// with a soft limiter, so every clip sits at the loudness its recipe asks.
void Normalize(std::vector<float>& samples, float targetRmsDb);

float RmsDb(const std::vector<float>& samples);

// Builds a clip from a recipe document; throws std::runtime_error naming the
// bad field.
Clip Synthesize(const nlohmann::json& recipe);

}  // namespace audio
