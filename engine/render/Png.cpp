/*
 * Converts between PNG bytes and RGBA8 pixel buffers through libspng. A decode can shrink the
 * picture on the way: rows go one at a time into BoxReducer, which sums them into blocks and
 * writes a stored row whenever a row of blocks is complete. The two encoders build the PNG in
 * memory, and WritePng puts the RGBA one on disk through a temporary file. ReadPngSize works
 * without libspng, straight on the header bytes. Each libspng context lives within one call, so
 * nothing carries over between calls.
 */
#include "engine/render/Png.h"

#include <spng.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Averages blocks of (2^level)^2 pixels as rows arrive, weighting colour by alpha so a transparent
// neighbour does not darken an edge; a block with nothing opaque keeps its plain average colour (the
// atlas' extruded edges).
class BoxReducer {
public:
    BoxReducer(int width, int height, int level) : _width(width), _height(height), _level(level) {
        // The reduced sides have to count a partial block at the right and bottom edge: at width 5
        // and level 1, AddRow reaches column 4 >> 1 = 2, which needs three stored columns.
        _out.width = ReducedSide(width, level);
        _out.height = ReducedSide(height, level);
        _out.rgba.resize(static_cast<size_t>(_out.width) * _out.height * 4);
        // One row of blocks is summed at a time, seven sums for each stored column.
        _sums.assign(static_cast<size_t>(_out.width) * 7, 0);
    }

    // Takes the next source row, `_width` * 4 bytes of RGBA, from the top down. Callers pass
    // exactly `_height` rows, because the count alone decides where EmitRow writes.
    void AddRow(const uint8_t* row) {
        for (int x = 0; x < _width; ++x) {
            const uint8_t* p = row + static_cast<size_t>(x) * 4;
            uint32_t* s = &_sums[static_cast<size_t>(x >> _level) * 7];
            const uint32_t a = p[3];
            // 32 bits are ample: at kMaxPngLevel a block has 16 pixels, so a sum reaches at most
            // 16 * 255 * 255 = 1,040,400.
            s[0] += p[0] * a;
            s[1] += p[1] * a;
            s[2] += p[2] * a;
            s[3] += a;
            s[4] += p[0];
            s[5] += p[1];
            s[6] += p[2];
        }
        ++_rows;
        // The second test flushes a last row of blocks that is not full: with 10 rows at level 2,
        // rows go out after 4, 8 and 10.
        if ((_rows & ((1 << _level) - 1)) == 0 || _rows == _height)
            EmitRow();
    }

    // Gives the picture away, so it is called once, after the last row.
    PixelBuffer Take() { return std::move(_out); }

private:
    void EmitRow() {
        // Counting from the last row added keeps a short block right: after 10 rows at level 2, y
        // is 9 >> 2 = 2 and the block has 10 - 8 = 2 rows.
        const int y = (_rows - 1) >> _level;
        const uint32_t rows = static_cast<uint32_t>(_rows - (y << _level));
        uint8_t* out = &_out.rgba[static_cast<size_t>(y) * _out.width * 4];
        for (int x = 0; x < _out.width; ++x) {
            uint32_t* s = &_sums[static_cast<size_t>(x) * 7];
            // The last block may be narrower too: width 10 at level 2 leaves min(4, 10 - 8) = 2
            // columns for x = 2.
            const uint32_t cols = static_cast<uint32_t>(std::min(1 << _level, _width - (x << _level)));
            const uint32_t count = rows * cols;
            const uint32_t a = s[3];
            // Adding half the divisor rounds to nearest. One opaque pixel of red 255 among four,
            // the rest clear, gives (65025 + 127) / 255 = 255 for red and (255 + 2) / 4 = 64 for
            // alpha: the colour stays full and only the coverage drops.
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<uint8_t>(a > 0 ? (s[c] + a / 2) / a : (s[4 + c] + count / 2) / count);
            out[3] = static_cast<uint8_t>((a + count / 2) / count);
            out += 4;
            // The same sums serve the next row of blocks, so they must start from zero.
            std::fill(s, s + 7, 0u);
        }
    }

    int _width;
    int _height;
    int _level;
    int _rows = 0;
    std::vector<uint32_t> _sums;  // per stored pixel: colour x alpha (3), alpha, plain colour (3)
    PixelBuffer _out;
};

}  // namespace

// Every step runs only while `err` is 0, so the first failure falls through to the one log line
// and the one spng_ctx_free at the end.
std::optional<PixelBuffer> DecodePng(const uint8_t* data, size_t size, const std::string& what, int level) {
    if (level < 0 || level > kMaxPngLevel) {
        LOG_ERROR("Png", "cannot decode '%s' %d halvings down", what.c_str(), level);
        return std::nullopt;
    }
    spng_ctx* ctx = spng_ctx_new(0);
    if (!ctx)
        return std::nullopt;
    // Refuse absurd dimensions before allocating (a hostile or corrupt header): a 16384-square
    // claim would ask a 2 GB phone for 1 GiB. Nothing the game draws or saves is larger than this.
    spng_set_image_limits(ctx, kMaxPngSide, kMaxPngSide);
    // Caps a single chunk, and the chunks libspng keeps in memory, at 64 MiB each.
    spng_set_chunk_limits(ctx, 64u << 20, 64u << 20);
    std::optional<PixelBuffer> result;
    size_t outSize = 0;
    struct spng_ihdr ihdr;
    int err = spng_set_png_buffer(ctx, data, size);
    if (!err)
        err = spng_get_ihdr(ctx, &ihdr);
    if (!err)
        err = spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &outSize);
    // Interlaced rows arrive in several passes rather than top to bottom, which the reducer cannot
    // take, so such a picture is decoded whole below and reduced afterwards.
    if (!err && level > 0 && ihdr.interlace_method == SPNG_INTERLACE_NONE) {
        // Row by row into the reducer: the full-size picture never sits in memory.
        const int width = static_cast<int>(ihdr.width), height = static_cast<int>(ihdr.height);
        BoxReducer reducer(width, height, level);
        std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
        // With the progressive flag and no output buffer this only prepares the decode; the rows
        // come from spng_decode_row.
        err = spng_decode_image(ctx, nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE);
        int rows = 0;
        while (!err && rows < height) {
            err = spng_decode_row(ctx, row.data(), row.size());
            // libspng reports SPNG_EOI together with the last row, whose pixels are valid and must
            // still be added. On the final row it is turned into success; any earlier it stays an
            // error and ends the loop.
            if (!err || err == SPNG_EOI) {
                reducer.AddRow(row.data());
                ++rows;
                err = err == SPNG_EOI && rows < height ? SPNG_EOI : 0;
            }
        }
        if (!err)
            result = reducer.Take();
    } else if (!err) {
        PixelBuffer pixels;
        pixels.width = static_cast<int>(ihdr.width);
        pixels.height = static_cast<int>(ihdr.height);
        pixels.rgba.resize(outSize);
        err = spng_decode_image(ctx, pixels.rgba.data(), outSize, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
        if (!err && level > 0) {
            BoxReducer reducer(pixels.width, pixels.height, level);
            for (int y = 0; y < pixels.height; ++y)
                reducer.AddRow(pixels.At(0, y));
            pixels = reducer.Take();
        }
        if (!err)
            result = std::move(pixels);
    }
    if (err)
        LOG_ERROR("Png", "cannot decode '%s': %s", what.c_str(), spng_strerror(err));
    spng_ctx_free(ctx);
    return result;
}

// The first 24 bytes are the signature (8), the IHDR chunk's length (4) and type (4), then width
// and height (4 each). `width` and `height` are written only on success.
bool ReadPngSize(const uint8_t* data, size_t size, int* width, int* height) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < kPngHeadBytes || !std::equal(kSignature, kSignature + 8, data) ||
        !std::equal(data + 12, data + 16, reinterpret_cast<const uint8_t*>("IHDR")))
        return false;
    auto be32 = [](const uint8_t* p) {
        // Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24 would
        // not fit a signed int. Bytes 00 00 02 80 give 640.
        return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
    };
    uint32_t w = be32(data + 16), h = be32(data + 20);
    if (w == 0 || h == 0 || w > kMaxPngSide || h > kMaxPngSide)
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

// Keeps alpha. An empty picture gives an empty result without a log line.
std::vector<uint8_t> EncodePng(const PixelBuffer& pixels) {
    std::vector<uint8_t> out;
    if (pixels.Empty())
        return out;
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    if (!ctx)
        return out;
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    struct spng_ihdr ihdr = {};
    ihdr.width = static_cast<uint32_t>(pixels.width);
    ihdr.height = static_cast<uint32_t>(pixels.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    spng_set_ihdr(ctx, &ihdr);
    // SPNG_FMT_PNG means the pixels already have the layout the header declares; finalizing also
    // writes the closing IEND.
    int err =
        spng_encode_image(ctx, pixels.rgba.data(), pixels.rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    if (!err) {
        size_t size = 0;
        // Ownership of the buffer passes to the caller here, so it is copied and then released
        // with free.
        void* buffer = spng_get_png_buffer(ctx, &size, &err);
        if (buffer) {
            out.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
            free(buffer);
        }
    }
    if (err)
        LOG_ERROR("Png", "encode failed: %s", spng_strerror(err));
    spng_ctx_free(ctx);
    return out;
}

std::vector<uint8_t> EncodePngRgb(const PixelBuffer& pixels, int compressionLevel,
                                  const std::vector<PngNote>& notes) {
    std::vector<uint8_t> out;
    // The packing loop reads four bytes for each pixel, so a buffer shorter than its declared size
    // is turned away first.
    if (pixels.Empty() || pixels.rgba.size() < static_cast<size_t>(pixels.width) * pixels.height * 4)
        return out;
    const size_t count = static_cast<size_t>(pixels.width) * pixels.height;
    std::vector<uint8_t> rgb(count * 3);
    const uint8_t* src = pixels.rgba.data();
    uint8_t* dst = rgb.data();
    // Alpha is skipped, not blended: a half-transparent red pixel is stored as full red.
    for (size_t i = 0; i < count; ++i, src += 4, dst += 3) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
    }
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    if (!ctx)
        return out;
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, std::clamp(compressionLevel, 0, 9));
    spng_set_option(ctx, SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_SUB);
    struct spng_ihdr ihdr = {};
    ihdr.width = static_cast<uint32_t>(pixels.width);
    ihdr.height = static_cast<uint32_t>(pixels.height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    int err = spng_set_ihdr(ctx, &ihdr);
    std::vector<std::string> texts;  // spng keeps pointers into these until the encode
    std::vector<spng_text> chunks;
    // The reserve keeps the strings from moving: `chunk.text` points into them, and a reallocation
    // during the loop would leave earlier chunks with dangling pointers.
    texts.reserve(notes.size());
    for (const PngNote& note : notes) {
        if (note.keyword.empty() || note.keyword.size() > 79) {
            LOG_ERROR("Png", "note '%s' left out: a keyword has 1 to 79 bytes", note.keyword.c_str());
            continue;
        }
        texts.push_back(note.text);
        spng_text chunk{};
        // The chunk starts zeroed and its keyword field has 80 bytes, so at most 79 copied ones
        // leave the terminating zero in place.
        std::memcpy(chunk.keyword, note.keyword.data(), note.keyword.size());
        chunk.type = SPNG_TEXT;
        chunk.length = texts.back().size();
        chunk.text = texts.back().data();
        chunks.push_back(chunk);
    }
    if (!err && !chunks.empty())
        err = spng_set_text(ctx, chunks.data(), static_cast<uint32_t>(chunks.size()));
    if (!err)
        err = spng_encode_image(ctx, rgb.data(), rgb.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    if (!err) {
        size_t size = 0;
        void* buffer = spng_get_png_buffer(ctx, &size, &err);
        if (buffer) {
            out.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
            free(buffer);
        }
    }
    if (err) {
        LOG_ERROR("Png", "encode failed: %s", spng_strerror(err));
        // A failure must not hand back partial bytes, since callers tell it by an empty result.
        out.clear();
    }
    spng_ctx_free(ctx);
    return out;
}

bool WritePng(const std::string& path, const PixelBuffer& pixels) {
    std::vector<uint8_t> bytes = EncodePng(pixels);
    if (bytes.empty())
        return false;
    // Sits in the same directory as the target, so the rename does not have to cross file systems.
    std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        LOG_ERROR("Png", "cannot write '%s'", path.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the test so the file is closed even after a short write. Its result
    // counts because buffered bytes may only fail to reach the disk here.
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok)
        std::filesystem::rename(temp, path, ec);
    // Whether the write or the rename failed, the temporary file is removed and an existing
    // picture at `path` is left as it was.
    if (!ok || ec) {
        std::filesystem::remove(temp, ec);
        LOG_ERROR("Png", "cannot write '%s'", path.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
