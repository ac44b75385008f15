/*
 * Feeds samples through libvorbis in chunks and writes the Ogg pages to disk as they fill. Data
 * moves from the analysis buffer to blocks, packets, the Ogg stream and finally WritePage. One
 * error string steers everything after setup: once it is set the loops stop, the encoder state is
 * released and the partial file is removed.
 */
#include "OggWriter.h"

#include <algorithm>
#include <cstdio>

#include <vorbis/vorbisenc.h>

namespace audio {
namespace {

struct File {
    std::FILE* f = nullptr;
    ~File() {
        if (f)
            std::fclose(f);
    }
};

// False when either part is written short. The header has to go out before its body.
bool WritePage(std::FILE* f, const ogg_page& page) {
    return std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), f) ==
               static_cast<size_t>(page.header_len) &&
           std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), f) ==
               static_cast<size_t>(page.body_len);
}

}  // namespace

std::string WriteOgg(const std::string& path, const std::vector<float>& samples, int sampleRate,
                     float quality, bool loop) {
    vorbis_info info;
    vorbis_info_init(&info);
    // Only info exists at this point, so it is all the refusal path has to clear.
    if (vorbis_encode_init_vbr(&info, 1, sampleRate, quality) != 0) {
        vorbis_info_clear(&info);
        return "vorbis encoder refused " + std::to_string(sampleRate) + " Hz";
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "doll_audio");
    if (loop)
        vorbis_comment_add_tag(&comment, "LOOPSTART", "0");

    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial keeps the output identical from run to run.
    ogg_stream_init(&stream, 0x446f6c6c);

    std::string error;
    File out;
    out.f = std::fopen(path.c_str(), "wb");
    if (!out.f)
        error = "cannot write " + path;

    if (error.empty()) {
        ogg_packet header, headerComment, headerCode;
        vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
        ogg_stream_packetin(&stream, &header);
        ogg_stream_packetin(&stream, &headerComment);
        ogg_stream_packetin(&stream, &headerCode);
        ogg_page page;
        // Flushing instead of waiting for a full page makes the audio start on a fresh page, as
        // the Vorbis mapping requires.
        while (error.empty() && ogg_stream_flush(&stream, &page) != 0) {
            if (!WritePage(out.f, page))
                error = "write failed: " + path;
        }
    }

    constexpr size_t kChunk = 4096;
    size_t offset = 0;
    bool ended = false;
    while (error.empty() && !ended) {
        // 10000 samples go in as 4096, 4096 and 1808; the next pass gets n == 0, which tells the
        // encoder that the input is over.
        size_t n = std::min(kChunk, samples.size() - offset);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);  // end of stream
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                buffer[0][i] = samples[offset + i];
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            offset += n;
        }
        // One chunk may yield no block or several, so drain until the encoder wants more input.
        while (error.empty() && vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (error.empty() && vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                ogg_page page;
                while (error.empty() && ogg_stream_pageout(&stream, &page) != 0) {
                    if (!WritePage(out.f, page))
                        error = "write failed: " + path;
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
        if (n == 0)
            ended = true;
    }
    ogg_page last;
    // Pageout hands over full pages only; this pushes out whatever is still buffered.
    while (error.empty() && ogg_stream_flush(&stream, &last) != 0) {
        if (!WritePage(out.f, last))
            error = "write failed: " + path;
    }

    // Released in reverse order of setup, since the block leans on dsp and dsp on info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // Close before removing, as some platforms refuse to delete an open file; the null keeps ~File
    // from closing it twice.
    if (!error.empty() && out.f) {
        std::fclose(out.f);
        out.f = nullptr;
        std::remove(path.c_str());
    }
    return error;
}

}  // namespace audio
