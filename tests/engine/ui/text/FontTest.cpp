/*
 * Checks how text is classified, decoded, split into runs and matched to fonts, and how the shared
 * font library behaves across sizes and with missing files. SplitRuns returns byte ranges, each
 * with a face and a script, and the tests pass the face to FontLibrary and ask SDL_ttf about the
 * font they get. The library is one shared instance that hands out the same font for different
 * sizes, so a font's metrics are those of the latest Get. Font files are looked up through the
 * current run context, which has to be set before a font is requested.
 */
#include "engine/ui/Font.h"

#include <filesystem>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/testing/ScopedRunContext.h"

using engine::FontFace;
using engine::FontLibrary;
using engine::Script;

namespace {

// Points RunContext::Current().resources at the built assets for the test's duration.
class FontAssets : public ::testing::Test {
protected:
    void SetUp() override { _run.Use(&_resources); }

    // Declared before _run, so the context is released while the resources still exist. Fonts need
    // only the files, hence no render device.
    engine::Resources _resources{DOLL_ASSET_DIR, nullptr};
    engine::ScopedRunContext _run;
};

// Digits, spaces and general punctuation belong to no single script and read as Common, and
// joining marks such as U+0300 as Inherited. Accented letters keep the script of their base, and
// Cjk also takes in kana, fullwidth forms and the ideographic full stop.
TEST(ScriptTest, ClassifiesTheGameScripts) {
    const struct {
        char32_t c;
        Script script;
    } cases[] = {
        {U'a', Script::Latin},           {U'Z', Script::Latin},          {U'7', Script::Common},
        {U' ', Script::Common},          {U'!', Script::Common},         {U'\u00E0', Script::Latin},  // à
        {U'\u1EC7', Script::Latin},      {U'\u0300', Script::Inherited},  // ệ, grave
        {U'\u0431', Script::Cyrillic},   {U'\u03B1', Script::Greek},     {U'\u0928', Script::Devanagari},
        {U'\u094D', Script::Devanagari}, {U'\u4F60', Script::Cjk},       {U'\u3002', Script::Cjk},  // 你, 。
        {U'\u3042', Script::Cjk},        {U'\uFF01', Script::Cjk},       {U'\u200D', Script::Inherited},
        {U'\u2014', Script::Common},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine::ScriptOf(c.c), c.script) << std::hex << static_cast<uint32_t>(c.c);
    // Being a mark is separate from the script, so a Devanagari vowel sign counts as one while a
    // consonant does not.
    EXPECT_TRUE(engine::IsMark(U'\u093F'));  // vowel sign i
    EXPECT_TRUE(engine::IsMark(U'\u0301'));
    EXPECT_FALSE(engine::IsMark(U'\u0915'));  // ka
}

// A bad sequence gives one U+FFFD per byte. For the truncated E4 BD, decoding at offset 0 fails
// and moves on by one, then BD fails on its own, which makes two.
TEST(Utf8Test, MalformedBytesReadAsReplacementOneByteAtATime) {
    const struct {
        std::string text;
        std::vector<char32_t> expected;
    } cases[] = {
        {"a\xC3\xA0", {U'a', U'\u00E0'}},
        {"\xE4\xBD\xA0", {U'\u4F60'}},
        {"\xE4\xBD", {0xFFFD, 0xFFFD}},                          // truncated
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},                          // overlong '/'
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},              // surrogate
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},  // past U+10FFFF
        {"\x80x", {0xFFFD, U'x'}},
    };
    for (const auto& c : cases) {
        std::vector<char32_t> got;  // compared as numbers below
        // DecodeUtf8 moves the offset itself. It has to advance on bad input too, or this loop
        // would never end.
        for (size_t offset = 0; offset < c.text.size();)
            got.push_back(engine::DecodeUtf8(c.text, offset));
        EXPECT_EQ(got, c.expected);
    }
}

// A space goes with the run before it. "Hello " takes bytes 0 to 6, and the next run, two
// three-byte characters and a space, takes 6 to 13.
TEST_F(FontAssets, MixedTextSplitsIntoRunsEachDrawnByAFontThatHasItsGlyphs) {
    const std::string text =
        "Hello \u4F60\u597D \u0928\u092E\u0938\u094D\u0924\u0947 \u041F\u0440\u0438\u0432\u0435\u0442";
    auto runs = engine::SplitRuns(text, false, 32);
    ASSERT_EQ(runs.size(), 4u);
    const struct {
        std::string text;
        FontFace face;
        Script script;
    } expected[] = {{"Hello ", FontFace::Sans, Script::Latin},
                    {"\u4F60\u597D ", FontFace::Cjk, Script::Cjk},
                    {"\u0928\u092E\u0938\u094D\u0924\u0947 ", FontFace::Devanagari, Script::Devanagari},
                    {"\u041F\u0440\u0438\u0432\u0435\u0442", FontFace::Sans, Script::Cyrillic}};
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(text.substr(runs[i].begin, runs[i].end - runs[i].begin), expected[i].text);
        EXPECT_EQ(runs[i].face, expected[i].face);
        EXPECT_EQ(runs[i].script, expected[i].script);
        engine::FontPtr font = FontLibrary::Shared().Get(runs[i].face, false, 32);
        ASSERT_TRUE(font);
        // The view ends where the run ends, so decoding cannot run on into text that belongs to
        // another face.
        std::string_view slice(text.data() + runs[i].begin, runs[i].end - runs[i].begin);
        for (size_t offset = 0; offset < slice.size();) {
            char32_t c = engine::DecodeUtf8(slice, offset);
            EXPECT_TRUE(TTF_GlyphIsProvided32(font.get(), c)) << "U+" << std::hex << static_cast<uint32_t>(c);
        }
    }
    // Together with the text comparisons, this shows that no bytes were dropped at the end.
    EXPECT_EQ(runs.back().end, text.size());
}

TEST_F(FontAssets, CombiningMarksStayWithTheirBase) {
    // Vietnamese written with combining marks, and a mark after CJK text.
    const std::string text = "cha\u0300o \u4F60\u0301";
    // A mark must not open a run of its own. The first run holds 7 bytes, including the two of the
    // grave, and the second holds 5, with the acute still behind its ideograph.
    auto runs = engine::SplitRuns(text, false, 32);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(text.substr(runs[0].begin, runs[0].end - runs[0].begin), "cha\u0300o ");
    EXPECT_EQ(runs[1].face, FontFace::Cjk);
    EXPECT_EQ(runs[1].end, text.size());
}

// The leading "12 " has no script before it and takes the one that follows, while "3!" continues
// the run already open. All of it ends up in one Cjk run.
TEST_F(FontAssets, NeutralCharactersJoinTheRunAroundThem) {
    const std::string text = "12 \u4F60\u597D\uFF0C3!";
    auto runs = engine::SplitRuns(text, false, 24);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].face, FontFace::Cjk);
}

TEST_F(FontAssets, CharactersTheScriptFontLacksFallBackToOneThatHasThem) {
    // Ideographic full stop after Latin text: not in the Latin face.
    const std::string text = "ok\u3002";
    // The split falls after "ok", so only the full stop moves to the Cjk face.
    auto runs = engine::SplitRuns(text, false, 24);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].face, FontFace::Cjk);
}

TEST_F(FontAssets, OneFontPerFileServesEverySize) {
    FontLibrary& library = FontLibrary::Shared();
    // Other tests may already have opened fonts in the shared library, so the count is compared
    // with this starting value.
    const size_t before = library.OpenCount();
    engine::FontPtr a = library.Get(FontFace::Sans, false, 20);
    ASSERT_TRUE(a);
    // Kept as a number because the next Get resizes this same font.
    const int height20 = TTF_FontHeight(a.get());
    EXPECT_EQ(library.Get(FontFace::Sans, false, 40), a);
    EXPECT_GT(TTF_FontHeight(a.get()), height20);
    EXPECT_EQ(library.Get(FontFace::Sans, false, 20), a);
    EXPECT_EQ(TTF_FontHeight(a.get()), height20);
    EXPECT_NE(library.Get(FontFace::Sans, true, 20), a);
    // Regular and bold are separate files, so at most two fonts are opened, however many sizes
    // were requested.
    EXPECT_LE(library.OpenCount(), before + 2);
}

// Reads the pixels of a blended raster as one byte string, with its size.
std::string Raster(TTF_Font* font, const char* script, const std::string& text) {
    // The script is a setting on the font and stays after this call, so it is set before each
    // render.
    TTF_SetFontScriptName(font, script);
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s)
        return {};
    // The size goes first, so two rasters with equal bytes but different shapes still compare as
    // different.
    std::string out = std::to_string(s->w) + "x" + std::to_string(s->h) + ":";
    for (int y = 0; y < s->h; ++y)
        out.append(static_cast<const char*>(s->pixels) + static_cast<size_t>(y) * s->pitch, s->w * 4);
    // Only the visible w * 4 bytes of each row were copied, since a row may be padded up to its
    // pitch and the padding is not part of the picture.
    SDL_FreeSurface(s);
    return out;
}

TEST_F(FontAssets, AFontSetBackToASizeDrawsLikeOneOpenedAtIt) {
    // Switching sizes must drop the glyphs and shaping scale of the old size: a stale cache draws
    // 40 px glyphs into a 20 px label (or the other way round).
    const struct {
        FontFace face;
        bool bold;
        const char* script;
        std::string text;
    } cases[] = {
        {FontFace::Sans, false, "Latn", "Dress Up 123"},
        {FontFace::Sans, true, "Latn", "Th\u1eddi trang"},
        {FontFace::Devanagari, false, "Deva", "\u0915\u093f\u0938\u094d\u0924"},
        {FontFace::Cjk, true, "Hani", "\u4f60\u597d\u3002"},
    };
    FontLibrary& library = FontLibrary::Shared();
    for (const auto& c : cases) {
        for (int size : {20, 41}) {
            SDL_RWops* rw = SDL_RWFromFile(
                (std::string(DOLL_ASSET_DIR) + "/" + FontLibrary::File(c.face, c.bold)).c_str(), "rb");
            ASSERT_TRUE(rw);
            // The 1 hands the stream over to SDL_ttf, which closes it along with the font.
            TTF_Font* fresh = TTF_OpenFontIndexRW(rw, 1, size, FontLibrary::FaceIndex(c.face));
            ASSERT_TRUE(fresh);
            // Hinting and kerning both affect the pixels, so the reference needs the settings the
            // library's fonts are expected to have.
            TTF_SetFontHinting(fresh, TTF_HINTING_LIGHT);
            TTF_SetFontKerning(fresh, 1);
            const std::string expected = Raster(fresh, c.script, c.text);
            const int ascent = TTF_FontAscent(fresh), height = TTF_FontHeight(fresh);
            TTF_CloseFont(fresh);

            // Each size is reached from the other one, so the switch is tested both upwards and
            // downwards.
            const int other = size == 20 ? 41 : 20;
            Raster(library.Get(c.face, c.bold, other).get(), c.script,
                   c.text);  // fills the cache at another size
            engine::FontPtr shared = library.Get(c.face, c.bold, size);
            ASSERT_TRUE(shared);
            EXPECT_EQ(TTF_FontAscent(shared.get()), ascent) << c.text << " " << size;
            EXPECT_EQ(TTF_FontHeight(shared.get()), height) << c.text << " " << size;
            // Comparing inside EXPECT_TRUE keeps the raw pixel bytes out of the failure message.
            EXPECT_TRUE(Raster(shared.get(), c.script, c.text) == expected)
                << c.text << " at " << size << " px";
        }
    }
}

// Regional CJK fonts share code points but draw some characters differently. A wrong face would
// still provide the glyphs, so the family name is checked instead.
TEST_F(FontAssets, TheChineseFaceIsTheSimplifiedOne) {
    engine::FontPtr cjk = FontLibrary::Shared().Get(FontFace::Cjk, false, 24);
    ASSERT_TRUE(cjk);
    EXPECT_STREQ(TTF_FontFaceFamilyName(cjk.get()), "Noto Sans CJK SC");
    engine::FontPtr bold = FontLibrary::Shared().Get(FontFace::Cjk, true, 24);
    ASSERT_TRUE(bold);
    EXPECT_STREQ(TTF_FontFaceFamilyName(bold.get()), "Noto Sans CJK SC");
}

TEST(FontLibraryTest, MissingFontFilesAreLoggedOnceAndGiveNull) {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("fonts-missing-" + std::to_string(::getpid()));
    // The folder stays empty, so every font lookup through this context fails.
    std::filesystem::create_directories(dir);
    engine::Resources resources(dir.string(), nullptr);
    engine::ScopedRunContext run;
    run.Use(&resources);
    int errors = 0;
    auto sink =
        engine::SetLogSink([&](engine::LogLevel level, const std::string&, const std::string& message) {
            // Counts only errors that name the regular Sans file, so messages about other fonts do
            // not affect the result.
            if (level == engine::LogLevel::Error && message.find("NotoSans-Regular.ttf") != std::string::npos)
                ++errors;
        });
    EXPECT_FALSE(FontLibrary::Shared().Get(FontFace::Sans, false, 20));
    // A second size needs the same file, and its failure must not be logged again.
    EXPECT_FALSE(FontLibrary::Shared().Get(FontFace::Sans, false, 22));
    auto runs = engine::SplitRuns("abc", false, 20);  // still splits, with nothing to ask
    // The sink refers to the local counter, so the earlier one is put back before the test ends.
    engine::SetLogSink(sink);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(runs.size(), 1u);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
