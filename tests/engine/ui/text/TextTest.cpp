#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/BatchingDevice.h"
#include "engine/render/DrawContext.h"
#include "engine/render/LabelPages.h"
#include "engine/render/RecordingDevice.h"
#include "engine/resources/Prefab.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Scene.h"
#include "engine/testing/ScopedRunContext.h"
#include "engine/ui/Widgets.h"
#include "engine/ui/image/SoftwareCanvas.h"

using engine::Color;
using engine::PixelBuffer;
using engine::Text;
using testing_ui::FindInk;
using testing_ui::InkBox;
using testing_ui::SoftwareCanvas;

namespace {

// Has no SetUp of its own: the canvas in a test makes the assets current, so build one before
// measuring with WidthOf().
class TextTest : public ::testing::Test {
protected:
    // A Text of `size` canvas units centred on the canvas.
    Text* AddText(SoftwareCanvas& canvas, const std::string& s, engine::Vec2 size, int fontSize = 40) {
        // The node lives in the canvas's scene, so the returned pointer must not outlive the
        // canvas.
        Text* text = canvas.Root().Add<Text>();
        text->Rect().sizeDelta = size;
        text->SetText(s);
        text->SetFontSize(fontSize);
        return text;
    }

    // Unwrapped width of a string at a font size, canvas units at one pixel a unit.
    static float WidthOf(const std::string& s, int fontSize = 40) {
        Text probe;
        probe.SetText(s);
        probe.SetFontSize(fontSize);
        return probe.PreferredWidth();
    }
};

// The width comes from a sample string rather than a number, which keeps the cases free of font
// metrics.
struct WrapCase {
    const char* name;
    std::string text;
    std::string fitting;  // the rect is this wide, plus a little (the widest word, for a word a line)
    bool wrap;
    int lines;
};

class TextWrapTest : public TextTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(TextWrapTest, BreaksIntoTheExpectedLines) {
    const WrapCase& c = GetParam();
    SoftwareCanvas canvas(1000, 600);
    ASSERT_TRUE(canvas.Ok());
    float width = WidthOf(c.fitting) + 2;
    Text* text = AddText(canvas, c.text, {width, 500});
    text->SetWrap(c.wrap);
    canvas.Render();
    EXPECT_EQ(text->LineCount(), c.lines) << c.name;
    // Wrapped lines stay inside the rectangle.
    if (c.wrap) {
        ASSERT_TRUE(text->CachedTexture());
        EXPECT_LE(text->CachedRegion().w, width);
    }
}

// The name becomes the test's suffix, so it must be unique and alphanumeric. NewlinesAlwaysBreak
// counts the empty line: one, two, nothing, three make 4. LongWordIsCut puts twelve letters four
// to a line, giving 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextWrapTest,
    ::testing::Values(
        WrapCase{"TwoWordsALine", "aaa bbb ccc ddd", "aaa bbb", true, 2},
        WrapCase{"OneWordALine", "aaa bbb ccc ddd", "bbb", true, 4},
        WrapCase{"NoWrapKeepsOneLine", "aaa bbb ccc ddd", "aaa", false, 1},
        WrapCase{"NewlinesAlwaysBreak", "one\ntwo\n\nthree", "one two three", false, 4},
        WrapCase{"ChineseBreaksBetweenCharacters", "\u4F60\u597D\u4F60\u597D\u4F60\u597D",
                 "\u4F60\u597D\u4F60", true, 2},
        WrapCase{"LongWordIsCut", "aaaaaaaaaaaa", "aaaa", true, 3},
        WrapCase{"LatinThenChinese", "Hello \u4F60\u597D\u4E16\u754C", "Hello \u4F60\u597D", true, 2},
        WrapCase{"Devanagari",
                 "\u0928\u092E\u0938\u094D\u0924\u0947 \u0928\u092E\u0938\u094D\u0924\u0947 "
                 "\u0928\u092E\u0938\u094D\u0924\u0947",
                 "\u0928\u092E\u0938\u094D\u0924\u0947 \u0928\u092E\u0938\u094D\u0924\u0947", true, 2}),
    [](const auto& info) { return std::string(info.param.name); });

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { _run.Use(&_resources); }
    static engine::TextLayout Wrapped(const std::string& text, int width) {
        engine::TextStyle style;
        style.pixelSize = 40;
        style.wrapWidth = width;
        return engine::LayoutText(text, style);
    }
    engine::Resources _resources{DOLL_ASSET_DIR, nullptr};
    engine::ScopedRunContext _run;
};

TEST_F(TextLayoutTest, ClosingPunctuationNeverStartsALine) {
    // Three characters fit; the full stop may not begin the second line, so the third character goes with it.
    const std::string text = "\u4F60\u597D\u4F60\u3002";
    engine::TextLayout layout = Wrapped(text, engine::MeasureLine("\u4F60\u597D\u4F60", false, 40) + 1);
    ASSERT_EQ(layout.lines.size(), 2u);
    // Run offsets count bytes and each of these characters has three, so 6 is the third character.
    EXPECT_EQ(layout.lines[1].runs.front().begin, 6u);
    // Nor does an opening bracket end one.
    const std::string bracket = "\u4F60\u597D\uFF08\u4F60\uFF09";
    // The bracket would fit at the end of the first line, yet it moves down to byte 6 with the
    // text it opens.
    layout = Wrapped(bracket, engine::MeasureLine("\u4F60\u597D\uFF08", false, 40) + 1);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.lines[1].runs.front().begin, 6u);
}

TEST_F(TextLayoutTest, CutWordsKeepClustersWhole) {
    const std::string word = "\u0928\u092E\u0938\u094D\u0924\u0947\u0928\u092E\u0938\u094D\u0924\u0947";
    // Room for two letters forces cuts inside the word, which has no space to break at.
    engine::TextLayout layout = Wrapped(word, engine::MeasureLine("\u0928\u092E", false, 40) + 1);
    ASSERT_GE(layout.lines.size(), 3u);
    // Starts at the second line, since the check below looks back three bytes, the length of a
    // Devanagari code point, from the line's start.
    for (size_t i = 1; i < layout.lines.size(); ++i) {
        size_t at = layout.lines[i].runs.front().begin;
        // A copy, because DecodeUtf8 advances the offset it is given.
        size_t offset = at;
        char32_t first = engine::DecodeUtf8(word, offset);
        EXPECT_FALSE(engine::IsMark(first)) << "line " << i;
        // The code point before the cut is not a virama joining into this line.
        EXPECT_NE(word.substr(at - 3, 3), "\u094D") << "line " << i;
    }
}

TEST_F(TextLayoutTest, LinesAlignWithinTheBlock) {
    engine::TextStyle style;
    style.pixelSize = 40;
    style.align = engine::HorizontalAlign::Right;
    engine::TextLayout layout = engine::LayoutText("a\nwide line", style);
    ASSERT_EQ(layout.lines.size(), 2u);
    // The block is as wide as its widest line: that one starts at 0 and the short one is pushed
    // over until both end together.
    EXPECT_EQ(layout.lines[0].x + layout.lines[0].width, layout.width);
    EXPECT_EQ(layout.lines[1].x, 0);
    style.align = engine::HorizontalAlign::Center;
    layout = engine::LayoutText("a\nwide line", style);
    // Centring an odd remainder loses a pixel: a line of 21 in a block of 100 starts at 39, and 2
    // * 39 + 21 is 99.
    EXPECT_NEAR(layout.lines[0].x * 2 + layout.lines[0].width, layout.width, 1);
    // Line spacing spreads the lines.
    style.lineSpacing = 2.0f;
    engine::TextLayout spaced = engine::LayoutText("a\nwide line", style);
    EXPECT_GT(spaced.lines[1].top, layout.lines[1].top * 1.8);
}

TEST_F(TextTest, BestFitShrinksLongTextToFitAndKeepsShortTextAtMax) {
    SoftwareCanvas canvas(400, 200);
    ASSERT_TRUE(canvas.Ok());
    Text* text = AddText(canvas, "A rather long line of text that cannot possibly fit at the largest size",
                         {300, 100});
    text->SetBestFit(true);
    text->SetBestFitRange(10, 80);
    canvas.Render();
    int size = text->RenderedFontSize();
    EXPECT_GE(size, 10);
    EXPECT_LT(size, 80);
    ASSERT_TRUE(text->CachedTexture());
    EXPECT_LE(text->CachedRegion().h, 100);
    EXPECT_LE(text->CachedRegion().w, 300);
    // One size up would not have fitted: the fit is the largest, not just any.
    engine::TextStyle bigger;
    bigger.pixelSize = size + 1;
    bigger.wrapWidth = 300;
    EXPECT_GT(engine::LayoutText(text->GetText(), bigger).height, 100);

    // A short line that fits at the top of the range stays there. The range ends at 60 because a
    // line is about 1.36 em tall: at 80 even "Hi" needs 109 of the 100 units.
    text->SetText("Hi");
    text->SetBestFitRange(10, 60);
    canvas.Render();
    EXPECT_EQ(text->RenderedFontSize(), 60);
    // At 80 the height decides, even for two letters.
    text->SetBestFitRange(10, 80);
    canvas.Render();
    EXPECT_LT(text->RenderedFontSize(), 80);
    EXPECT_LE(text->CachedRegion().h, 100);

    // Without wrapping the width decides.
    text->SetWrap(false);
    text->SetText("A long single line");
    canvas.Render();
    EXPECT_LT(text->RenderedFontSize(), 80);
    EXPECT_LE(text->CachedRegion().w, 300);
    EXPECT_EQ(text->LineCount(), 1);
}

TEST_F(TextTest, BestFitShrinksUntilNoWordIsCutAndMeasureReportsTheFit) {
    SoftwareCanvas canvas(400, 400);
    ASSERT_TRUE(canvas.Ok());
    // One long word: at the top of the range it is taller than wide enough to wrap whole, so a
    // fit by height alone would cut it between letters over two lines.
    Text* text = AddText(canvas, "Unbelievable", {200, 300});
    text->SetBestFit(true);
    text->SetBestFitRange(10, 80);
    const Text::Fit fit = text->Measure(1.0f);
    EXPECT_FALSE(fit.cutWord);
    EXPECT_FALSE(fit.Overflows());
    EXPECT_LE(fit.widthPx, 200);
    canvas.Render();
    EXPECT_EQ(text->LineCount(), 1);
    EXPECT_EQ(text->RenderedFontSize(), fit.fontSize);

    // Without best fit the same box cuts the word, and Measure says so.
    text->SetBestFit(false);
    text->SetFontSize(80);
    const Text::Fit cut = text->Measure(1.0f);
    EXPECT_TRUE(cut.cutWord);
    EXPECT_TRUE(cut.Overflows());
    // Unwrapped, the same text is simply too wide.
    text->SetWrap(false);
    const Text::Fit wide = text->Measure(1.0f);
    EXPECT_FALSE(wide.cutWord);
    EXPECT_GT(wide.widthPx, wide.boxWidthPx);
    EXPECT_TRUE(wide.Overflows());
}

// RenderCount() goes up when the texture is rebuilt, not when it is drawn, so the test compares it
// before and after a change.
TEST_F(TextTest, TextureIsReusedUntilSomethingThatChangesThePixelsChanges) {
    SoftwareCanvas canvas(400, 200);
    ASSERT_TRUE(canvas.Ok());
    Text* text = AddText(canvas, "Score 100", {300, 100});
    PixelBuffer first = canvas.Render();
    const engine::Texture* texture = text->CachedTexture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(text->RenderCount(), 1);

    canvas.Render();
    // Setting the same string again is no change, and alpha is applied when the texture is drawn.
    text->SetText("Score 100");
    text->alpha = 0.5f;
    canvas.Render();
    EXPECT_EQ(text->CachedTexture(), texture);
    EXPECT_EQ(text->RenderCount(), 1);
    // Back to full strength, or the search for a red above 250 below would find nothing.
    text->alpha = 1.0f;

    // Colour is a tint: no rebuild, new pixels.
    text->color = Color(1, 0, 0, 1);
    PixelBuffer red = canvas.Render();
    EXPECT_EQ(text->RenderCount(), 1);
    InkBox box = FindInk(red);
    ASSERT_FALSE(box.Empty());
    // Looks for a pixel fully covered by a glyph: edge pixels are blended with the black clear and
    // would be darker.
    const uint8_t* centre = nullptr;
    for (int y = box.minY; y <= box.maxY && !centre; ++y) {
        for (int x = box.minX; x <= box.maxX; ++x) {
            if (red.At(x, y)[0] > 250) {
                centre = red.At(x, y);
                break;
            }
        }
    }
    ASSERT_TRUE(centre);
    // A full red tint takes the green out of the white glyph.
    EXPECT_LT(centre[1], 5);
    text->color = Color::White();

    text->SetText("Score 200");
    PixelBuffer changed = canvas.Render();
    EXPECT_EQ(text->RenderCount(), 2);
    EXPECT_NE(changed.rgba, first.rgba);

    // The changes pile up on one Text, each made on top of those before it. Moving to MiddleRight
    // alters the horizontal side, which is drawn into the texture.
    const struct {
        const char* what;
        std::function<void()> change;
    } rebuilds[] = {
        {"font size", [&] { text->SetFontSize(30); }},
        {"bold", [&] { text->SetBold(true); }},
        {"wrapped width", [&] { text->Rect().sizeDelta.x = 250; }},
        {"alignment", [&] { text->SetAlignment(Text::Alignment::MiddleRight); }},
        {"line spacing", [&] { text->SetLineSpacing(1.5f); }},
    };
    for (const auto& r : rebuilds) {
        int before = text->RenderCount();
        r.change();
        canvas.Render();
        EXPECT_EQ(text->RenderCount(), before + 1) << r.what;
        // A second frame without a change shows that the rebuild happens once and the texture is
        // then kept.
        canvas.Render();
        EXPECT_EQ(text->RenderCount(), before + 1) << r.what << " (second frame)";
    }
    // Unwrapped text ignores the width and vertical alignment.
    text->SetWrap(false);
    canvas.Render();
    // Counted after a draw, so a rebuild caused by turning wrapping off is left out.
    int before = text->RenderCount();
    text->Rect().sizeDelta.x = 320;
    // From MiddleRight to UpperRight only the vertical side changes, which moves the texture and
    // leaves its pixels alone.
    text->SetAlignment(Text::Alignment::UpperRight);
    canvas.Render();
    EXPECT_EQ(text->RenderCount(), before);
}

TEST_F(TextTest, RendersAtTheDevicePixelScale) {
    int widths[2] = {0, 0}, heights[2] = {0, 0};
    const float scales[2] = {1.0f, 2.0f};
    for (int i = 0; i < 2; ++i) {
        SoftwareCanvas canvas(static_cast<int>(400 * scales[i]), static_cast<int>(200 * scales[i]),
                              scales[i]);
        ASSERT_TRUE(canvas.Ok());
        Text* text = AddText(canvas, "Sharp text", {300, 100});
        canvas.Render();
        ASSERT_TRUE(text->CachedTexture());
        widths[i] = text->CachedRegion().w;
        heights[i] = text->CachedRegion().h;
        // The same text takes the same share of the screen.
        InkBox box = FindInk(canvas.Render());
        EXPECT_NEAR((box.maxX - box.minX) / scales[i], widths[0] * 0.95, widths[0] * 0.1);
    }
    EXPECT_NEAR(widths[1], widths[0] * 2, 6);
    EXPECT_NEAR(heights[1], heights[0] * 2, 3);
}

struct AlignCase {
    Text::Alignment alignment;
    int column;  // 0 left, 1 centre, 2 right
    int row;     // 0 top, 1 middle, 2 bottom
};

class TextAlignTest : public TextTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(TextAlignTest, PlacesTheTextInTheRectangle) {
    const AlignCase& c = GetParam();
    SoftwareCanvas canvas(400, 200);
    ASSERT_TRUE(canvas.Ok());
    // The rectangle covers the canvas, so alignment to its sides shows as ink near the picture's
    // edges.
    Text* text = AddText(canvas, "Hi", {400, 200});
    text->SetAlignment(c.alignment);
    InkBox box = FindInk(canvas.Render());
    ASSERT_FALSE(box.Empty());
    float cx = (box.minX + box.maxX) * 0.5f, cy = (box.minY + box.maxY) * 0.5f;
    if (c.column == 0) {
        EXPECT_LT(box.minX, 12);
    }
    if (c.column == 1) {
        EXPECT_NEAR(cx, 200, 4);
    }
    if (c.column == 2) {
        EXPECT_GT(box.maxX, 388);
    }
    if (c.row == 0) {
        // The line's own space above the letters keeps ink off the very top, hence 25 and not the
        // 12 used for the sides.
        EXPECT_LT(box.minY, 25);
    }
    if (c.row == 1) {
        // Looser than the 4 allowed across: the line is centred by its full height, and the ink of
        // "Hi" need not sit at the middle of that.
        EXPECT_NEAR(cy, 100, 12);
    }
    if (c.row == 2) {
        EXPECT_GT(box.maxY, 175);
    }
}

using A = Text::Alignment;
INSTANTIATE_TEST_SUITE_P(All, TextAlignTest,
                         ::testing::Values(AlignCase{A::UpperLeft, 0, 0}, AlignCase{A::UpperCenter, 1, 0},
                                           AlignCase{A::UpperRight, 2, 0}, AlignCase{A::MiddleLeft, 0, 1},
                                           AlignCase{A::MiddleCenter, 1, 1}, AlignCase{A::MiddleRight, 2, 1},
                                           AlignCase{A::LowerLeft, 0, 2}, AlignCase{A::LowerCenter, 1, 2},
                                           AlignCase{A::LowerRight, 2, 2}));

// Names may begin with either case, and words may be split by a bar, a space or a hyphen, in
// either order. A single word leaves the other axis in the middle: left is MiddleLeft, top is
// UpperCenter.
TEST(TextAlignmentNames, ParseNamesAndWordPairs) {
    const struct {
        const char* text;
        bool ok;
        Text::Alignment expected;
    } cases[] = {
        {"upperLeft", true, A::UpperLeft},
        {"LowerRight", true, A::LowerRight},
        {"middleCenter", true, A::MiddleCenter},
        {"center", true, A::MiddleCenter},
        {"left", true, A::MiddleLeft},
        {"top", true, A::UpperCenter},
        {"right|bottom", true, A::LowerRight},
        {"top left", true, A::UpperLeft},
        {"center middle", true, A::MiddleCenter},
        {"bottom-centre", true, A::LowerCenter},
        {"sideways", false, A::MiddleCenter},
        {"", false, A::MiddleCenter},
        {"left|diagonal", false, A::MiddleCenter},
    };
    for (const auto& c : cases) {
        Text::Alignment got = A::MiddleCenter;
        EXPECT_EQ(Text::ParseAlignment(c.text, got), c.ok) << c.text;
        // After a refusal only the return value counts; `expected` is filler in those rows.
        if (c.ok) {
            EXPECT_EQ(got, c.expected) << c.text;
        }
    }
}

TEST_F(TextTest, PropsConfigureTheText) {
    engine::RegisterEngineTypes();
    std::string error;
    auto node = engine::Prefab::InstantiateJson(
        std::make_shared<nlohmann::json>(nlohmann::json{{"type", "Text"},
                                                        {"color", "#FF8800"},
                                                        {"props",
                                                         {{"text", "Play"},
                                                          {"fontSize", 56},
                                                          {"bold", true},
                                                          {"alignment", "right|bottom"},
                                                          {"wrap", false},
                                                          {"bestFit", true},
                                                          {"minSize", 20},
                                                          {"maxSize", 64},
                                                          {"lineSpacing", 1.2},
                                                          {"outlineWidth", 3},
                                                          {"raycastTarget", true}}}}),
        "Test", &error);
    ASSERT_TRUE(node) << error;
    auto* text = dynamic_cast<Text*>(node.get());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetText(), "Play");
    EXPECT_EQ(*text->DisplayedText(), "Play");
    EXPECT_EQ(text->FontSize(), 56);
    EXPECT_TRUE(text->Bold());
    EXPECT_EQ(text->GetAlignment(), A::LowerRight);
    EXPECT_FALSE(text->Wrap());
    EXPECT_TRUE(text->BestFit());
    EXPECT_EQ(text->MinSize(), 20);
    EXPECT_EQ(text->MaxSize(), 64);
    EXPECT_FLOAT_EQ(text->LineSpacing(), 1.2f);
    EXPECT_TRUE(text->IsRaycastTarget());
    // Six hex digits carry no alpha, which is then full: #FF8800 is 0xFF8800FF.
    EXPECT_EQ(text->color, Color::FromRgba(0xFF8800FF));

    Text plain;
    EXPECT_FALSE(plain.IsRaycastTarget());  // labels let touches through by default

    auto bad = engine::Prefab::InstantiateJson(std::make_shared<nlohmann::json>(nlohmann::json{
                                                   {"type", "Text"}, {"props", {{"alignment", "diagonal"}}}}),
                                               "Test", &error);
    // An unknown alignment fails the whole node instead of falling back to a default.
    EXPECT_FALSE(bad);
    EXPECT_NE(error.find("alignment"), std::string::npos);
}

// Numbers that would size rasters or overflow casts are refused where the
// layout is read, naming the property, instead of asking for gigabytes.
TEST_F(TextTest, PropsOutOfBoundsAreRefused) {
    engine::RegisterEngineTypes();
    // JSON itself accepts these numbers: 1e308 is a valid double, but far beyond an int.
    const struct {
        const char* props;
        const char* named;
    } cases[] = {
        {R"({"text": "TTTT", "outlineWidth": 100000})", "props.outlineWidth"},
        {R"({"text": "T", "fontSize": 100000})", "props.fontSize"},
        {R"({"text": "T", "fontSize": 0})", "props.fontSize"},
        {R"({"text": "T", "maxSize": 1e308})", "props.maxSize"},
        {R"({"text": "T", "lineSpacing": -1})", "props.lineSpacing"},
        {R"({"text": "T", "lineSpacing": 1e9})", "props.lineSpacing"},
    };
    for (const auto& c : cases) {
        std::string error;
        // The Text sits below a plain parent, so the refusal must also travel up and fail the
        // whole tree.
        auto json = std::make_shared<nlohmann::json>(nlohmann::json{
            {"name", "Z"},
            {"children", {{{"name", "C"}, {"type", "Text"}, {"props", nlohmann::json::parse(c.props)}}}}});
        EXPECT_FALSE(engine::Prefab::InstantiateJson(json, "Test", &error)) << c.props;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
    // The bounds themselves are taken.
    std::string error;
    auto json = std::make_shared<nlohmann::json>(nlohmann::json{
        {"type", "Text"},
        {"props",
         {{"text", "T"}, {"fontSize", Text::kMaxFontSize}, {"outlineWidth", Text::kMaxOutlineWidth}}}});
    EXPECT_TRUE(engine::Prefab::InstantiateJson(json, "Test", &error)) << error;
}

// A long line at the largest size is far wider than any raster: only what
// fits is drawn, and the edge glyph is still there.
TEST_F(TextLayoutTest, LongLineRendersOnlyWhatTheRasterHolds) {
    const std::string text(2389, 'W');
    engine::TextStyle style;
    style.pixelSize = Text::kMaxFontSize;
    engine::TextLayout layout = engine::LayoutText(text, style);
    // The layout reports the full width; cutting to kMaxTextureSide is left to RenderText().
    ASSERT_GT(layout.width, 100 * engine::kMaxTextureSide);
    PixelBuffer pixels = engine::RenderText(text, layout, style);
    ASSERT_EQ(pixels.width, engine::kMaxTextureSide);
    // Ink reaches the right edge of the raster.
    int inkAtEdge = 0;
    // Two columns are sampled, the last and one 19 to its left, since the last alone could fall in
    // a gap between strokes.
    for (int y = 0; y < pixels.height; ++y)
        inkAtEdge += pixels.At(pixels.width - 1, y)[3] > 0 || pixels.At(pixels.width - 20, y)[3] > 0;
    EXPECT_GT(inkAtEdge, 0);
}

TEST_F(TextTest, BoldOutlineAndShadowAddInk) {
    SoftwareCanvas canvas(400, 200);
    ASSERT_TRUE(canvas.Ok());
    Text* text = AddText(canvas, "Style", {400, 200}, 60);
    long regular = FindInk(canvas.Render()).ink;
    text->SetBold(true);
    long bold = FindInk(canvas.Render()).ink;
    EXPECT_GT(bold, regular * 1.15);

    text->SetOutline(Color(0, 0, 1, 1), 4);
    PixelBuffer outlined = canvas.Render();
    // Blue without red picks the outline alone: the white fill has red and the black clear has no
    // blue.
    int blue = testing_ui::CountPixels(outlined, [](const uint8_t* p) { return p[2] > 200 && p[0] < 40; });
    EXPECT_GT(blue, 500);
    // The fill stays on top of its outline.
    EXPECT_GT(testing_ui::CountPixels(outlined,
                                      [](const uint8_t* p) { return testing_ui::Near(p, 255, 255, 255); }),
              200);

    // Width 0 takes the outline away, so the green counted below comes from the shadow alone.
    text->SetOutline(Color::Black(), 0);
    // y points up, so -6 drops the shadow below the text.
    text->SetShadow(Color(0, 1, 0, 1), {6, -6});
    PixelBuffer shadowed = canvas.Render();
    InkBox all = FindInk(shadowed);
    InkBox plainBox = FindInk(canvas.Render());  // same frame: the shadow shifts the box down-right
    EXPECT_GT(testing_ui::CountPixels(shadowed, [](const uint8_t* p) { return p[1] > 200 && p[0] < 40; }),
              200);
    EXPECT_EQ(all.maxX, plainBox.maxX);
}

TEST_F(TextTest, EmptyTextDrawsNothing) {
    SoftwareCanvas canvas(200, 100);
    ASSERT_TRUE(canvas.Ok());
    Text* text = AddText(canvas, "", {200, 100});
    EXPECT_TRUE(FindInk(canvas.Render()).Empty());
    EXPECT_FALSE(text->CachedTexture());
    EXPECT_EQ(text->LineCount(), 0);
    EXPECT_EQ(text->PreferredWidth(), 0);
    // Spaces have width but no ink.
    text->SetText("   ");
    EXPECT_TRUE(FindInk(canvas.Render()).Empty());
}

TEST_F(TextTest, PreferredSizeFollowsTheText) {
    SoftwareCanvas canvas(400, 400);
    ASSERT_TRUE(canvas.Ok());
    Text* text = AddText(canvas, "aa", {400, 400});
    float two = text->PreferredWidth();
    text->SetText("aaaa");
    EXPECT_NEAR(text->PreferredWidth(), two * 2, 3);
    float oneLine = text->PreferredHeight();
    EXPECT_GT(oneLine, 40);
    text->SetText("aaaa aaaa aaaa");
    // Room for one word, so the three words take three lines.
    text->Rect().sizeDelta.x = WidthOf("aaaa") + 2;
    EXPECT_NEAR(text->PreferredHeight(), oneLine * 3, 3);
    text->SetWrap(false);
    EXPECT_NEAR(text->PreferredHeight(), oneLine, 1);
}

TEST_F(TextTest, MixedScriptsShareOneBaseline) {
    SoftwareCanvas canvas(800, 200);
    ASSERT_TRUE(canvas.Ok());
    // Each part alone, then together: the line is no taller than its tallest part's face needs.
    Text* text = AddText(canvas, "Hello \u4F60\u597D \u0928\u092E\u0938\u094D\u0924\u0947 \u041F\u0440\u0438",
                         {800, 200});
    text->SetWrap(false);
    PixelBuffer out = canvas.Render();
    EXPECT_EQ(text->LineCount(), 1);
    InkBox box = FindInk(out);
    ASSERT_FALSE(box.Empty());
    EXPECT_LT(box.maxY - box.minY, 80);  // one line at 40 units, not stacked runs
    // Every part left ink: split the box into four columns by the parts' widths.
    float total = text->PreferredWidth();
    // The text is centred by default, so its left edge is half the spare width: a total of 500
    // starts at 150.
    float x = (800 - total) / 2;
    for (const std::string part :
         {"Hello ", "\u4F60\u597D ", "\u0928\u092E\u0938\u094D\u0924\u0947 ", "\u041F\u0440\u0438"}) {
        // Parts keep their trailing spaces, so their widths add up to about the whole line.
        float w = WidthOf(part);
        int ink = 0;
        // Two pixels are left out on either side so that a neighbour's ink is not counted, which a
        // small rounding drift in x could let in.
        for (int px = static_cast<int>(x) + 2; px < static_cast<int>(x + w) - 2; ++px) {
            for (int py = 0; py < 200; ++py)
                ink += out.At(px, py)[0] > 128 ? 1 : 0;
        }
        EXPECT_GT(ink, 100) << part;
        x += w;
    }
}

}  // namespace

// A label with a shadow and an outline is one texture drawn once. It looks as the three layers drawn
// one over the other did; its colours are baked in (a new colour rebuilds it) while its alpha is not,
// so a fade costs nothing and fades the label as a whole: no outline shows through a faded fill.
TEST_F(TextTest, ShadowOutlineAndFillAreOneTextureDrawnOnce) {
    // Declared first so it outlives the canvas: its draw leaves the label's texture on it.
    engine::RecordingDevice recorder(400, 200);
    SoftwareCanvas canvas(400, 200);
    ASSERT_TRUE(canvas.Ok());
    Text* text = AddText(canvas, "Style", {400, 200}, 60);
    text->color = Color(1, 0, 0, 1);
    text->SetOutline(Color(0, 0, 1, 1), 4);
    text->SetShadow(Color(0, 1, 0, 1), {8, -8});
    PixelBuffer drawn = canvas.Render(Color::White());
    auto near = [&](const PixelBuffer& pixels, int r, int g, int b) {
        return testing_ui::CountPixels(pixels,
                                       [&](const uint8_t* p) { return testing_ui::Near(p, r, g, b); });
    };
    EXPECT_GT(near(drawn, 255, 0, 0), 500) << "the fill on top";
    EXPECT_GT(near(drawn, 0, 0, 255), 500) << "the outline around it";
    EXPECT_GT(near(drawn, 0, 255, 0), 100) << "the shadow beneath";
    // The shadow falls down and to the right: the right- and bottom-most ink is shadow.
    InkBox box;
    for (int y = 0; y < drawn.height; ++y) {
        for (int x = 0; x < drawn.width; ++x) {
            if (testing_ui::Near(drawn.At(x, y), 0, 255, 0)) {
                box.maxX = std::max(box.maxX, x);
                box.maxY = std::max(box.maxY, y);
            }
        }
    }
    InkBox all = FindInk(canvas.Render());
    EXPECT_GE(box.maxX, all.maxX - 2);  // give or take the shadow's soft edge
    EXPECT_GE(box.maxY, all.maxY - 2);

    const int builds = text->RenderCount();
    text->color.a = 0.5f;
    PixelBuffer faded = canvas.Render(Color::White());
    EXPECT_EQ(text->RenderCount(), builds) << "alpha is applied when drawing";
    EXPECT_GT(near(faded, 255, 128, 128), 500) << "half the fill over white, none of the outline under it";
    text->color = Color(0, 0, 0, 1);
    PixelBuffer black = canvas.Render(Color::White());
    EXPECT_EQ(text->RenderCount(), builds + 1);
    EXPECT_GT(near(black, 0, 0, 0), 500);
    EXPECT_EQ(near(black, 255, 0, 0), 0);

    engine::DrawContext context(recorder, {400, 200}, 1.0f);
    canvas.Scene().Draw(context);
    int quads = 0;
    for (const auto& call : recorder.Calls())
        quads += call.kind == engine::RecordingDevice::Kind::Quad;
    EXPECT_EQ(quads, 1);
}

// The labels of a screen lie on one label page and reach the device as one draw, a counter that changes
// every frame included; a label too large for a page draws from its own texture, and the page goes with
// the last label.
TEST(TextPages, TheLabelsOfAScreenAreOneDrawFromOnePage) {
    engine::RecordingDevice recorder(1080, 1920);
    {
        engine::Resources resources(DOLL_ASSET_DIR, &recorder);
        engine::ScopedRunContext run;
        run.Use(&resources);
        engine::Scene scene;
        scene.SetCanvasSize({1080, 1920});
        auto add = [&](const std::string& s, engine::Vec2 pos, engine::Vec2 size) {
            Text* text = scene.Root()->Add<Text>();
            text->SetText(s);
            text->Rect().anchoredPosition = pos;
            text->Rect().sizeDelta = size;
            return text;
        };
        add("Dress Up", {-300, 800}, {400, 90})->SetOutline(Color(0.8f, 0.2f, 0.5f, 1), 4);
        add("Mix", {400, 300}, {200, 60})->SetShadow(Color(0, 0, 0, 0.5f), {3, -3});
        Text* fitted = add("A title that has to shrink to fit", {0, 0}, {300, 80});
        fitted->SetBestFit(true);
        fitted->SetBestFitRange(10, 60);
        Text* counter = add("0", {300, 800}, {200, 80});
        std::vector<std::string> streams;
        for (int frame = 0; frame < 120; ++frame) {
            counter->SetText(std::to_string(frame * 37));
            recorder.Reset();
            {
                engine::BatchingDevice batching(recorder);
                engine::DrawContext context(batching, {1080, 1920}, 1.0f);
                scene.Draw(context);
            }
            ASSERT_EQ(engine::LabelPages::PageCount(recorder), 1) << frame;
            if (frame == 0)
                continue;  // the page was made while the labels drew
            ASSERT_EQ(recorder.Calls().size(), 1u) << frame << "\n" << recorder.WriteStream();
            EXPECT_EQ(recorder.Calls()[0].texture, "labels:0");
            EXPECT_EQ(recorder.Calls()[0].count, 4 * 6);
            ASSERT_EQ(recorder.LiveTextures(), 1) << frame;
        }
        Text* poster = add("Big", {0, -500}, {1000, 600});
        poster->SetFontSize(400);
        recorder.Reset();
        {
            engine::DrawContext context(recorder, {1080, 1920}, 1.0f);
            scene.Draw(context);
        }
        EXPECT_EQ(recorder.LiveTextures(), 2) << "the poster has its own texture";
        EXPECT_EQ(recorder.Calls().back().texture, "text:Big");
    }
    EXPECT_EQ(recorder.LiveTextures(), 0);
}
