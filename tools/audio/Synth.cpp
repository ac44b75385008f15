/*
 * Turns a JSON recipe into samples in three stages: parse it into instruments and notes, render
 * the notes by adding them into one buffer, then normalise the level. Effects list their notes
 * outright, while music has AddPart compose them from a key, a progression and part roles. Notes
 * point into the instrument map held by Synthesize, so that map must outlive rendering. Random
 * draws come from seeded generators consumed in a fixed order, so reordering parts, notes or draws
 * can change the sound.
 */
#include "Synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace audio {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Small, portable generator: the same recipe gives the same file everywhere.
struct Rng {
    uint32_t state;
    // Shifts and xors of zero stay zero, so a zero seed is swapped for a fixed non-zero one.
    explicit Rng(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Keeps the top 24 bits, which a float holds exactly, and divides by 2^24, so the result can
    // never round up to 1.
    float Unit() { return static_cast<float>(Next() >> 8) / 16777216.0f; }  // [0, 1)
    float Signed() { return Unit() * 2.0f - 1.0f; }
};

// Phase counts in cycles, not radians, and only its fraction matters: 3.25 is a quarter of the way
// through a cycle. Noise ignores phase and takes one draw per call, so a note's pitch does not
// affect it.
float Oscillator(Wave wave, double phase, Rng& rng) {
    double p = phase - std::floor(phase);
    switch (wave) {
        case Wave::Sine:
            return static_cast<float>(std::sin(2 * kPi * p));
        case Wave::Triangle:
            // Rises from -1 at p = 0 to 1 at p = 0.5 and falls back: p = 0.25 and p = 0.75 both
            // give 0.
            return static_cast<float>(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
        case Wave::Square:
            return p < 0.5 ? 0.6f : -0.6f;  // squares are loud; keep them level with sines
        case Wave::Saw:
            return static_cast<float>(2 * p - 1) * 0.7f;
        case Wave::Noise:
            return rng.Signed();
    }
    return 0;
}

// Level at t seconds into a note whose key is let go at `held`. With the default envelope, t =
// 0.03 is halfway through the decay and gives 1 - 0.3 * 0.5 = 0.85.
float EnvelopeAt(const Envelope& e, double t, double held) {
    auto attackDecay = [&](double x) {
        // A zero attack or decay skips its branch; the 1e-6 floor keeps tiny values from blowing
        // up the division.
        if (x < e.attack)
            return static_cast<float>(x / std::max(1e-6f, e.attack));
        x -= e.attack;
        if (x < e.decay)
            return static_cast<float>(1.0 - (1.0 - e.sustain) * (x / std::max(1e-6f, e.decay)));
        return e.sustain;
    };
    if (t < held)
        return attackDecay(t);
    double r = t - held;
    if (r >= e.release)
        return 0;
    // The release starts from the level reached at `held`, not from sustain, so a note let go
    // during its attack does not jump. Held 0.1 s with a 0.08 s release, the level at t = 0.14 is
    // 0.7 * 0.5 = 0.35.
    return attackDecay(held) * static_cast<float>(1.0 - r / std::max(1e-6f, e.release));
}

Wave ParseWave(const std::string& s) {
    static const std::map<std::string, Wave> kWaves = {{"sine", Wave::Sine},
                                                       {"triangle", Wave::Triangle},
                                                       {"square", Wave::Square},
                                                       {"saw", Wave::Saw},
                                                       {"noise", Wave::Noise}};
    auto it = kWaves.find(s);
    if (it == kWaves.end())
        throw std::runtime_error("unknown wave '" + s + "'");
    return it->second;
}

// Each key is optional: the fallback is the value a fresh Instrument already has, so the defaults
// live in the struct alone.
Instrument ParseInstrument(const nlohmann::json& j) {
    Instrument in;
    in.wave = ParseWave(j.value("wave", std::string("sine")));
    in.envelope.attack = j.value("attack", in.envelope.attack);
    in.envelope.decay = j.value("decay", in.envelope.decay);
    in.envelope.sustain = j.value("sustain", in.envelope.sustain);
    in.envelope.release = j.value("release", in.envelope.release);
    in.gain = j.value("gain", in.gain);
    in.lowpassHz = j.value("lowpass", in.lowpassHz);
    in.vibratoHz = j.value("vibratoHz", in.vibratoHz);
    in.vibratoCents = j.value("vibratoCents", in.vibratoCents);
    in.detuneCents = j.value("detune", in.detuneCents);
    in.pitchDrop = j.value("pitchDrop", in.pitchDrop);
    return in;
}

// Scale steps of the modes the recipes use.
const std::vector<int>& ScaleSteps(const std::string& scale) {
    static const std::vector<int> kMajor = {0, 2, 4, 5, 7, 9, 11};
    static const std::vector<int> kMinor = {0, 2, 3, 5, 7, 8, 10};
    if (scale == "major")
        return kMajor;
    if (scale == "minor")
        return kMinor;
    throw std::runtime_error("scale must be major or minor, got '" + scale + "'");
}

// Roman numeral to a scale degree 0..6.
int Degree(const std::string& roman) {
    // Case is dropped before matching, so "V" and "v" are the same degree; whether a chord sounds
    // major or minor follows from the scale.
    static const char* kNumerals[] = {"i", "ii", "iii", "iv", "v", "vi", "vii"};
    std::string lower;
    for (char c : roman)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (int i = 0; i < 7; ++i) {
        if (lower == kNumerals[i])
            return i;
    }
    throw std::runtime_error("bad chord '" + roman + "'");
}

float Transpose(float rootHz, int semitones) {
    return rootHz * std::pow(2.0f, semitones / 12.0f);
}

// Semitone offset of scale index `i` (may run past one octave either way).
int ScaleSemitone(const std::vector<int>& steps, int i) {
    // Floor, not integer division, so that negative indices land in the octave below and the table
    // index stays in 0..6. In major, i = -2 gives octave -1 and steps[5] = 9, so -3; i = 8 gives 2
    // + 12 = 14.
    int octave = static_cast<int>(std::floor(i / 7.0));
    return steps[static_cast<size_t>(i - octave * 7)] + 12 * octave;
}

// What the parts of one piece share. AddPart takes the bar number modulo chords.size(), so chords
// must not be empty; Synthesize checks that first.
struct MusicContext {
    // Points at a static table inside ScaleSteps, so it stays valid for the whole run.
    const std::vector<int>* steps;
    float rootHz;
    double beat;  // seconds
    int beatsPerBar;
    std::vector<int> chords;  // degree per bar
    int bars;
};

// Positions in beats from the start of the bar; a missing key gives an empty list, and so a part
// with no notes.
std::vector<double> Beats(const nlohmann::json& part, const char* key) {
    std::vector<double> beats;
    if (part.contains(key)) {
        for (const auto& b : part.at(key))
            beats.push_back(b.get<double>());
    }
    return beats;
}

// Appends the notes of one part. Bass, drums, arp and pad are written bar by bar in the first
// loop; melody passes through that loop untouched and is composed below it. Only melody draws from
// rng, which all parts share, so one melody's draws shift those of the next.
void AddPart(const nlohmann::json& part, const Instrument* instrument, const MusicContext& m, Rng& rng,
             std::vector<Note>& notes) {
    const std::string role = part.at("role").get<std::string>();
    const int octave = part.value("octave", 0);
    const float velocity = part.value("velocity", 1.0f);
    auto chordTone = [&](int bar, int index) {  // index 0,1,2 = root, third, fifth; 3 = octave...
        int degree = m.chords[static_cast<size_t>(bar % m.chords.size())];
        // Chord tones are stacked by skipping every other scale step, and each three tones climb
        // an octave. On degree 4, index 1 is scale index 6 and index 4 is 4 + 2 + 7 = 13.
        int scaleIndex = degree + 2 * (index % 3) + 7 * (index / 3);
        return Transpose(m.rootHz, ScaleSemitone(*m.steps, scaleIndex) + 12 * octave);
    };
    for (int bar = 0; bar < m.bars; ++bar) {
        const double barStart = bar * m.beatsPerBar * m.beat;
        if (role == "bass" || role == "kick" || role == "hat" || role == "snare") {
            double len = part.value("length", 0.5) * m.beat;
            for (double b : Beats(part, "rhythm")) {
                // Bass follows the chord root; drums ignore the key and take a fixed pitch.
                float hz =
                    role == "bass" ? chordTone(bar, 0) : part.value("hz", role == "kick" ? 110.0f : 6000.0f);
                notes.push_back({barStart + b * m.beat, len, hz, 0, velocity, instrument});
            }
        } else if (role == "arp") {
            double step = part.value("step", 0.5);
            std::vector<int> pattern = part.value("pattern", std::vector<int>{0, 1, 2, 1});
            // Four beats at a step of 0.5 make 8 notes. The pattern restarts with each bar, and
            // every second note is played softer.
            int count = static_cast<int>(std::lround(m.beatsPerBar / step));
            for (int s = 0; s < count; ++s) {
                int tone = pattern[static_cast<size_t>(s) % pattern.size()];
                notes.push_back({barStart + s * step * m.beat, step * m.beat * 0.9, chordTone(bar, tone), 0,
                                 velocity * (s % 2 == 0 ? 1.0f : 0.75f), instrument});
            }
        } else if (role == "pad") {
            for (int tone = 0; tone < 3; ++tone) {
                // Each tone gets a third of the velocity, so the whole chord stays near the level
                // of a single note.
                notes.push_back({barStart, m.beatsPerBar * m.beat * 0.98, chordTone(bar, tone), 0,
                                 velocity / 3, instrument});
            }
        } else if (role != "melody") {
            throw std::runtime_error("unknown part role '" + role + "'");
        }
    }
    if (role != "melody")
        return;

    // A motif of a few bars, composed once and replayed over the progression,
    // snapped to each bar's chord on strong beats so it always fits.
    const int motifBars = std::max(1, part.value("motifBars", 2));
    const double step = part.value("step", 0.5);
    const float density = part.value("density", 0.6f);
    const int stepsPerBar = static_cast<int>(std::lround(m.beatsPerBar / step));
    struct MotifNote {
        int step;
        int lengthSteps;
        int scaleOffset;
    };
    std::vector<MotifNote> motif;
    int position = 2;  // scale index relative to the chord root
    for (int s = 0; s < motifBars * stepsPerBar;) {
        // The first step of a bar skips the density test and takes no draw. Adding or removing a
        // draw here would change the tune of every seed.
        bool strong = s % stepsPerBar == 0;
        if (!strong && rng.Unit() > density) {
            ++s;
            continue;
        }
        int length = rng.Unit() < 0.3f ? 2 : 1;
        // A note on the second-to-last step is stretched to fill the bar. The draw above still
        // happens, which keeps the random sequence in step.
        if (s % stepsPerBar == stepsPerBar - 2)
            length = 2;  // breathe at the bar's end
        int move = static_cast<int>(std::lround(rng.Signed() * 2.0f));
        // A random walk of at most two scale steps at a time, kept from two below the chord root
        // to an octave above it.
        position = std::clamp(position + move, -2, 7);
        motif.push_back({s, length, position});
        s += length;
    }
    for (int bar = 0; bar < m.bars; bar += motifBars) {
        for (const MotifNote& n : motif) {
            int noteBar = bar + n.step / stepsPerBar;
            // Motif notes are in time order, so the rest lie past the end too. With 3 bars and a
            // 2-bar motif, the second pass plays only its first half.
            if (noteBar >= m.bars)
                break;
            int degree = m.chords[static_cast<size_t>(noteBar % m.chords.size())];
            int offset = n.scaleOffset;
            // On the first step and the middle of a bar, the offset is rounded to an even one,
            // landing on the stack of thirds over the chord root. Halves round away from zero: 3
            // becomes 4 and -1 becomes -2.
            if (n.step % (stepsPerBar / 2) == 0)
                offset = 2 * static_cast<int>(std::lround(offset / 2.0));
            int scaleIndex = degree + offset;
            float hz = Transpose(m.rootHz, ScaleSemitone(*m.steps, scaleIndex) + 12 * octave);
            double at = (bar * stepsPerBar + n.step) * step * m.beat;
            notes.push_back({at, n.lengthSteps * step * m.beat * 0.9, hz, 0, velocity, instrument});
        }
    }
}

}  // namespace

// The first letter may be either case, and the octave is a single digit with an optional minus.
// Eb3 is 4 - 1 = 3 semitones above C, so midi (3 + 1) * 12 + 3 = 51 and about 155.6 Hz. A flat or
// sharp may cross the octave: Cb4 equals B3.
float NoteHz(const std::string& name) {
    static const int kLetters[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (name.size() < 2)
        return 0;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G')
        return 0;
    int semitone = kLetters[letter - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        --semitone;
        ++i;
    }
    if (i >= name.size())
        return 0;
    bool negative = name[i] == '-';
    if (negative)
        ++i;
    if (i + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[i])))
        return 0;
    int octave = (name[i] - '0') * (negative ? -1 : 1);
    int midi = (octave + 1) * 12 + semitone;
    return 440.0f * std::pow(2.0f, (midi - 69) / 12.0f);
}

// Adds every note into the buffer, so overlapping notes sum and may pass 1 until Normalize runs.
// One generator serves all notes in list order, so a new noise note changes the noise of those
// after it.
std::vector<float> Render(const std::vector<Note>& notes, double seconds, int sampleRate, bool wrap,
                          uint32_t seed) {
    const size_t total = static_cast<size_t>(std::llround(seconds * sampleRate));
    std::vector<float> out(total, 0.0f);
    if (total == 0)
        return out;
    Rng rng(seed);
    for (const Note& note : notes) {
        const Instrument& in = *note.instrument;
        const double span = note.length + in.envelope.release;
        const size_t count = static_cast<size_t>(span * sampleRate);
        const size_t start = static_cast<size_t>(std::llround(note.at * sampleRate));
        double phase = 0, phase2 = 0, lowpass = 0;
        const double detune = std::pow(2.0, in.detuneCents / 1200.0);
        // Smoothing factor of a one-pole filter: 1000 Hz at 44100 gives about 0.13, while 1 lets
        // the signal through unchanged.
        const double alpha = in.lowpassHz > 0
                                 ? 1.0 - std::exp(-2 * kPi * in.lowpassHz / static_cast<double>(sampleRate))
                                 : 1.0;
        for (size_t i = 0; i < count; ++i) {
            double t = static_cast<double>(i) / sampleRate;
            double hz = note.hz;
            // Interpolates by ratio so the pitch moves evenly to the ear: halfway from 440 to 880
            // is about 622 Hz. The glide ends with the held time, while pitchDrop below spreads
            // over the release as well.
            if (note.glideTo > 0)
                hz *= std::pow(note.glideTo / note.hz, std::min(1.0, t / note.length));
            if (in.pitchDrop > 0)
                hz *= std::pow(2.0, -in.pitchDrop * std::min(1.0, t / span));
            if (in.vibratoHz > 0)
                hz *= std::pow(2.0, in.vibratoCents / 1200.0 * std::sin(2 * kPi * in.vibratoHz * t));
            // Phase is summed sample by sample, not computed from t, so a changing pitch bends the
            // wave without clicks.
            phase += hz / sampleRate;
            float s = Oscillator(in.wave, phase, rng);
            if (in.detuneCents != 0) {
                phase2 += hz * detune / sampleRate;
                // Averaging the two voices keeps the level about where one voice would be.
                s = 0.5f * (s + Oscillator(in.wave, phase2, rng));
            }
            lowpass += alpha * (s - lowpass);
            float v = static_cast<float>(lowpass) * EnvelopeAt(in.envelope, t, note.length) * in.gain *
                      note.velocity;
            size_t at = start + i;
            if (at >= total) {
                if (!wrap)
                    break;
                // Modulo, not a single subtraction, so a tail longer than the whole clip keeps
                // wrapping round.
                at %= total;
            }
            out[at] += v;
        }
    }
    return out;
}

// Silence and an empty clip give -120 in place of the logarithm of zero. A full-scale sine comes
// out near -3 dB.
float RmsDb(const std::vector<float>& samples) {
    if (samples.empty())
        return -120.0f;
    double sum = 0;
    for (float s : samples)
        sum += static_cast<double>(s) * s;
    double rms = std::sqrt(sum / static_cast<double>(samples.size()));
    return rms > 0 ? static_cast<float>(20.0 * std::log10(rms)) : -120.0f;
}

void Normalize(std::vector<float>& samples, float targetRmsDb) {
    float current = RmsDb(samples);
    // Near-silence is left alone, since the gain needed to lift it would be enormous.
    if (current <= -119.0f)
        return;
    float gain = std::pow(10.0f, (targetRmsDb - current) / 20.0f);
    // tanh limiting past 0.7 keeps peaks under about -1 dBFS without audible clipping.
    constexpr float kKnee = 0.7f, kCeiling = 0.89f;
    for (float& s : samples) {
        float v = s * gain;
        float a = std::fabs(v);
        if (a > kKnee) {
            // Only the part above the knee is squeezed: 1.0 gives over = 0.3 / 0.19 = 1.58, tanh
            // 0.92, and so about 0.87. The curve leaves the knee at slope 1, so there is no corner
            // there.
            float over = (a - kKnee) / (kCeiling - kKnee);
            a = kKnee + (kCeiling - kKnee) * std::tanh(over);
            v = v < 0 ? -a : a;
        }
        s = v;
    }
}

Clip Synthesize(const nlohmann::json& recipe) {
    Clip clip;
    clip.name = recipe.at("name").get<std::string>();
    clip.sampleRate = recipe.value("sampleRate", 44100);
    const std::string kind = recipe.value("kind", std::string("effect"));
    const float level = recipe.value("level", -18.0f);
    const uint32_t seed = recipe.value("seed", 1u);

    std::map<std::string, Instrument> instruments;
    for (const auto& [name, j] : recipe.at("instruments").items())
        instruments[name] = ParseInstrument(j);
    // Hands out pointers into the map, whose nodes do not move. The map is complete before the
    // first note is built.
    auto instrument = [&](const std::string& name) -> const Instrument* {
        auto it = instruments.find(name);
        if (it == instruments.end())
            throw std::runtime_error("unknown instrument '" + name + "'");
        return &it->second;
    };

    std::vector<Note> notes;
    double seconds = 0;
    if (kind == "effect") {
        for (const auto& n : recipe.at("notes")) {
            Note note;
            note.at = n.value("at", 0.0);
            note.length = n.value("len", 0.1);
            note.instrument = instrument(n.at("instrument").get<std::string>());
            std::string pitch = n.value("note", std::string("A4"));
            note.hz = NoteHz(pitch);
            if (note.hz <= 0)
                throw std::runtime_error("bad note '" + pitch + "'");
            if (n.contains("to")) {
                note.glideTo = NoteHz(n.at("to").get<std::string>());
                if (note.glideTo <= 0)
                    throw std::runtime_error("bad note '" + n.at("to").get<std::string>() + "'");
            }
            note.velocity = n.value("vel", 1.0f);
            notes.push_back(note);
            // The clip lasts until the latest tail dies, which need not belong to the last note
            // listed. A note at 0.1 held for 0.1 with a 0.08 release ends at 0.28.
            seconds = std::max(seconds, note.at + note.length + note.instrument->envelope.release);
        }
        seconds += 0.02;  // a breath of silence so the tail never clicks
    } else if (kind == "music") {
        MusicContext m;
        m.steps = &ScaleSteps(recipe.value("scale", std::string("major")));
        m.rootHz = NoteHz(recipe.value("key", std::string("C4")));
        if (m.rootHz <= 0)
            throw std::runtime_error("bad key");
        double bpm = recipe.at("bpm").get<double>();
        if (!(bpm >= 40 && bpm <= 240))
            throw std::runtime_error("bpm must be 40..240");
        m.beat = 60.0 / bpm;
        m.beatsPerBar = recipe.value("beatsPerBar", 4);
        m.bars = recipe.at("bars").get<int>();
        for (const auto& c : recipe.at("progression"))
            m.chords.push_back(Degree(c.get<std::string>()));
        if (m.chords.empty() || m.bars <= 0)
            throw std::runtime_error("progression and bars must not be empty");
        Rng rng(seed);
        for (const auto& part : recipe.at("parts")) {
            AddPart(part, instrument(part.at("instrument").get<std::string>()), m, rng, notes);
        }
        // Exactly the bars' length, without room for tails, because the loop wraps them onto its
        // start. 8 bars of 4 beats at 120 bpm last 16 s.
        seconds = m.bars * m.beatsPerBar * m.beat;
        clip.loop = true;
    } else {
        throw std::runtime_error("kind must be effect or music, got '" + kind + "'");
    }
    clip.samples = Render(notes, seconds, clip.sampleRate, clip.loop, seed);
    Normalize(clip.samples, level);
    if (!clip.loop) {
        // Fade the last 10 ms so the clip ends on silence whatever the recipe.
        size_t fade = std::min(clip.samples.size(), static_cast<size_t>(clip.sampleRate / 100));
        // Runs backwards from the end, so the very last sample is multiplied by 0. Loops skip
        // this, since a fade would leave a dip at the seam.
        for (size_t i = 0; i < fade; ++i)
            clip.samples[clip.samples.size() - 1 - i] *= static_cast<float>(i) / fade;
    }
    return clip;
}

}  // namespace audio
