/*
 * Draws sample strings in several scripts on a fresh 600 by 150 canvas each, writes the pictures
 * to numbered PNG files and prints line counts and texture sizes. It asserts nothing; the output
 * is for the eye.
 */
#include <gtest/gtest.h>
#include "engine/render/Png.h"
#include "engine/ui/Text.h"
#include "engine/ui/image/SoftwareCanvas.h"
TEST(ProbeTmp, Dump) {
    const char* texts[] = {"नमस्ते", "स्त", "सत", "कि", "Xin chào", "Tiếng Việt", "Tie\u0302\u0301ng Vie\u0323\u0302t", "你好", "Hello 你好 नमस्ते Привет", "The quick brown fox jumps over the lazy dog again and again"};
    int i = 0;
    for (const char* t : texts) {
        testing_ui::SoftwareCanvas canvas(600, 150);
        auto* text = canvas.Root().Add<engine::Text>();
        text->Rect().sizeDelta = {580, 140};
        text->SetText(t);
        text->SetFontSize(48);
        // Only the last string, index 9, gets an outline, a shadow and a tint.
        if (i == 9) { text->SetOutline(engine::Color(0.2f,0.1f,0.4f,1), 4); text->SetShadow(engine::Color(0,0,0,0.5f), {4,-4}); text->color = engine::Color(1,0.9f,0.3f,1);}
        auto px = canvas.Render(engine::Color(0.3f,0.5f,0.7f,1));
        engine::WritePng("/tmp/textprobe/t" + std::to_string(i++) + ".png", px);
        printf("%s lines %d tex %dx%d\n", t, text->LineCount(), text->CachedTexture() ? text->CachedTexture()->Width() : 0, text->CachedTexture() ? text->CachedTexture()->Height() : 0);
    }
}
