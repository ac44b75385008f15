// Shaping checks at the raster level. The Devanagari ones compare what our
// layout draws with what SDL_ttf draws when HarfBuzz is not told the script
// (its generic shaper: glyphs in code point order), so they fail if the
// script-aware shaping is lost.
#include <gtest/gtest.h>

#include "engine/resources/Resources.h"
#include "engine/testing/ScopedRunContext.h"
#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"

using engine::FontFace;
using engine::PixelBuffer;

namespace {

constexpr int kPixelSize = 48;

class TextShapingTest : public ::testing::Test {
protected:
    void SetUp() override { _run.Use(&_resources); }

    static PixelBuffer Shaped(const std::string& text) {
        engine::TextStyle style;
        style.pixelSize = kPixelSize;
        return engine::RenderText(text, engine::LayoutText(text, style), style);
    }

    // The same text through SDL_ttf with the script left unknown.
    static PixelBuffer Unshaped(FontFace face, const std::string& text) {
        engine::FontPtr font = engine::FontLibrary::Shared().Get(face, false, kPixelSize);
        PixelBuffer out;
        if (!font)
            return out;
        TTF_SetFontScriptName(font.get(), "Zzzz");
        SDL_Surface* s = TTF_RenderUTF8_Blended(font.get(), text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!s)
            return out;
        out.width = s->w;
        out.height = s->h;
        out.rgba.assign(static_cast<size_t>(s->w) * s->h * 4, 255);
        for (int y = 0; y < s->h; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
            for (int x = 0; x < s->w; ++x)
                out.At(x, y)[3] = static_cast<uint8_t>(row[x] >> 24);
        }
        SDL_FreeSurface(s);
        return out;
    }

    static long Ink(const PixelBuffer& p) {
        long sum = 0;
        for (size_t i = 3; i < p.rgba.size(); i += 4)
            sum += p.rgba[i];
        return sum;
    }

    // Alpha difference over the columns [0, columns) relative to b's ink there.
    static double LeftDifference(const PixelBuffer& a, const PixelBuffer& b, int columns) {
        long diff = 0, ink = 0;
        for (int y = 0; y < std::min(a.height, b.height); ++y) {
            for (int x = 0; x < columns && x < a.width && x < b.width; ++x) {
                diff += std::abs(a.At(x, y)[3] - b.At(x, y)[3]);
                ink += b.At(x, y)[3];
            }
        }
        return ink ? static_cast<double>(diff) / ink : 1.0;
    }

    engine::Resources _resources{DOLL_ASSET_DIR, nullptr};
    engine::ScopedRunContext _run;
};

TEST_F(TextShapingTest, DevanagariVowelSignIDrawsBeforeItsConsonant) {
    const std::string ka = "\u0915", ki = "\u0915\u093F";
    PixelBuffer kaAlone = Shaped(ka);
    ASSERT_FALSE(kaAlone.Empty());
    int half = kaAlone.width / 2;
    // Shaped, the sign's stem comes first, so "ki" does not begin like "ka".
    double shaped = LeftDifference(Shaped(ki), kaAlone, half);
    double unshaped = LeftDifference(Unshaped(FontFace::Devanagari, ki), kaAlone, half);
    EXPECT_GT(shaped, 0.6);
    EXPECT_LT(unshaped, 0.2);
}

TEST_F(TextShapingTest, DevanagariConjunctsJoin) {
    // sa + virama + ta forms a conjunct with a half sa: narrower than sa ta side by side.
    const std::string conjunct = "\u0938\u094D\u0924", apart = "\u0938\u0924";
    int joined = engine::MeasureLine(conjunct, false, kPixelSize);
    int separate = engine::MeasureLine(apart, false, kPixelSize);
    EXPECT_LT(joined, separate * 0.9);
    EXPECT_GE(Unshaped(FontFace::Devanagari, conjunct).width, separate);
    // The whole greeting, with its conjunct and vowel sign, is laid out as shaped.
    const std::string namaste = "\u0928\u092E\u0938\u094D\u0924\u0947";
    int word = engine::MeasureLine(namaste, false, kPixelSize);
    int generic = Unshaped(FontFace::Devanagari, namaste).width;
    EXPECT_LT(word, generic - 5);
    EXPECT_GT(Ink(Shaped(namaste)), 0);
}

struct VietnameseCase {
    const char* composed;
    const char* decomposed;
};

// Letters typed with combining marks (as some keyboards send them) must come
// out as the precomposed letters do: marks kept in their base's run, stacked
// by the font's mark positioning, not piled on one another.
TEST_F(TextShapingTest, VietnameseMarksStackLikeThePrecomposedLetters) {
    const VietnameseCase cases[] = {
        {"Xin ch\u00E0o", "Xin cha\u0300o"},
        {"Ti\u1EBFng Vi\u1EC7t", "Tie\u0302\u0301ng Vie\u0323\u0302t"},
        {"C\u1EA3m \u01A1n", "Ca\u0309m o\u031Bn"},
        {"\u1EA4 \u1EB4 \u1EC6", "A\u0302\u0301 A\u0306\u0303 E\u0323\u0302"},
    };
    for (const auto& c : cases) {
        PixelBuffer composed = Shaped(c.composed);
        PixelBuffer decomposed = Shaped(c.decomposed);
        ASSERT_EQ(composed.width, decomposed.width) << c.composed;
        ASSERT_EQ(composed.height, decomposed.height) << c.composed;
        long diff = 0;
        for (size_t i = 3; i < composed.rgba.size(); i += 4)
            diff += std::abs(composed.rgba[i] - decomposed.rgba[i]);
        EXPECT_LE(diff, Ink(composed) / 100) << c.composed;
    }
}

TEST_F(TextShapingTest, ChineseDrawsRealGlyphsNotBoxes) {
    const std::string ni = "\u4F60", hao = "\u597D";
    auto runs = engine::SplitRuns(ni + hao, false, kPixelSize);
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].face, FontFace::Cjk);
    engine::FontPtr cjk = engine::FontLibrary::Shared().Get(FontFace::Cjk, false, kPixelSize);
    engine::FontPtr latin = engine::FontLibrary::Shared().Get(FontFace::Sans, false, kPixelSize);
    ASSERT_TRUE(cjk && latin);
    EXPECT_TRUE(TTF_GlyphIsProvided32(cjk.get(), 0x4F60));
    EXPECT_TRUE(TTF_GlyphIsProvided32(cjk.get(), 0x597D));
    EXPECT_FALSE(TTF_GlyphIsProvided32(latin.get(), 0x4F60));  // one font for all would draw boxes
    PixelBuffer a = Shaped(ni), b = Shaped(hao);
    ASSERT_FALSE(a.Empty());
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    // Two different characters, two different pictures (missing glyphs would be the same box).
    EXPECT_GT(LeftDifference(a, b, a.width), 0.3);
    EXPECT_GT(Ink(Shaped(ni + hao)), Ink(a));
}

}  // namespace
