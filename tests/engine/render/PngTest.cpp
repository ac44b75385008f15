/*
 * Checks PNG encoding and decoding by running generated pixels through both and comparing bytes,
 * then checks a screenshot of a scene drawn without a window. Most tests start from a computed
 * pattern, so the expected pixels can be made again instead of being stored. Damaged input is made
 * by cutting a valid file or by rewriting the size in its header and then its checksum, in that
 * order. The tests that write files each use a temporary folder of their own and remove it at the
 * end.
 */
#include "engine/render/Png.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/testing/GameDriver.h"
#include "engine/ui/Widgets.h"

namespace fs = std::filesystem;
using engine::PixelBuffer;

namespace {

// Fills all four channels, alpha included, with values that change from byte to byte, so swapped
// channels or shifted rows show up. Byte 7, for example, is (7 * 37 + 1) & 0xFF = 4. The same size
// always gives the same pixels.
PixelBuffer Pattern(int w, int h) {
    PixelBuffer p;
    p.width = w;
    p.height = h;
    p.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < p.rgba.size(); ++i)
        p.rgba[i] = static_cast<uint8_t>((i * 37 + i / 7) & 0xFF);
    return p;
}

// The bitwise CRC-32 that PNG uses for its chunks, computed here apart from the encoder. The inner
// step shifts right and applies the polynomial only if the bit shifted out was 1: 0 - 1 gives a
// mask of all ones, 0 - 0 one of all zeros.
uint32_t Crc32(const uint8_t* data, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
}

// Overwrites four bytes in place, highest first as PNG stores its integers; the buffer must
// already reach at + 4.
void PutBigEndian(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// A valid PNG whose header claims another size (with a correct checksum, so only the size is wrong).
std::vector<uint8_t> ClaimingSize(uint32_t w, uint32_t h) {
    std::vector<uint8_t> png = engine::EncodePng(Pattern(2, 2));
    // Signature (8), IHDR length (4), "IHDR" (4), width, height ... CRC over type and data.
    PutBigEndian(png, 16, w);
    PutBigEndian(png, 20, h);
    // Comes last because the checksum covers the size just written. It spans 17 bytes from offset
    // 12, the 4 of the type and the 13 of the header data, and so is stored at 12 + 17 = 29.
    PutBigEndian(png, 29, Crc32(png.data() + 12, 17));
    return png;
}

TEST(Png, RoundTripKeepsEveryByte) {
    // From a single pixel to a row of 257 pixels, with odd and even sides.
    for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {257, 3}, {64, 64}}) {
        PixelBuffer in = Pattern(w, h);
        std::vector<uint8_t> bytes = engine::EncodePng(in);
        ASSERT_FALSE(bytes.empty());
        auto out = engine::DecodePng(bytes.data(), bytes.size(), "round trip");
        ASSERT_TRUE(out) << w << "x" << h;
        EXPECT_EQ(out->width, w);
        EXPECT_EQ(out->height, h);
        EXPECT_EQ(out->rgba, in.rgba) << w << "x" << h;
    }
}

// Photos are 24-bit: the colour survives at every level, alpha reads back opaque.
TEST(Png, RgbEncodingKeepsTheColourAndDropsAlpha) {
    for (int level : {0, 1, 9}) {
        for (auto [w, h] : {std::pair{1, 1}, {3, 2}, {257, 3}}) {
            PixelBuffer in = Pattern(w, h);
            std::vector<uint8_t> bytes = engine::EncodePngRgb(in, level);
            ASSERT_FALSE(bytes.empty());
            // The header data starts at byte 16: width and height take 8 bytes and the bit depth
            // one, which puts the colour type at 25.
            EXPECT_EQ(bytes[25], 2) << "IHDR colour type is truecolour without alpha";
            auto out = engine::DecodePng(bytes.data(), bytes.size(), "rgb");
            ASSERT_TRUE(out);
            ASSERT_EQ(out->rgba.size(), in.rgba.size());
            // Every fourth byte is alpha and must read back as 255, whatever the pattern held
            // there.
            for (size_t i = 0; i < in.rgba.size(); ++i)
                ASSERT_EQ(out->rgba[i], i % 4 == 3 ? 255 : in.rgba[i]) << "byte " << i << " level " << level;
        }
    }
    // A 4x4 image needs 64 bytes; with only 10 the encoder must return nothing rather than read
    // past the end. The same goes for a buffer with no size at all.
    PixelBuffer shortBuffer = Pattern(4, 4);
    shortBuffer.rgba.resize(10);
    EXPECT_TRUE(engine::EncodePngRgb(shortBuffer).empty());
    EXPECT_TRUE(engine::EncodePngRgb(PixelBuffer{}).empty());
}

// The two size claims differ in kind: one has a single side just over the limit and few pixels,
// the other 16384 * 16384 pixels, which would take 1 GiB as RGBA.
TEST(Png, MalformedOrOversizedDataIsRefused) {
    std::vector<uint8_t> valid = engine::EncodePng(Pattern(8, 8));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"signature only", std::vector<uint8_t>(valid.begin(), valid.begin() + 8)},
        {"cut in half", std::vector<uint8_t>(valid.begin(), valid.begin() + valid.size() / 2)},
        {"not a png", std::vector<uint8_t>(200, 0x5A)},
        {"claims a side over the limit", ClaimingSize(engine::kMaxPngSide + 1, 2)},
        {"claims a huge square", ClaimingSize(16384, 16384)},
    };
    for (const Case& c : cases) {
        for (int level : {0, 1})  // whole, and row by row at half size
            EXPECT_FALSE(engine::DecodePng(c.bytes.data(), c.bytes.size(), c.name, level))
                << c.name << " at level " << level;
    }
    // The size patch itself keeps a PNG readable: only the claim is refused.
    std::vector<uint8_t> control = ClaimingSize(2, 2);
    EXPECT_TRUE(engine::DecodePng(control.data(), control.size(), "control").has_value());
}

// Decoded halvings down, each stored pixel is its block's alpha-weighted average: a transparent
// neighbour neither darkens nor tints an edge, a block with nothing opaque keeps its own colour (the
// atlas' extruded edges), and the blocks of an odd edge average only the pixels they cover.
TEST(Png, ADecodeHalvingsDownAveragesEachBlockByItsAlpha) {
    using Px = std::array<uint8_t, 4>;
    // T, Q and G carry colour under zero or partial alpha, so a plain average would give other
    // results than a weighted one.
    const Px R{255, 0, 0, 255}, T{0, 255, 0, 0}, W{255, 255, 255, 255}, Q{10, 20, 30, 0}, B{0, 0, 255, 255},
        G{0, 200, 0, 100};
    const Px image[3][5] = {{R, T, W, W, Q}, {T, R, W, W, Q}, {B, B, Q, Q, G}};
    PixelBuffer source;
    source.width = 5;
    source.height = 3;
    for (const auto& row : image) {
        for (const Px& px : row)
            source.rgba.insert(source.rgba.end(), px.begin(), px.end());
    }
    const std::vector<uint8_t> png = engine::EncodePng(source);
    // At level 1 the 5x3 image becomes 3x2, sides rounded up. Block 0,0 holds two R and two T: the
    // colour stays pure red and alpha is 510 / 4, rounded to 128. At level 2 block 1,0 covers only
    // the last column, Q, Q and G: G alone has weight, so the colour is G's and alpha is 100 / 3,
    // rounded to 33.
    struct Case {
        int level;
        int width, height;
        std::vector<std::pair<std::array<int, 2>, Px>> expected;
    } cases[] = {
        {1,
         3,
         2,
         {{{0, 0}, {255, 0, 0, 128}}, {{1, 0}, W}, {{2, 0}, Q}, {{0, 1}, B}, {{1, 1}, Q}, {{2, 1}, G}}},
        {2, 2, 1, {{{1, 0}, {0, 200, 0, 33}}}},
    };
    for (const Case& c : cases) {
        std::optional<PixelBuffer> out = engine::DecodePng(png.data(), png.size(), "blocks", c.level);
        ASSERT_TRUE(out) << "level " << c.level;
        ASSERT_EQ(out->width, c.width) << "level " << c.level;
        ASSERT_EQ(out->height, c.height) << "level " << c.level;
        for (const auto& [at, px] : c.expected) {
            const uint8_t* got = out->At(at[0], at[1]);
            EXPECT_EQ((Px{got[0], got[1], got[2], got[3]}), px)
                << "level " << c.level << " at " << at[0] << "," << at[1];
        }
    }
    // A level past the maximum is refused even for a valid file.
    EXPECT_FALSE(engine::DecodePng(png.data(), png.size(), "blocks", engine::kMaxPngLevel + 1));
}

TEST(Png, WritePngReplacesTheFileWhole) {
    // The random suffix keeps test processes running at the same time out of each other's folders.
    fs::path dir = fs::temp_directory_path() / ("doll-png-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    fs::path file = dir / "shot.png";
    ASSERT_TRUE(engine::WritePng(file.string(), Pattern(5, 4)));
    // The second image has another size, so leftovers of the first would show in the decoded
    // pixels or stop the decode.
    ASSERT_TRUE(engine::WritePng(file.string(), Pattern(9, 2)));
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto out = engine::DecodePng(bytes.data(), bytes.size(), file.string());
    ASSERT_TRUE(out);
    EXPECT_EQ(out->rgba, Pattern(9, 2).rgba);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 1)
        << "a temporary file was left";
    // A missing folder makes the write fail with false; it is not created on the way.
    EXPECT_FALSE(engine::WritePng((dir / "missing-folder" / "x.png").string(), Pattern(1, 1)));
    fs::remove_all(dir);
}

// The headless renderer draws the scene into its target and the screenshot is
// what a player would see: left half red, right half blue, at the window size.
TEST(HeadlessScreenshot, CapturesTheDrawnFrame) {
    fs::path dir = fs::temp_directory_path() / ("doll-shot-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the driver loads it. Each image has size 0 beyond its anchors and so fills exactly
    // its half of the root.
    std::ofstream(dir / "Probe.json") << R"({"type": "Node", "name": "Probe", "stretch": true, "children": [
        {"type": "Image", "name": "Left", "rect": {"anchorMin": [0, 0], "anchorMax": [0.5, 1], "size": [0, 0]}, "color": "#FF0000"},
        {"type": "Image", "name": "Right", "rect": {"anchorMin": [0.5, 0], "anchorMax": [1, 1], "size": [0, 0]}, "color": "#0000FF"}]})";
    engine::RegisterEngineTypes();
    engine::GameDriver::Options options;
    options.scene = "Probe";
    options.assetDir = dir.string();
    {
        // The inner block ends the driver before the screenshot is read back and the folder it
        // loads from is removed.
        engine::GameDriver driver(options);
        ASSERT_TRUE(driver.Boot()) << driver.Error();
        driver.StepFrames(2);
        ASSERT_TRUE(driver.Screenshot((dir / "shot.png").string()));
    }
    std::ifstream in(dir / "shot.png", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto shot = engine::DecodePng(bytes.data(), bytes.size(), "screenshot");
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width, options.width);
    EXPECT_EQ(shot->height, options.height);
    // Pixels lie row by row, four bytes each. The channels are returned as int so that a failed
    // comparison prints numbers and not characters.
    auto at = [&](int x, int y) {
        const uint8_t* p = &shot->rgba[(static_cast<size_t>(y) * shot->width + x) * 4];
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(10, options.height / 2), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(at(options.width - 10, options.height / 2), (std::array<int, 4>{0, 0, 255, 255}));
    // Two pixels either side of the middle, one near the top and one near the bottom, pin the seam
    // between the halves and show that both reach the full height.
    EXPECT_EQ(at(options.width / 2 - 2, 5), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(at(options.width / 2 + 2, options.height - 5), (std::array<int, 4>{0, 0, 255, 255}));
    fs::remove_all(dir);
}

}  // namespace
