/*
 * Reads format, rate, channels and duration of a sound straight from its bytes. ProbeAudio tries
 * the WAV reader, then the Ogg Vorbis one; each checks its signature first and returns nullopt on
 * data it does not accept. Nothing is kept between calls, and multi-byte fields are assembled byte
 * by byte as little-endian, so alignment and host byte order do not matter.
 */
#include "engine/audio/AudioFormat.h"

#include <cstring>

namespace engine {
namespace {

uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t U64(const uint8_t* p) {
    return static_cast<uint64_t>(U32(p)) | (static_cast<uint64_t>(U32(p + 4)) << 32);
}

std::optional<AudioInfo> ProbeWav(const uint8_t* data, size_t size) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return std::nullopt;
    bool haveFormat = false, haveData = false;
    uint32_t rate = 0, byteRate = 0;
    uint16_t channels = 0, blockAlign = 0;
    uint64_t dataBytes = 0;
    uint64_t offset = 12;
    while (offset + 8 <= size) {
        const uint8_t* chunk = data + offset;
        uint64_t length = U32(chunk + 4);
        uint64_t body = offset + 8;
        // Cannot wrap below zero, because the loop condition has already proved that body <= size.
        uint64_t available = size - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || available < 16)
                return std::nullopt;
            channels = U16(chunk + 10);
            rate = U32(chunk + 12);
            byteRate = U32(chunk + 16);
            blockAlign = U16(chunk + 20);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // A truncated file plays what it holds.
            dataBytes = length < available ? length : available;
            haveData = true;
        }
        // A chunk of length 5 moves the offset by 8 + 5 + 1 = 14. The 64-bit offset keeps a huge
        // 32-bit length from wrapping round, so the loop always moves forward and ends.
        offset = body + length + (length & 1);  // chunks are padded to even sizes
    }
    if (!haveFormat || !haveData || channels == 0 || rate == 0)
        return std::nullopt;
    AudioInfo info;
    info.format = AudioInfo::Format::Wav;
    info.sampleRate = static_cast<int>(rate);
    info.channels = channels;
    if (byteRate > 0) {
        // For example, 441000 data bytes at 176400 bytes per second last 2.5 seconds.
        info.duration = static_cast<double>(dataBytes) / byteRate;
    } else if (blockAlign > 0) {
        // Without a byte rate the length comes from whole sample frames; the integer division
        // drops a partial last frame.
        info.duration = static_cast<double>(dataBytes / blockAlign) / rate;
    }
    return info;
}

std::optional<AudioInfo> ProbeOgg(const uint8_t* data, size_t size) {
    if (size < 27 || std::memcmp(data, "OggS", 4) != 0 || data[4] != 0)
        return std::nullopt;
    size_t segments = data[26];
    // The page header is 27 bytes plus one byte per segment, and the first packet follows. With
    // one segment it starts at byte 28.
    size_t packet = 27 + segments;
    if (packet + 16 > size)
        return std::nullopt;
    const uint8_t* id = data + packet;
    if (id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0)
        return std::nullopt;
    AudioInfo info;
    info.format = AudioInfo::Format::OggVorbis;
    info.channels = id[11];
    uint32_t rate = U32(id + 12);
    if (info.channels == 0 || rate == 0)
        return std::nullopt;
    info.sampleRate = static_cast<int>(rate);
    // The last page of the stream carries the total sample count as its granule position.
    uint32_t serial = U32(data + 14);
    // Searches backwards from the last position where a 27-byte page header still fits, so the
    // reads below stay inside the data. The size check at the top keeps size - 27 from wrapping.
    for (size_t pos = size - 27 + 1; pos-- > 0;) {
        if (data[pos] != 'O' || std::memcmp(data + pos, "OggS", 4) != 0 || data[pos + 4] != 0)
            continue;
        // Pages of another logical stream in the same file do not count towards this one's length.
        if (U32(data + pos + 14) != serial)
            continue;
        uint64_t granule = U64(data + pos + 6);
        if (granule == ~0ULL)
            continue;  // a page where no packet ends
        // A granule position of 132300 at 44100 Hz gives 3 seconds.
        info.duration = static_cast<double>(granule) / rate;
        break;
    }
    return info;
}

}  // namespace

std::optional<AudioInfo> ProbeAudio(const uint8_t* data, size_t size) {
    if (!data)
        return std::nullopt;
    if (auto wav = ProbeWav(data, size))
        return wav;
    return ProbeOgg(data, size);
}

}  // namespace engine
