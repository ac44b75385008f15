// The baker on a small art folder written by each test: what it makes, what
// it redoes after a change, and how it reports a bad file.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "BakeCache.h"
#include "Baker.h"
#include "DollComposer.h"
#include "engine/render/Png.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Art on the small test doll canvas: x -50..50, y 0..100 (SVG y = -doll y).
std::string DollSvg(const std::string& body) {
    // The viewBox runs from y -100 to 0, so a circle at cy -80 sits at doll y 80, the height of
    // the head bone in the test rig.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"-50 -100 100 100\" width=\"100\" "
           "height=\"100\">" +
           body + "</svg>";
}

std::string Swatch(const std::string& colour) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 40 40\" width=\"40\" "
           "height=\"40\"><circle cx=\"20\" "
           "cy=\"20\" r=\"16\" fill=\"" +
           colour + "\"/></svg>";
}

class BakerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        root = fs::path(DOLL_BINARY_DIR) / "baker-test" / test;
        // Clears the cache of an earlier run too. With it left in place, the first bake would find
        // its pictures already made and the count of rendered sources would fall short.
        fs::remove_all(root);
        // The tests below lean on these numbers: pages of at most 256 pixels, 2 pixels of padding,
        // a 60 by 100 screen, and a last Hat of 5, which puts Hat06 out of range. Change them
        // together with the checks.
        Write("catalogue.json",
              R"({"previewSize": 32, "pageSize": 256, "padding": 2, "screen": [60, 100], "types": [
            {"word": "Skin", "kind": "preview", "previews": "face", "none": false, "last": 3},
            {"word": "LeftHand", "kind": "doll", "slot": "LeftHand", "previews": "outfit", "mirror": "RightHand", "last": 3},
            {"word": "RightHand", "kind": "doll", "slot": "RightHand", "previews": "outfit", "mirror": "LeftHand", "last": 3},
            {"word": "Hat", "kind": "doll", "slot": "Hat", "previews": "accessories", "last": 5},
            {"word": "Scenery", "kind": "backdrop", "previews": "backgrounds", "last": 2}]})");
        // Six layers, hence six skeletons in the summary. The hand bones stand at x -30 and 30,
        // symmetric about the middle, which the mirroring checks rely on.
        Write("doll/rig.json", R"({"canvas": {"x": -50, "y": 0, "width": 100, "height": 100},
            "bones": [{"name": "root"}, {"name": "head", "parent": "root", "y": 80},
                      {"name": "leftHand", "parent": "root", "x": -30, "y": 40},
                      {"name": "rightHand", "parent": "root", "x": 30, "y": 40}],
            "layers": [
              {"name": "body", "file": "Skeleton/TestBody", "tinted": true, "slots": [{"name": "Head", "bone": "head"}]},
              {"name": "front", "file": "Skeleton/TestFront", "slots": [{"name": "HeadPink", "bone": "head"}, {"name": "Hat", "bone": "head"}]},
              {"name": "leftHand", "file": "Skeleton/TestLeftHand", "slots": [{"name": "LeftHand", "bone": "leftHand"}]},
              {"name": "leftHandAcc", "file": "Skeleton/TestLeftHandAcc", "companion": {"type": "LeftHand", "skinWord": "LeftHandAcc"},
               "slots": [{"name": "LeftHandAcc", "bone": "leftHand"}]},
              {"name": "rightHand", "file": "Skeleton/TestRightHand", "slots": [{"name": "RightHand", "bone": "rightHand"}]},
              {"name": "rightHandAcc", "file": "Skeleton/TestRightHandAcc", "companion": {"type": "RightHand", "skinWord": "RightHandAcc"},
               "slots": [{"name": "RightHandAcc", "bone": "rightHand"}]}],
            "base": [{"source": "doll/Head.svg", "skin": "default", "slot": "Head"},
                     {"source": "doll/Pink.svg", "skin": "HeadPink/HeadPink", "slot": "HeadPink"}],
            "animation": {"duration": 3, "keys": 4, "waves": [{"bone": "head", "property": "rotate", "amplitude": 1}]}})");
        // The base is the same grey the head and hand are drawn in. The second tone equals the
        // base and the third is darker in every channel, which gives the tint checks one neutral
        // and one darkening case.
        Write("doll/skin_tones.json", R"({"base": "#E0E0E0", "tones": ["#E0E0E0", "#E0E0E0", "#A08070"]})");
        Write("doll/Head.svg", DollSvg(R"(<circle cx="0" cy="-80" r="15" fill="#E0E0E0"/>)"));
        Write("doll/Pink.svg", DollSvg(R"(<circle cx="-8" cy="-76" r="3" fill="#FF9FB0"/>)"));
        Write("items/None_preview.svg", Swatch("#CCCCCC"));
        Write(
            "doll/AvatarFrame.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64" width="64" height="64"><circle cx="32" cy="32" r="30" fill="none" stroke="#FF8FB8" stroke-width="3"/></svg>)");
        Write("items/Skin/Skin01.svg", Swatch("#FCE4D6"));
        Write("items/Hat/Hat01.svg",
              DollSvg(R"(<rect x="-15" y="-99" width="30" height="10" fill="#7050C0"/>)"));
        // Only left-hand art is written, here and for what the hand holds. Whatever the tests find
        // under RightHand or RightHandAcc must therefore have come from mirroring.
        Write("items/LeftHand/LeftHand01.svg",
              DollSvg(R"(<circle cx="-30" cy="-40" r="4" fill="#E0E0E0"/>)"));
        Write("items/LeftHandAcc/LeftHandAcc01.svg",
              DollSvg(R"(<rect x="-40" y="-60" width="6" height="20" fill="#40A040"/>)"));
        Write(
            "backgrounds/Scenery/Scenery01.svg",
            R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 60 100" width="60" height="100"><rect width="60" height="100" fill="#88CCFF"/></svg>)");
    }

    // Takes a path relative to the art folder and replaces any file already there. The stream is a
    // temporary, closed at the end of the statement, so the next bake reads a complete file.
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((art() / rel).parent_path());
        std::ofstream(art() / rel, std::ios::binary) << text;
    }

    fs::path art() const { return root / "art"; }

    // The catalogue as written, with one more key.
    std::string CatalogueWith(const std::string& key, const std::string& valueJson) const {
        json doc = json::parse(baker::ReadFile((art() / "catalogue.json").string()).value_or(""));
        doc[key] = json::parse(valueJson);
        return doc.dump();
    }
    fs::path out() const { return root / "out"; }

    bool Bake() {
        baker::BakeOptions o;
        o.artDir = art().string();
        o.outDir = out().string();
        o.cacheDir = (root / "cache").string();
        o.threads = 2;
        o.quiet = true;
        std::ostringstream progress;
        // Without this, a path reported by an earlier bake of the same test could satisfy a later
        // search of the message.
        errors.str("");
        return baker::Bake(o, &summary, progress, errors);
    }

    // A missing file or broken JSON gives a discarded value instead of an exception, so
    // is_object() on the result tells whether the output is there and readable.
    json Output(const std::string& rel) const {
        return json::parse(baker::ReadFile((out() / rel).string()).value_or(""), nullptr, false);
    }

    // Every sprite of the bake: path -> (page image, rect).
    std::map<std::string, std::pair<std::string, json>> Sprites() const {
        std::map<std::string, std::pair<std::string, json>> all;
        // Goes through the index to the page files, and from each page to its sprites. Call it
        // after a bake that wrote the index: value() throws on anything but an object.
        const json index = Output("atlases/index.json");
        for (const json& p : index.value("pages", json::array())) {
            json page = Output(p.get<std::string>());
            for (const auto& [path, entry] : page["sprites"].items())
                all[path] = {page["image"], entry["rect"]};
        }
        return all;
    }

    // Every sprite's page entry, with its page's image added under "image".
    std::map<std::string, json> Entries() const {
        std::map<std::string, json> entries;
        const json index = Output("atlases/index.json");
        for (const json& p : index.value("pages", json::array())) {
            json page = Output(p.get<std::string>());
            for (auto& [path, entry] : page["sprites"].items()) {
                entries[path] = entry;
                entries[path]["image"] = page["image"];
            }
        }
        return entries;
    }

    // Sprites drawn mirrored from their twin's pixels.
    std::set<std::string> Flipped() const {
        std::set<std::string> flipped;
        const json index = Output("atlases/index.json");
        for (const json& p : index.value("pages", json::array())) {
            json page = Output(p.get<std::string>());
            for (const auto& [path, entry] : page["sprites"].items()) {
                if (entry.value("flip", false))
                    flipped.insert(path);
            }
        }
        return flipped;
    }

    fs::path root;
    baker::BakeSummary summary;
    std::ostringstream errors;
};

// The four bakes build on each other and must stay in this order: a full one, one with nothing
// changed, one with a changed hat and one with the hat removed.
TEST_F(BakerFixture, BakesEveryLayerAndRedoesOnlyWhatChanged) {
    ASSERT_TRUE(Bake()) << errors.str();
    // The cache starts empty, so no source can be skipped.
    EXPECT_EQ(summary.rendered, summary.sources);
    EXPECT_EQ(summary.skeletons, 6);

    json front = Output("Skeleton/TestFront.json");
    ASSERT_TRUE(front.is_object());
    EXPECT_TRUE(front["skins"].contains("HeadPink/HeadPink"));
    EXPECT_TRUE(front["skins"]["Hat/Hat00"].empty()) << "the none item is an empty skin";
    // The keys are skin, slot and attachment name. The path at the end names the atlas sprite,
    // which has a Doll/ prefix that the skin name lacks.
    EXPECT_EQ(front["skins"]["Hat/Hat01"]["Hat"]["Hat"]["path"], "Doll/Hat/Hat01");
    EXPECT_TRUE(front["animations"].contains("animation"));
    // What the left hand holds comes from its own folder; the right side mirrors it.
    json leftAcc = Output("Skeleton/TestLeftHandAcc.json");
    json rightAcc = Output("Skeleton/TestRightHandAcc.json");
    EXPECT_TRUE(leftAcc["skins"]["LeftHandAcc/LeftHandAcc00"].empty());
    const json& left = leftAcc["skins"]["LeftHandAcc/LeftHandAcc01"]["LeftHandAcc"]["LeftHandAcc"];
    const json& right = rightAcc["skins"]["RightHandAcc/RightHandAcc01"]["RightHandAcc"]["RightHandAcc"];
    ASSERT_TRUE(left.is_object() && right.is_object());
    EXPECT_EQ(right["path"], "Doll/RightHandAcc/RightHandAcc01");
    // The art spans x -40 to -34, so its mirror image spans 34 to 40. The centres, -37 and 37, are
    // 7 outside their bones, so the two values are opposite whether measured from the canvas or
    // from the bone.
    EXPECT_DOUBLE_EQ(left["x"].get<double>(), -right["x"].get<double>())
        << "mirror images about the doll's middle";
    EXPECT_DOUBLE_EQ(left["y"].get<double>(), right["y"].get<double>());
    EXPECT_TRUE(Output("Skeleton/TestRightHand.json")["skins"].contains("RightHand/RightHand01"));
    // Tones: the base colour itself is white, a darker target a darker tint.
    json tones = Output("Json/ListSkinColor.json")["ListSkinColor"];
    ASSERT_EQ(tones.size(), 3u);
    // A white tint multiplies by one, so a tone equal to the base leaves the grey art as drawn.
    EXPECT_EQ(tones[1], json({1.0, 1.0, 1.0, 1.0}));
    EXPECT_LT(tones[2][0].get<double>(), 1.0);
    const auto sprites = Sprites();
    // One sprite for each way a picture comes about: a preview drawn as such, the shared none
    // preview, a preview made from doll art, one from mirrored art, a backdrop's preview, worn
    // doll art, and a base part named by its file and slot.
    for (const char* path : {"ItemData/Skin/Skin01", "ItemData/Hat/Hat00", "ItemData/Hat/Hat01",
                             "ItemData/RightHand/RightHand01", "ItemData/Scenery/Scenery01", "Doll/Hat/Hat01",
                             "Doll/Base/Head_Head"}) {
        EXPECT_TRUE(sprites.count(path)) << path;
    }
    // The backdrop's full picture is a loose file; the atlas entry checked above is its small
    // preview.
    EXPECT_TRUE(fs::exists(out() / "Background/Scenery/Scenery01.png"));

    ASSERT_TRUE(Bake()) << errors.str();
    EXPECT_EQ(summary.rendered, 0);
    EXPECT_EQ(summary.pagesWritten, 0);

    Write("items/Hat/Hat01.svg", DollSvg(R"(<rect x="-15" y="-99" width="30" height="12" fill="#C05070"/>)"));
    ASSERT_TRUE(Bake()) << errors.str();
    // This counts sources, not sprites: the one changed SVG feeds both the doll part and the
    // preview, as no Hat01_preview.svg exists.
    EXPECT_EQ(summary.rendered, 1);
    EXPECT_EQ(summary.pagesWritten, 2) << "the hat's doll page and its preview page";

    // A removed item takes its outputs with it.
    fs::remove(art() / "items/Hat/Hat01.svg");
    ASSERT_TRUE(Bake()) << errors.str();
    EXPECT_FALSE(Sprites().count("Doll/Hat/Hat01"));
    // The skin has to go along with the sprite, or the skeleton would still name a picture that no
    // page holds.
    EXPECT_FALSE(Output("Skeleton/TestFront.json")["skins"].contains("Hat/Hat01"));
}

TEST_F(BakerFixture, ABadFileStopsTheBakeNamingIt) {
    struct Case {
        const char* what;
        const char* file;  // written, or removed when text is null
        const char* text;
        const char* named = nullptr;  // what the message must name, when not the file itself
    };
    const std::string hat = DollSvg(R"(<rect x="-10" y="-95" width="20" height="5" fill="#123456"/>)");
    const std::string blank = DollSvg("");  // outlives the table, which keeps only pointers
    const std::string unknownUi = CatalogueWith("uiPages", R"({"home": ["Nope"]})");
    const std::string twiceUi = CatalogueWith("uiPages", R"({"home": ["Star"], "shop": ["Star"]})");
    const std::string badGroup = CatalogueWith("uiPages", R"({"Home Screen": ["Star"]})");
    const Case cases[] = {
        {"name without two digits", "items/Hat/Hat2.svg", hat.c_str()},
        {"number beyond the catalogue", "items/Hat/Hat06.svg", hat.c_str()},
        {"broken XML", "items/Hat/Hat02.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect"},
        {"doll art off the doll canvas", "items/Hat/Hat03.svg",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\" width=\"10\" height=\"10\"><rect "
         "width=\"5\" height=\"5\"/></svg>"},
        {"doll art that draws nothing", "items/Hat/Hat04.svg", blank.c_str()},
        {"a preview without its art", "items/Hat/Hat05_preview.svg", nullptr},
        {"a folder no type owns", "items/Hut/Hut01.svg", hat.c_str(), "items/Hut"},
        {"the shared none preview missing", "items/None_preview.svg", nullptr},
        {"a missing base part", "doll/Pink.svg", nullptr},
        {"too few skin tones", "doll/skin_tones.json",
         R"({"base": "#E0E0E0", "tones": ["#E0E0E0", "#E0E0E0"]})"},
        {"an avatar wearing an unknown type", "avatars.json",
         R"({"size": 32, "view": {"x": -50, "y": 0, "size": 100}, "avatars": [{"items": ["Hut/Hut01"]}]})"},
        {"a full-screen picture of another shape", "ui/Backdrop/Wide.svg",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 60" width="100" height="60"><rect width="100" height="60" fill="#FFC0D0"/></svg>)"},
        {"a folder inside the full-screen pictures", "ui/Backdrop/Night/Sky.svg",
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 60 100" width="60" height="100"><rect width="60" height="100" fill="#203060"/></svg>)"},
        {"a UI page listing a sprite with no art", "catalogue.json", unknownUi.c_str(), "'Nope'"},
        {"a UI sprite listed on two pages", "catalogue.json", twiceUi.c_str(), "'Star' twice"},
        {"a UI page group that is no plain word", "catalogue.json", badGroup.c_str(), "'Home Screen'"},
        {"an emblem slot without its group", "emblems/Badge.json",
         R"({"file": "Skeleton/Badge", "art": "Badge.svg", "bones": [{"name": "root"}], "slots": [{"name": "Star", "bone": "root"}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Write("ui/Star.svg", Swatch("#FFD000"));
        if (std::string(c.file) == "items/Hat/Hat05_preview.svg") {
            Write(c.file, Swatch("#FF0000"));
        } else if (c.text) {
            Write(c.file, c.text);
        } else {
            fs::remove(art() / c.file);
        }
        if (std::string(c.file) == "emblems/Badge.json") {
            Write(
                "emblems/Badge.svg",
                R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-10 -10 20 20" width="20" height="20"><g id="slot:Ring"><circle r="8" fill="#F0C000"/></g></svg>)");
        }
        EXPECT_FALSE(Bake());
        const std::string message = errors.str();
        EXPECT_NE(message.find(c.named ? c.named : c.file), std::string::npos) << message;
    }
}

// The loading and transition screens: drawn over the whole screen, so baked at
// its size whatever size the SVG gives, and kept out of the atlases.
TEST_F(BakerFixture, FullScreenPicturesAreLoosePicturesAtTheScreenSize) {
    // Half the screen's size in pixels; left half pink, right half blue.
    Write(
        "ui/Backdrop/Glow.svg",
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 60 100" width="30" height="50">)"
        R"(<rect width="30" height="100" fill="#FF80A0"/><rect x="30" width="30" height="100" fill="#2040FF"/></svg>)");
    // An ordinary UI picture beside the full-screen one: it must land in an atlas, which shows
    // that the sprite list searched below is really filled.
    Write("ui/Star.svg", Swatch("#FFD000"));
    ASSERT_TRUE(Bake()) << errors.str();
    const std::string picture = (out() / "Background/UI/Glow.png").string();
    std::optional<std::string> bytes = baker::ReadFile(picture);
    ASSERT_TRUE(bytes) << picture;
    std::optional<engine::PixelBuffer> image =
        engine::DecodePng(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), picture);
    ASSERT_TRUE(image);
    // The SVG gives its size as 30 by 50, but the result has the catalogue's screen size, 60 by
    // 100, so one viewBox unit becomes one pixel.
    EXPECT_EQ(image->width, 60);
    EXPECT_EQ(image->height, 100);
    EXPECT_GT(image->At(5, 95)[0], 200) << "the art fills the picture, not its top-left corner";
    // Blue #2040FF has 255 in the blue channel and 32 in red, while the pink half has 160 and 255.
    // The two limits together accept only the right half's colour at x 55.
    EXPECT_GT(image->At(55, 95)[2], 200);
    EXPECT_LT(image->At(55, 95)[0], 60);
    const auto sprites = Sprites();
    EXPECT_TRUE(sprites.count("UI/Star"));
    // Searches for the bare name anywhere in the path, so the picture is caught whatever folder an
    // atlas might list it under.
    for (const auto& [path, sprite] : sprites)
        EXPECT_EQ(path.find("Glow"), std::string::npos) << path << " is on " << sprite.first;

    ASSERT_TRUE(Bake()) << errors.str();
    // Loose pictures go through the cache just as atlas sprites do.
    EXPECT_EQ(summary.rendered, 0);
    fs::remove(art() / "ui/Backdrop/Glow.svg");
    ASSERT_TRUE(Bake()) << errors.str();
    EXPECT_FALSE(fs::exists(picture)) << "a removed picture takes its output with it";
}

TEST_F(BakerFixture, AtlasSpritesKeepTheirPaddingWithExtrudedEdges) {
    for (int n = 2; n <= 5; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "items/Hat/Hat%02d.svg", n);
        Write(name, DollSvg("<rect x=\"" + std::to_string(-10 - n) + "\" y=\"-99\" width=\"" +
                            std::to_string(20 + 2 * n) + "\" height=\"" + std::to_string(4 + n) +
                            "\" fill=\"#" + std::to_string(100000 + n * 1111) + "\"/>"));
    }
    ASSERT_TRUE(Bake()) << errors.str();
    std::map<std::string, std::vector<std::pair<std::string, json>>> byPage;
    const std::set<std::string> flipped = Flipped();  // on their twin's pixels, checked with the twin
    for (const auto& [path, sprite] : Sprites()) {
        if (!flipped.count(path))
            byPage[sprite.first].emplace_back(path, sprite.second);
    }
    ASSERT_GE(byPage.size(), 3u);
    // Previews share a page whatever their size; doll art is packed an item a page.
    ASSERT_GE(byPage["atlases/previews_accessories_0.png"].size(), 5u);
    for (const auto& [image, sprites] : byPage) {
        std::optional<std::string> bytes = baker::ReadFile((out() / image).string());
        ASSERT_TRUE(bytes) << image;
        std::optional<engine::PixelBuffer> page =
            engine::DecodePng(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), image);
        ASSERT_TRUE(page && page->width <= 256 && page->height <= 256) << image;
        for (size_t i = 0; i < sprites.size(); ++i) {
            const json& r = sprites[i].second;
            const int x = r[0], y = r[1], w = r[2], h = r[3];
            ASSERT_TRUE(x >= 2 && y >= 2 && x + w + 2 <= page->width && y + h + 2 <= page->height)
                << sprites[i].first;
            for (size_t j = i + 1; j < sprites.size(); ++j) {
                const json& o = sprites[j].second;
                const bool apart = x + w + 4 <= o[0].get<int>() ||
                                   o[0].get<int>() + o[2].get<int>() + 4 <= x ||
                                   y + h + 4 <= o[1].get<int>() || o[1].get<int>() + o[3].get<int>() + 4 <= y;
                EXPECT_TRUE(apart) << sprites[i].first << " and " << sprites[j].first
                                   << " share their padding";
            }
            // Both padding pixels repeat the sprite's edge, on all four sides.
            for (int d = 1; d <= 2; ++d) {
                for (int row = y; row < y + h; ++row) {
                    ASSERT_EQ(std::memcmp(page->At(x - d, row), page->At(x, row), 4), 0) << sprites[i].first;
                    ASSERT_EQ(std::memcmp(page->At(x + w - 1 + d, row), page->At(x + w - 1, row), 4), 0);
                }
                for (int col = x; col < x + w; ++col) {
                    ASSERT_EQ(std::memcmp(page->At(col, y - d), page->At(col, y), 4), 0) << sprites[i].first;
                    ASSERT_EQ(std::memcmp(page->At(col, y + h - 1 + d), page->At(col, y + h - 1), 4), 0);
                }
            }
        }
    }
}

TEST_F(BakerFixture, AvatarsAreComposedFromTheDollsOwnArt) {
    // The view takes doll x -25 to 25 and y 50 to 100, which frames the head and the hat. The
    // second avatar wears Hat04, which has no art yet: a known type with a missing item does not
    // stop the bake, unlike an unknown type.
    Write("avatars.json", R"({"size": 64, "view": {"x": -25, "y": 50, "size": 50}, "base": ["Skin/Skin01"],
        "avatars": [{"items": ["Hat/Hat01"], "backdrop": ["#FFFFFF", "#00FF00"]}, {"items": ["Hat/Hat04"]}]})");
    ASSERT_TRUE(Bake()) << errors.str();
    const auto sprites = Sprites();
    // Portraits are numbered from 01 in the order of the list.
    ASSERT_TRUE(sprites.count("UI/Avatars/Avatar01") && sprites.count("UI/Avatars/Avatar02"));
    EXPECT_FALSE(sprites.count("UI/Avatars/Avatar03"));
    // The position is copied from the result itself, since the packer may place the portrait
    // anywhere; only the 64 by 64 size is really compared.
    EXPECT_EQ(sprites.at("UI/Avatars/Avatar01").second,
              json({sprites.at("UI/Avatars/Avatar01").second[0], sprites.at("UI/Avatars/Avatar01").second[1],
                    64, 64}));
    ASSERT_TRUE(Bake()) << errors.str();
    EXPECT_EQ(summary.pagesWritten, 0) << "unchanged portraits come from the cache";
    // Art that lands later shows up in the portrait wearing it.
    Write("items/Hat/Hat04.svg", DollSvg(R"(<rect x="-20" y="-99" width="40" height="14" fill="#FFD000"/>)"));
    ASSERT_TRUE(Bake()) << errors.str();
    // No exact count, because the new hat also adds its own doll sprite and preview to pages.
    EXPECT_GE(summary.pagesWritten, 1);
}

// Layer order, skin composition and the skin tone on 1-pixel parts.
TEST(DollComposer, StacksLayersComposesSkinsAndTintsOnlyTintedLayers) {
    auto pixel = [](uint8_t r, uint8_t g, uint8_t b) {
        engine::PixelBuffer p;
        p.width = p.height = 1;
        p.rgba = {r, g, b, 255};
        return p;
    };
    std::map<std::string, engine::PixelBuffer> art = {
        {"white", pixel(255, 255, 255)}, {"red", pixel(255, 0, 0)}, {"blue", pixel(0, 0, 255)}};
    // The parts are one unit square and placed by their centre: the body's at x 0.5 fills the
    // first pixel, the front's at 1.5 the second. They never overlap, so each output pixel shows
    // one layer.
    baker::ComposeLayer body{"body", {"Skin"}, {{"default", {{"Skin", {"white", 0.5, 0.5, 1, 1}}}}}, true};
    baker::ComposeLayer front{
        "front",
        {"Top"},
        {{"A", {{"Top", {"red", 1.5, 0.5, 1, 1}}}}, {"B", {{"Top", {"blue", 1.5, 0.5, 1, 1}}}}},
        false};
    const int tint[4] = {128, 255, 255, 255};
    baker::ComposeView view{0, 0, 2, 1};
    // at() throws for a path not in the map, so the composer may ask only for pictures that an
    // attachment names.
    auto pixels = [&](const baker::ComposeAttachment& a) -> std::optional<engine::PixelBuffer> {
        return art.at(a.path);
    };
    // The second argument has one list of skins per layer. The body's is empty and its default
    // skin is drawn all the same; in the front layer A and B both fill the slot Top, so B's blue
    // replaces A's red.
    engine::PixelBuffer out = baker::ComposeDoll({body, front}, {{}, {"A", "B"}}, tint, view, pixels);
    ASSERT_EQ(out.width, 2);
    // White times the tint's 128 of 255 gives 128 in red, while green keeps its 255.
    EXPECT_EQ(out.At(0, 0)[0], 128) << "the tinted layer takes the tone";
    EXPECT_EQ(out.At(0, 0)[1], 255);
    EXPECT_EQ(out.At(1, 0)[2], 255) << "the later skin wins, untinted";
    EXPECT_EQ(out.At(1, 0)[0], 0);
    out = baker::ComposeDoll({body, front}, {{}, {"B", "Unknown", "A"}}, tint, view, pixels);
    // This also shows that the front layer takes no tint: the tone would have brought red down to
    // 128.
    EXPECT_EQ(out.At(1, 0)[0], 255) << "order decides; unknown skins are skipped";
}

}  // namespace

// Doll art is shown an item at a time, so it is packed by item: an item's parts (and what a hand
// holds) share one page, and a page is never larger than the smallest page of the type's largest
// item, so wearing any item touches about its own pixels and not a whole type's.
TEST_F(BakerFixture, DollArtIsPackedAnItemAPageNoLargerThanItsLargestItemNeeds) {
    Write("items/Hat/Hat02.svg", DollSvg(R"(<rect x="-45" y="-99" width="90" height="60" fill="#C05070"/>)"));
    for (int n = 3; n <= 5; ++n) {
        Write("items/Hat/Hat0" + std::to_string(n) + ".svg",
              DollSvg("<rect x=\"-5\" y=\"-99\" width=\"" + std::to_string(6 + n) +
                      "\" height=\"5\" fill=\"#50C070\"/>"));
    }
    Write("items/LeftHand/LeftHand02.svg", DollSvg(R"(<circle cx="-30" cy="-40" r="5" fill="#E0E0E0"/>)"));
    Write("items/LeftHandAcc/LeftHandAcc02.svg",
          DollSvg(R"(<rect x="-45" y="-70" width="8" height="30" fill="#4040A0"/>)"));
    ASSERT_TRUE(Bake()) << errors.str();

    std::map<std::string, std::pair<int, int>> pageSize;  // page image -> width, height
    const json index = Output("atlases/index.json");      // held: the loop reads inside it
    for (const json& p : index["pages"]) {
        json page = Output(p.get<std::string>());
        pageSize[page["image"]] = {page["width"], page["height"]};
    }
    const auto sprites = Sprites();
    auto pageOf = [&](const std::string& path) {
        auto it = sprites.find(path);
        return it == sprites.end() ? std::string() : it->second.first;
    };
    auto area = [&](const std::string& image) { return pageSize[image].first * pageSize[image].second; };

    // A hand and what it holds: one page, apart from the other hand.
    ASSERT_FALSE(pageOf("Doll/LeftHand/LeftHand02").empty());
    EXPECT_EQ(pageOf("Doll/LeftHand/LeftHand02"), pageOf("Doll/LeftHandAcc/LeftHandAcc02"));
    EXPECT_EQ(pageOf("Doll/LeftHand/LeftHand01"), pageOf("Doll/LeftHandAcc/LeftHandAcc01"));

    // The large hat's page is as small as it can be (sides in fours), and no hat page is larger.
    const std::string large = pageOf("Doll/Hat/Hat02");
    ASSERT_FALSE(large.empty());
    const json rect = sprites.at("Doll/Hat/Hat02").second;
    const int w = rect[2], h = rect[3];
    EXPECT_LE(pageSize[large].first, (w + 4 + 3) / 4 * 4);
    EXPECT_LE(pageSize[large].second, (h + 4 + 3) / 4 * 4);
    std::set<std::string> hatPages;
    for (const auto& [path, sprite] : sprites) {
        if (path.rfind("Doll/Hat/", 0) == 0) {
            hatPages.insert(sprite.first);
            EXPECT_LE(area(sprite.first), area(large)) << path;
        }
    }
    EXPECT_LT(hatPages.size(), 5u) << "the small hats share a page";
    // Wearing a small hat does not pull in the large one.
    EXPECT_NE(pageOf("Doll/Hat/Hat05"), large);
}

// What the first screen shows is listed in the catalogue and packed apart, so opening the game does
// not load every other screen's art; each group's last page is only as large as what it holds.
TEST_F(BakerFixture, ListedUiSpritesGetTheirOwnPageAndLastPagesAreTight) {
    Write("catalogue.json", CatalogueWith("uiPages", R"({"home": ["Star", "Ribbon"]})"));
    for (const char* name : {"Star", "Ribbon", "Coin", "Medal"})
        Write(std::string("ui/") + name + ".svg", Swatch("#FFD000"));
    ASSERT_TRUE(Bake()) << errors.str();
    const auto sprites = Sprites();
    ASSERT_TRUE(sprites.count("UI/Star") && sprites.count("UI/Coin")) << "names do not change";
    EXPECT_EQ(sprites.at("UI/Star").first, "atlases/ui_home_0.png");
    EXPECT_EQ(sprites.at("UI/Ribbon").first, "atlases/ui_home_0.png");
    EXPECT_EQ(sprites.at("UI/Coin").first, "atlases/ui_0.png");
    EXPECT_EQ(sprites.at("UI/Medal").first, "atlases/ui_0.png");
    for (const char* page : {"atlases/ui_home_0.json", "atlases/ui_0.json"}) {
        SCOPED_TRACE(page);
        const json p = Output(page);
        const int w = p.value("width", 0), h = p.value("height", 0);
        EXPECT_TRUE(w > 0 && w % 4 == 0 && h % 4 == 0) << w << "x" << h;
        // Two 40-pixel swatches with 2 pixels of padding each side: 88 x 44 at best; a power-of-two
        // page (128 x 64) would be twice that.
        EXPECT_LE(w * h, 88 * 48) << w << "x" << h;
    }
    // Dropped from the list, a sprite goes back with the others.
    Write("catalogue.json", CatalogueWith("uiPages", R"({"home": ["Star"]})"));
    ASSERT_TRUE(Bake()) << errors.str();
    EXPECT_EQ(Sprites().at("UI/Ribbon").first, "atlases/ui_0.png");
}

// A right-hand part whose pixels are the left twin's mirrored is stored once: its sprite names the
// twin's rectangle with "flip". Pixels that differ at all, or a different size, keep their own; and a
// hand moves only with everything its item draws, so wearing it never pulls in the other side's page.
TEST_F(BakerFixture, MirrorTwinsShareTheOtherSidesPixelsOnlyWhenExact) {
    const std::string left = R"(<rect x="-34" y="-44" width="7" height="9" fill="#E0E0E0"/>)";
    struct Case {
        const char* name;
        const char* right;       // RightHand02.svg; empty: none, the left one mirrored
        const char* rightHolds;  // RightHandAcc02.svg; the left hand then holds a thing of its own too
        bool shared;
    } cases[] = {
        {"the left art mirrored", "", "", true},
        {"drawn by hand, the exact mirror", R"(<rect x="27" y="-44" width="7" height="9" fill="#E0E0E0"/>)",
         "", true},
        {"one shade off", R"(<rect x="27" y="-44" width="7" height="9" fill="#E0E0E1"/>)", "", false},
        {"one pixel wider", R"(<rect x="27" y="-44" width="8" height="9" fill="#E0E0E0"/>)", "", false},
        {"the exact mirror holding its own thing",
         R"(<rect x="27" y="-44" width="7" height="9" fill="#E0E0E0"/>)",
         R"(<rect x="30" y="-60" width="3" height="20" fill="#A04040"/>)", false},
    };
    Write("items/LeftHand/LeftHand02.svg", DollSvg(left));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(art() / "items/RightHand/RightHand02.svg");
        fs::remove(art() / "items/RightHandAcc/RightHandAcc02.svg");
        fs::remove(art() / "items/LeftHandAcc/LeftHandAcc02.svg");
        if (*c.right)
            Write("items/RightHand/RightHand02.svg", DollSvg(c.right));
        if (*c.rightHolds) {
            Write("items/RightHandAcc/RightHandAcc02.svg", DollSvg(c.rightHolds));
            Write("items/LeftHandAcc/LeftHandAcc02.svg",
                  DollSvg(R"(<circle cx="-32" cy="-52" r="5" fill="#4040A0"/>)"));
        }
        ASSERT_TRUE(Bake()) << errors.str();
        std::map<std::string, json> entries = Entries();
        const json& twin = entries["Doll/LeftHand/LeftHand02"];
        const json& right = entries["Doll/RightHand/RightHand02"];
        ASSERT_TRUE(twin.is_object() && right.is_object());
        if (c.shared) {
            EXPECT_EQ(right["image"], twin["image"]);
            EXPECT_EQ(right["rect"], twin["rect"]);
            EXPECT_EQ(right.value("flip", false), true);
        } else {
            EXPECT_NE(right["image"], twin["image"]);
            EXPECT_FALSE(right.value("flip", false));
        }
        EXPECT_FALSE(twin.value("flip", false));
        // Item 1 (no art of its own on the right) stays shared through every case.
        EXPECT_EQ(entries["Doll/RightHand/RightHand01"].value("flip", false), true);
        EXPECT_EQ(entries["Doll/RightHandAcc/RightHandAcc01"].value("flip", false), true);
    }
    // The skeleton still places the right hand at its own, mirrored position.
    const json rightHand =
        Output("Skeleton/TestRightHand.json")["skins"]["RightHand/RightHand01"]["RightHand"];
    const json leftHand = Output("Skeleton/TestLeftHand.json")["skins"]["LeftHand/LeftHand01"]["LeftHand"];
    EXPECT_DOUBLE_EQ(rightHand["RightHand"]["x"].get<double>(), -leftHand["LeftHand"]["x"].get<double>());
}

namespace {

// The part a pieced entry stores, put back together (texels in no piece are clear).
engine::PixelBuffer Reassembled(const json& entry, const engine::PixelBuffer& page) {
    engine::PixelBuffer part;
    part.width = entry["size"][0];
    part.height = entry["size"][1];
    part.rgba.assign(static_cast<size_t>(part.width) * part.height * 4, 0);
    for (const json& p : entry["pieces"]) {
        const int x = p[0], y = p[1], w = p[2], h = p[3], px = p[4], py = p[5];
        for (int r = 0; r < h; ++r)
            std::memcpy(part.At(x, y + r), page.At(px, py + r), static_cast<size_t>(w) * 4);
    }
    return part;
}

}  // namespace

TEST_F(BakerFixture, LargeDollPartsAreStoredAsTheirInkedPiecesRingedByTheirOwnTexels) {
    // Ink in two far corners: most of the raster is empty.
    const std::string corners = R"(<rect x="-50" y="-100" width="22" height="18" fill="#7050C0"/>)"
                                R"(<rect x="28" y="-20" width="22" height="20" fill="#30A0F0"/>)";
    Write("items/Hat/Hat02.svg", DollSvg(corners));
    Write("items/Hat/Hat03.svg", DollSvg(R"(<rect x="-10" y="-99" width="20" height="12" fill="#7050C0"/>)"));
    Write("items/Hat/Hat04.svg", DollSvg(R"(<rect x="-48" y="-98" width="96" height="96" fill="#7050C0"/>)"));
    Write("items/LeftHand/LeftHand02.svg", DollSvg(corners));
    ASSERT_TRUE(Bake()) << errors.str();
    std::map<std::string, json> entries = Entries();
    // Kept whole: a small part, and one whose ink fills it.
    EXPECT_TRUE(entries["Doll/Hat/Hat03"].contains("rect"));
    EXPECT_TRUE(entries["Doll/Hat/Hat04"].contains("rect"));
    for (const char* path : {"Doll/Hat/Hat02", "Doll/LeftHand/LeftHand02"}) {
        SCOPED_TRACE(path);
        const json& entry = entries[path];
        ASSERT_TRUE(entry.contains("pieces") && !entry.contains("rect")) << entry.dump();
        const std::string image = entry["image"];
        std::optional<std::string> bytes = baker::ReadFile((out() / image).string());
        ASSERT_TRUE(bytes);
        std::optional<engine::PixelBuffer> page =
            engine::DecodePng(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), image);
        ASSERT_TRUE(page);
        const engine::PixelBuffer part = Reassembled(entry, *page);
        ASSERT_GE(part.width, 96);
        ASSERT_GE(part.height, 96);
        // Both blobs are there, solid, and the middle between them is not stored.
        const uint8_t* topLeft = part.At(8, 8);
        const uint8_t* bottomRight = part.At(part.width - 8, part.height - 8);
        EXPECT_EQ((std::array<int, 4>{topLeft[0], topLeft[1], topLeft[2], topLeft[3]}),
                  (std::array<int, 4>{0x70, 0x50, 0xC0, 255}));
        EXPECT_EQ((std::array<int, 4>{bottomRight[0], bottomRight[1], bottomRight[2], bottomRight[3]}),
                  (std::array<int, 4>{0x30, 0xA0, 0xF0, 255}));
        EXPECT_EQ(part.At(part.width / 2, part.height / 2)[3], 0);
        // Each piece sits on even texels, ringed by two texels of what the part holds beside it (its
        // edge repeated past its border): what a whole raster's padding or neighbours would give.
        long stored = 0;
        for (const json& p : entry["pieces"]) {
            const int x = p[0], y = p[1], w = p[2], h = p[3], px = p[4], py = p[5];
            stored += static_cast<long>(w) * h;
            EXPECT_TRUE(px % 2 == 0 && py % 2 == 0) << p.dump();
            for (int dy = -2; dy < h + 2; ++dy) {
                for (int dx = -2; dx < w + 2; ++dx) {
                    if (dx >= 0 && dx < w && dy >= 0 && dy < h)
                        continue;
                    const uint8_t* want = part.At(std::clamp(x + dx, 0, part.width - 1),
                                                  std::clamp(y + dy, 0, part.height - 1));
                    ASSERT_EQ(std::memcmp(page->At(px + dx, py + dy), want, 4), 0)
                        << "apron of " << p.dump() << " at " << dx << ", " << dy;
                }
            }
        }
        EXPECT_LT(stored, static_cast<long>(part.width) * part.height / 2);
    }
    // The right hand is the left one mirrored: the same pieces, drawn flipped.
    const json& right = entries["Doll/RightHand/RightHand02"];
    EXPECT_TRUE(right.value("flip", false));
    EXPECT_EQ(right["image"], entries["Doll/LeftHand/LeftHand02"]["image"]);
    EXPECT_EQ(right["pieces"], entries["Doll/LeftHand/LeftHand02"]["pieces"]);
}
