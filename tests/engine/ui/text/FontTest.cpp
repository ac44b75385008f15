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

    engine::Resources _resources{DOLL_ASSET_DIR, nullptr};
    engine::ScopedRunContext _run;
};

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
    EXPECT_TRUE(engine::IsMark(U'\u093F'));  // vowel sign i
    EXPECT_TRUE(engine::IsMark(U'\u0301'));
    EXPECT_FALSE(engine::IsMark(U'\u0915'));  // ka
}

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
        for (size_t offset = 0; offset < c.text.size();)
            got.push_back(engine::DecodeUtf8(c.text, offset));
        EXPECT_EQ(got, c.expected);
    }
}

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
        std::string_view slice(text.data() + runs[i].begin, runs[i].end - runs[i].begin);
        for (size_t offset = 0; offset < slice.size();) {
            char32_t c = engine::DecodeUtf8(slice, offset);
            EXPECT_TRUE(TTF_GlyphIsProvided32(font.get(), c)) << "U+" << std::hex << static_cast<uint32_t>(c);
        }
    }
    EXPECT_EQ(runs.back().end, text.size());
}

TEST_F(FontAssets, CombiningMarksStayWithTheirBase) {
    // Vietnamese written with combining marks, and a mark after CJK text.
    const std::string text = "cha\u0300o \u4F60\u0301";
    auto runs = engine::SplitRuns(text, false, 32);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(text.substr(runs[0].begin, runs[0].end - runs[0].begin), "cha\u0300o ");
    EXPECT_EQ(runs[1].face, FontFace::Cjk);
    EXPECT_EQ(runs[1].end, text.size());
}

TEST_F(FontAssets, NeutralCharactersJoinTheRunAroundThem) {
    const std::string text = "12 \u4F60\u597D\uFF0C3!";
    auto runs = engine::SplitRuns(text, false, 24);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].face, FontFace::Cjk);
}

TEST_F(FontAssets, CharactersTheScriptFontLacksFallBackToOneThatHasThem) {
    // Ideographic full stop after Latin text: not in the Latin face.
    const std::string text = "ok\u3002";
    auto runs = engine::SplitRuns(text, false, 24);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].face, FontFace::Cjk);
}

TEST_F(FontAssets, FontsAreCachedPerFaceWeightAndSize) {
    FontLibrary& library = FontLibrary::Shared();
    engine::FontPtr a = library.Get(FontFace::Sans, false, 20);
    ASSERT_TRUE(a);
    EXPECT_EQ(library.Get(FontFace::Sans, false, 20), a);
    EXPECT_NE(library.Get(FontFace::Sans, true, 20), a);
    EXPECT_NE(library.Get(FontFace::Sans, false, 21), a);
    EXPECT_EQ(TTF_FontHeight(library.Get(FontFace::Sans, false, 40).get()) > TTF_FontHeight(a.get()), true);
}

TEST_F(FontAssets, TheChineseFaceIsTheSimplifiedOne) {
    engine::FontPtr cjk = FontLibrary::Shared().Get(FontFace::Cjk, false, 24);
    ASSERT_TRUE(cjk);
    EXPECT_STREQ(TTF_FontFaceFamilyName(cjk.get()), "Noto Sans CJK SC");
    engine::FontPtr bold = FontLibrary::Shared().Get(FontFace::Cjk, true, 24);
    ASSERT_TRUE(bold);
    EXPECT_STREQ(TTF_FontFaceFamilyName(bold.get()), "Noto Sans CJK SC");
}

TEST_F(FontAssets, EvictionNeverClosesAFontInUse) {
    FontLibrary& library = FontLibrary::Shared();
    engine::FontPtr held = library.Get(FontFace::Devanagari, false, 300);
    ASSERT_TRUE(held);
    int height = TTF_FontHeight(held.get());
    for (int size = 301; size < 301 + static_cast<int>(FontLibrary::kMaxOpen) * 2; ++size) {
        library.Get(FontFace::Sans, false, size);
    }
    EXPECT_LE(library.OpenCount(), FontLibrary::kMaxOpen + 1);
    EXPECT_EQ(TTF_FontHeight(held.get()), height);
    EXPECT_EQ(library.Get(FontFace::Devanagari, false, 300), held);
}

TEST(FontLibraryTest, MissingFontFilesAreLoggedOnceAndGiveNull) {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("fonts-missing-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    engine::Resources resources(dir.string(), nullptr);
    engine::ScopedRunContext run;
    run.Use(&resources);
    int errors = 0;
    auto sink =
        engine::SetLogSink([&](engine::LogLevel level, const std::string&, const std::string& message) {
            if (level == engine::LogLevel::Error && message.find("NotoSans-Regular.ttf") != std::string::npos)
                ++errors;
        });
    EXPECT_FALSE(FontLibrary::Shared().Get(FontFace::Sans, false, 20));
    EXPECT_FALSE(FontLibrary::Shared().Get(FontFace::Sans, false, 22));
    auto runs = engine::SplitRuns("abc", false, 20);  // still splits, with nothing to ask
    engine::SetLogSink(sink);
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(runs.size(), 1u);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
