// Recognises WAV and Ogg Vorbis data and reads its length from the headers,
// without decoding. The silent backend plays by these lengths; the real one
// uses them for IsPlaying bookkeeping too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace engine {

struct AudioInfo {
    enum class Format { Wav, OggVorbis };
    Format format = Format::Wav;
    int sampleRate = 0;
    int channels = 0;
    double duration = -1;  // seconds; negative when the headers do not tell
};

// nullopt when the bytes are neither a well-formed WAV nor an Ogg Vorbis stream.
std::optional<AudioInfo> ProbeAudio(const uint8_t* data, size_t size);

}  // namespace engine
