// Resources over a temp asset folder built by the test: path normalisation,
// sorted folder loading across loose PNGs and an atlas page, atlas entries,
// and missing or malformed assets logged with their path.
#include <gtest/gtest.h>

#include "TestAssets.h"
#include "engine/render/RecordingDevice.h"
#include "engine/resources/Resources.h"

using engine::Resources;
using engine::SpritePtr;
using testassets::LogCapture;
using testassets::TempFolder;

namespace {

// Backslashes become slashes, empty and "." segments are dropped, and the rest is joined again:
// "./a/./b/." has the segments ".", "a", ".", "b", "." and leaves "a/b". Only a segment that is
// exactly "." goes, so ".hidden" stays.
TEST(ResourcesPath, Normalise) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Popups\\PopupShop", "Popups/PopupShop"},
        {"ItemData/LeftEye/LeftEye03", "ItemData/LeftEye/LeftEye03"},
        {"//a//b//", "a/b"},
        {"\\a\\\\b\\", "a/b"},
        {"./a/./b/.", "a/b"},
        {"a/.hidden/b", "a/.hidden/b"},
        {"a/../b", "a/../b"},  // kept, so the loader can refuse it
        {"", ""},
        {"\\", ""},
        {".", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Resources::NormalizePath(c.in), c.out) << c.in;
}

// Items/: loose Item01, Item02, Item10 (+ a text file and a subfolder), atlas Item03, Item05.
class ResourcesFolder : public testing::Test {
protected:
    ResourcesFolder() : device(512, 512) {
        // The files are written out of name order, and the page below lists Item05 before Item03,
        // so a sorted result can't come from the order of creation.
        assets.WritePngFile("Items/Item02.png", 4, 4);
        assets.WritePngFile("Items/Item10.png", 4, 4);
        assets.WritePngFile("Items/Item01.png", 8, 6);
        assets.WritePngFile("Items/Sub/Deep.png", 2, 2);
        assets.Write("Items/notes.txt", "not a sprite");
        assets.WritePngFile("atlases/page0.png", 64, 32, 0x00FF00FF);
        assets.Write("atlases/index.json", R"({"pages": ["atlases\\page0.json"]})");
        // The page is 64 by 32. OffPage fails because 60 + 8 = 68 goes past the width, and
        // FlipSliced because a flipped sprite may not have borders. Item03 is keyed with a
        // backslash to check that keys are normalised as well. Elsewhere is valid but lies in
        // another folder.
        assets.Write("atlases/page0.json", R"({
            "image": "atlases/page0.png", "width": 64, "height": 32,
            "sprites": {
                "Items/Item05": {"rect": [16, 0, 16, 8], "pivot": [0.5, 0.0]},
                "Items\\Item03": {"rect": [0, 0, 16, 16], "pivot": [0.25, 0.75], "border": [1, 2, 3, 4]},
                "Items/Bad": {"rect": ["0", 0, 4, 4]},
                "Items/Fraction": {"rect": [0.5, 0, 4, 4]},
                "Items/OffPage": {"rect": [60, 0, 8, 8]},
                "Items/BadPivot": {"rect": [0, 0, 4, 4], "pivot": [0.5]},
                "Items/NoRect": {"pivot": [0, 0]},
                "Items/FlipWord": {"rect": [0, 0, 4, 4], "flip": "yes"},
                "Items/FlipSliced": {"rect": [0, 0, 16, 16], "flip": true, "border": [1, 2, 3, 4]},
                "Items/Item07": {"rect": [16, 8, 16, 8], "flip": true},
                "Other/Elsewhere": {"rect": [32, 0, 16, 16]}
            }})");
        // Comes last, so the whole folder is in place before any lookup.
        res = std::make_unique<Resources>(assets.Str(), &device);
    }
    // Keeps order and duplicates, so comparing its result also checks the sorting and that no
    // sprite is listed twice.
    std::vector<std::string> Names(const std::vector<SpritePtr>& sprites) {
        std::vector<std::string> out;
        for (const auto& s : sprites)
            out.push_back(s->path);
        return out;
    }

    TempFolder assets{"resources"};
    engine::RecordingDevice device;
    std::unique_ptr<Resources> res;
};

TEST_F(ResourcesFolder, LoadAllSortsAtlasAndLooseSpritesByName) {
    // The fixture has already built res, so the reports counted below must come from the first
    // lookup, which is when the index is read.
    LogCapture log;
    // Loose files and atlas entries are merged into one order. Sub/Deep is missing because a
    // folder load does not go into subfolders, and notes.txt because it is not a sprite.
    std::vector<std::string> expected{"Items/Item01", "Items/Item02", "Items/Item03",
                                      "Items/Item05", "Items/Item07", "Items/Item10"};
    EXPECT_EQ(Names(res->LoadAllSprites("Items")), expected);
    EXPECT_EQ(Names(res->LoadAllSprites("Items\\")), expected);
    EXPECT_EQ(Names(res->LoadAllSprites("/Items/")), expected);
    EXPECT_EQ(Names(res->LoadAllSprites("Items/Sub")), (std::vector<std::string>{"Items/Sub/Deep"}));
    // The malformed atlas entries were reported once, by path, when the index was read.
    for (const char* bad : {"Items/Bad", "Items/Fraction", "Items/OffPage", "Items/BadPivot", "Items/NoRect",
                            "Items/FlipWord", "Items/FlipSliced"}) {
        // The quotes are part of the match: without them 'Items/Bad' would also count the line for
        // 'Items/BadPivot'. One report each, after four folder loads, shows that the index is not
        // read again.
        EXPECT_EQ(log.Count({"atlases/page0.json", "'" + std::string(bad) + "'"}), 1) << bad << "\n"
                                                                                      << log.All();
    }
}

TEST_F(ResourcesFolder, AtlasSpriteCarriesRegionPivotAndBorders) {
    SpritePtr a = res->LoadSprite("Items\\Item03");
    SpritePtr b = res->LoadSprite("Items/Item05");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name, "Item03");
    EXPECT_EQ(a->path, "Items/Item03");
    EXPECT_EQ(a->region, (engine::RectI{0, 0, 16, 16}));
    EXPECT_EQ(a->pivot, (engine::Vec2{0.25f, 0.75f}));
    // The border list in the JSON runs left, bottom, right, top, so 1, 2, 3, 4 land in these four
    // fields in that order.
    EXPECT_EQ(a->borderLeft, 1);
    EXPECT_EQ(a->borderBottom, 2);
    EXPECT_EQ(a->borderRight, 3);
    EXPECT_EQ(a->borderTop, 4);
    EXPECT_TRUE(a->HasBorders());
    EXPECT_FALSE(b->HasBorders());
    EXPECT_EQ(b->region, (engine::RectI{16, 0, 16, 8}));
    EXPECT_FALSE(a->flipX || b->flipX);
    SpritePtr mirrored = res->LoadSprite("Items/Item07");
    ASSERT_TRUE(mirrored);
    EXPECT_TRUE(mirrored->flipX);
    // A flipped sprite keeps its region as written in the page; the mirroring is carried by flipX
    // alone.
    EXPECT_EQ(mirrored->region, (engine::RectI{16, 8, 16, 8}));
    EXPECT_EQ(a->page, b->page) << "sprites of one page share it";
    EXPECT_EQ(a->page->File(), "atlases/page0.png");
    EXPECT_EQ(a->page->Width(), 64);
    // Compares pointers: the slash spelling must return the very object loaded above with a
    // backslash.
    EXPECT_EQ(res->LoadSprite("Items/Item03"), a) << "cached by normalised path";
    EXPECT_EQ(device.LiveTextures(), 0) << "pixels wait for the first draw";
    // The first call creates the page's texture, and the second sprite then gets the same one, so
    // the device ends up with a single live texture.
    ASSERT_TRUE(a->DrawTexture());
    EXPECT_EQ(a->DrawTexture(), b->DrawTexture());
    EXPECT_EQ(a->DrawTexture()->DebugName(), "atlases/page0.png");
    EXPECT_EQ(device.LiveTextures(), 1);
}

TEST_F(ResourcesFolder, LooseSpriteIsTheWholeImage) {
    SpritePtr s = res->LoadSprite("Items/Item01");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->region, (engine::RectI{0, 0, 8, 6}));
    EXPECT_EQ(s->name, "Item01");
    // With the extension the sprite still gets the bare name, and it shares the page with the
    // other spelling, so the image is not held twice.
    SpritePtr withExtension = res->LoadSprite("Items/Item01.png");
    ASSERT_TRUE(withExtension);
    EXPECT_EQ(withExtension->name, "Item01");
    EXPECT_EQ(withExtension->page, s->page);
}

TEST_F(ResourcesFolder, MissingThingsAreLoggedWithTheirPathAndEmpty) {
    LogCapture log;
    EXPECT_EQ(res->LoadSprite("Items\\Nope"), nullptr);
    // The same missing path in its other spelling. The count of one shows that reports are
    // remembered by normalised path.
    EXPECT_EQ(res->LoadSprite("Items/Nope"), nullptr);
    EXPECT_EQ(log.Count({"Resources", "missing sprite", "Items/Nope"}), 1) << "reported once per path";
    EXPECT_EQ(res->LoadSprite("Items/Bad"), nullptr) << "a refused atlas entry is not a sprite";
    // This folder was never created, which is handled like one without sprites: an empty list and
    // a log line.
    EXPECT_TRUE(res->LoadAllSprites("Empty").empty());
    EXPECT_TRUE(log.Has({"no sprites in folder", "Empty"}));
    EXPECT_FALSE(res->LoadJson("Data/Missing"));
    EXPECT_TRUE(log.Has({"missing text resource", "Data/Missing"}));
    // Exists has to agree with loading for atlas entries as well as loose files, so both kinds are
    // asked for.
    EXPECT_FALSE(res->Exists("Items/Nope"));
    EXPECT_TRUE(res->Exists("Items\\Item03"));
    EXPECT_TRUE(res->Exists("Items/Item01"));
}

TEST_F(ResourcesFolder, PathsOutOfTheFolderAndFoldersAreRefused) {
    LogCapture log;
    // The file really exists, so the failures below come from the path being refused and not from
    // a missing file.
    assets.Write("../escape.json", "{}");  // beside the asset folder
    EXPECT_FALSE(res->LoadBytes("../escape.json"));
    // The first ".." only leaves Items and the second leaves the asset folder, so the check must
    // follow the whole path and not just look at its start.
    EXPECT_FALSE(res->LoadBytes("Items/../../escape.json"));
    EXPECT_FALSE(res->LoadJson("Items/../../escape"));
    EXPECT_TRUE(log.Has({"refused path outside the assets", "escape"}));
    EXPECT_FALSE(res->Exists("../escape.json"));
    // It lies outside the temp folder, so the test removes it itself.
    std::filesystem::remove(assets.Path().parent_path() / "escape.json");
    // A folder is not a file, whatever the platform's fopen says.
    EXPECT_FALSE(res->LoadBytes("Items"));
    EXPECT_FALSE(res->Exists("Items"));
    // Items/Sub is a real folder, but no sprite of that name exists.
    EXPECT_EQ(res->LoadSprite("Items/Sub"), nullptr);
}

TEST_F(ResourcesFolder, JsonAssets) {
    LogCapture log;
    assets.Write("Data/Good.json", R"({"a": [1, 2]})");
    assets.Write("Data/Text.txt", "plain");
    assets.Write("Data/Broken.json", R"({"a": )");
    // The brackets match, so this is valid JSON, and it is refused for its depth alone.
    assets.Write("Data/Deep.json", std::string(100, '[') + std::string(100, ']'));
    auto good = res->LoadJson("Data\\Good");
    ASSERT_TRUE(good);
    EXPECT_EQ((*good)["a"][1], 2);
    // The callers leave out the extension: LoadText finds the .txt file and LoadJson the .json
    // files.
    EXPECT_EQ(res->LoadText("Data/Text"), "plain");
    EXPECT_FALSE(res->LoadJson("Data/Broken"));
    EXPECT_TRUE(log.Has({"Data/Broken", "not valid JSON"}));
    EXPECT_FALSE(res->LoadJson("Data/Deep"));
    EXPECT_TRUE(log.Has({"Data/Deep", "nests deeper"}));
}

// Malformed atlas indexes and pages never throw; good pages beside them still load.
TEST(ResourcesAtlas, MalformedFilesAreReportedNotFatal) {
    // The index and page texts become index.json and p.json, and logged is a fragment that must
    // appear in the log. The page is "{}" where the index never names p.json.
    struct Case {
        const char* label;
        const char* index;
        const char* page;
        const char* logged;
    } cases[] = {
        {"index not an object", R"([1, 2])", "{}", "index.json is malformed"},
        {"pages not a list", R"({"pages": "atlases/p.json"})", "{}", "index.json is malformed"},
        {"page path not a string", R"({"pages": [7, "atlases/good.json"]})", "{}",
         "page entry is not a path"},
        {"page missing", R"({"pages": ["atlases/none.json", "atlases/good.json"]})", "{}",
         "atlases/none.json"},
        {"page without image", R"({"pages": ["atlases/p.json", "atlases/good.json"]})", R"({"sprites": {}})",
         "atlas page 'atlases/p.json' is malformed"},
        {"page sprites not an object", R"({"pages": ["atlases/p.json", "atlases/good.json"]})",
         R"({"image": "atlases/p.png", "sprites": [1]})", "atlas page 'atlases/p.json' is malformed"},
        {"page size not a number", R"({"pages": ["atlases/p.json", "atlases/good.json"]})",
         R"({"image": "atlases/p.png", "width": "64", "height": 64, "sprites": {}})", "width and height"},
        {"sprite entry not an object", R"({"pages": ["atlases/p.json", "atlases/good.json"]})",
         R"({"image": "atlases/p.png", "sprites": {"X/Y": 5}})", "sprite 'X/Y'"},
        {"page not JSON", R"({"pages": ["atlases/p.json", "atlases/good.json"]})", R"({"image": )",
         "atlas page 'atlases/p.json' is malformed"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so no file is left from the one before.
        TempFolder assets("atlas");
        assets.Write("atlases/index.json", c.index);
        assets.Write("atlases/p.json", c.page);
        assets.WritePngFile("atlases/good.png", 8, 8);
        assets.Write("atlases/good.json",
                     R"({"image": "atlases/good.png", "sprites": {"G/One": {"rect": [0, 0, 8, 8]}}})");
        LogCapture log;
        // Without a device the sprites can still be loaded; only textures need one.
        Resources res(assets.Str(), nullptr);
        // The result doesn't matter here: the call makes Resources read the index and so produce
        // the log lines.
        res.LoadAllSprites("G");
        EXPECT_TRUE(log.Has({c.logged})) << c.label << "\n" << log.All();
        // The good page can load only if the index names it. In the first two cases it doesn't, so
        // there G/One is expected to be null.
        bool goodListed = std::string(c.index).find("good.json") != std::string::npos;
        EXPECT_EQ(res.LoadSprite("G/One") != nullptr, goodListed) << c.label;
    }
}

TEST(ResourcesAtlas, RegionOutsideTheDecodedImageIsRefused) {
    TempFolder assets("atlas-size");
    assets.WritePngFile("atlases/small.png", 16, 16);
    assets.Write("atlases/index.json", R"({"pages": ["atlases/small.json"]})");
    // No width/height given, so only the decoded image can tell.
    assets.Write("atlases/small.json", R"({"image": "atlases/small.png", "sprites": {
        "S/Fits": {"rect": [8, 8, 8, 8]}, "S/Spills": {"rect": [8, 8, 9, 8]}}})");
    LogCapture log;
    Resources res(assets.Str(), nullptr);
    EXPECT_NE(res.LoadSprite("S/Fits"), nullptr);
    // The entry can't be judged from the JSON, so it is refused when the sprite is loaded and its
    // image size is known.
    EXPECT_EQ(res.LoadSprite("S/Spills"), nullptr);
    EXPECT_TRUE(log.Has({"S/Spills", "outside its page"}));
}

TEST(ResourcesAtlas, LaterPageWinsADuplicatePath) {
    TempFolder assets("atlas-dup");
    assets.WritePngFile("atlases/a.png", 16, 16);
    assets.WritePngFile("atlases/b.png", 16, 16);
    assets.Write("atlases/index.json", R"({"pages": ["atlases/a.json", "atlases/b.json"]})");
    assets.Write("atlases/a.json",
                 R"({"image": "atlases/a.png", "sprites": {"S/Twice": {"rect": [0, 0, 4, 4]}}})");
    assets.Write("atlases/b.json",
                 R"({"image": "atlases/b.png", "sprites": {"S/Twice": {"rect": [4, 4, 4, 4]}}})");
    LogCapture log;
    Resources res(assets.Str(), nullptr);
    // The order of "pages" in the index decides, so b.json replaces the entry from a.json. The
    // clash is logged but does not stop the load.
    SpritePtr s = res.LoadSprite("S/Twice");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->page->File(), "atlases/b.png");
    EXPECT_TRUE(log.Has({"S/Twice", "two atlas pages"}));
}

TEST(ResourcesUnload, UnusedTexturesAreReleased) {
    TempFolder assets("unload");
    assets.WritePngFile("A.png", 2, 2);
    // Declared before res, so the device outlives the Resources that points to it.
    engine::RecordingDevice device(64, 64);
    Resources res(assets.Str(), &device);
    {
        SpritePtr s = res.LoadSprite("A");
        ASSERT_TRUE(s && s->DrawTexture());
        EXPECT_EQ(device.LiveTextures(), 1);
        // Must release nothing: the texture was drawn in the frame that is still open, and the
        // sprite is still held.
        res.UnloadUnused();
        EXPECT_EQ(device.LiveTextures(), 1) << "drawn this frame";
    }
    // The sprite pointer is gone by now. The first call closes the frame with the draw in it and
    // the second a frame without one, after which the texture counts as unused.
    res.Textures().EndFrame();
    res.Textures().EndFrame();
    res.UnloadUnused();
    EXPECT_EQ(device.LiveTextures(), 0);
    // Unloading must not leave a dead entry behind: the same path has to give a sprite that can
    // draw again.
    SpritePtr again = res.LoadSprite("A");
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->DrawTexture(), nullptr) << "loads again on demand";
}

}  // namespace
