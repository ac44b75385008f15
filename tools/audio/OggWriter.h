// Encodes mono float samples as an Ogg Vorbis file.
#pragma once

#include <string>
#include <vector>

namespace audio {

// Writes `samples` (-1..1) to `path` at `quality` (-0.1..1, Vorbis VBR).
// Loops carry a LOOPSTART comment so a player can seek them. Returns an
// error message, or "" on success.
std::string WriteOgg(const std::string& path, const std::vector<float>& samples, int sampleRate,
                     float quality, bool loop);

}  // namespace audio
