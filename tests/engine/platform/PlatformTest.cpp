/*
 * Checks the desktop platform through its public calls and then reads what they left behind:
 * returned paths, file bytes, opened links and log lines. Each fixture test builds its settings on
 * a folder of its own, and where the environment decides the outcome it pins the variables first
 * with a scoped guard that puts them back. The photo tests save through one call and compare the
 * returned path and the file contents. The last test uses the fake platform instead, to check that
 * the run context lets go of a platform that is destroyed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/platform/DesktopPlatform.h"
#include "engine/platform/FakePlatform.h"
#include "tests/engine/storage/StorageTestSupport.h"

using engine::DesktopPlatform;
using engine::DesktopPlatformSettings;
using storagetest::LogRecorder;
using storagetest::ReadFile;
using storagetest::TempFolder;

namespace {

// Sets (or unsets, with nullptr) an environment variable for one test.
class ScopedEnv {
public:
    // The old value is copied into a string before setenv or unsetenv runs, because the pointer
    // getenv returns may not survive a change to the environment. A variable that was unset leaves
    // _old empty, which keeps it distinct from one set to an empty string.
    ScopedEnv(const char* name, const char* value) : _name(name) {
        const char* old = std::getenv(name);
        if (old)
            _old = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    // Guards on the same variable nest: the later one is destroyed first and restores what the
    // earlier one had set, then the earlier one restores the value from before the test.
    ~ScopedEnv() {
        if (_old) {
            setenv(_name.c_str(), _old->c_str(), 1);
        } else {
            unsetenv(_name.c_str());
        }
    }

private:
    std::string _name;
    std::optional<std::string> _old;
};

class DesktopPlatformTest : public ::testing::Test {
protected:
    // Leaves offline and albumFolder at their defaults; tests that need them change the returned
    // copy before building the platform.
    DesktopPlatformSettings Settings() {
        DesktopPlatformSettings s;
        s.dataFolder = dir.File("data");
        s.temporaryFolder = dir.File("tmp");
        s.productName = "Doll Atelier";
        s.appVersion = "1.2.3";
        return s;
    }
    TempFolder dir;
    // Starts with the first four bytes of a PNG signature but is no decodable image; the tests
    // compare bytes only.
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', 1, 2, 3};
};

// Resolves ".." and existing links in both paths, then looks at the first component of the
// relative path. With folder /t/P, /t/P/a.png gives "a.png" and is inside, while /t/x gives "../x"
// and is not. The path need not exist, and the folder itself counts as inside.
bool Inside(const std::string& path, const std::string& folder) {
    auto rel =
        std::filesystem::weakly_canonical(path).lexically_relative(std::filesystem::weakly_canonical(folder));
    return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

TEST_F(DesktopPlatformTest, FactsComeFromTheSettings) {
    DesktopPlatform platform(Settings());
    EXPECT_EQ(platform.DataFolder(), dir.File("data"));
    EXPECT_EQ(platform.TemporaryFolder(), dir.File("tmp"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("tmp")));
    EXPECT_EQ(platform.AppVersion(), "1.2.3");
    EXPECT_EQ(platform.ProductName(), "Doll Atelier");
}

TEST_F(DesktopPlatformTest, NetworkIsReachableUnlessTheSettingsOrEnvironmentSayOffline) {
    // Unset first, so a value inherited from the shell running the tests cannot decide the result.
    ScopedEnv online("DOLL_OFFLINE", nullptr);
    EXPECT_TRUE(DesktopPlatform(Settings()).IsNetworkReachable());
    DesktopPlatformSettings offline = Settings();
    offline.offline = true;
    EXPECT_FALSE(DesktopPlatform(offline).IsNetworkReachable());
    ScopedEnv env("DOLL_OFFLINE", "1");
    EXPECT_FALSE(DesktopPlatform(Settings()).IsNetworkReachable());
}

TEST_F(DesktopPlatformTest, OpenUrlPassesLinksAndRefusesAnythingElse) {
    std::vector<std::string> opened;
    // The opener passed in records the link instead of launching anything, so the test sees
    // exactly what gets through.
    DesktopPlatform platform(Settings(), [&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    std::vector<std::string> good = {"https://example.com/privacy?lang=vi",
                                     "market://details?id=com.example.doll", "mailto:support@example.com"};
    for (const std::string& url : good)
        EXPECT_TRUE(platform.OpenURL(url)) << url;
    EXPECT_EQ(opened, good);

    // Covers a missing scheme, a leading dash, a space, a line break, a scheme starting with a
    // digit, and nothing after or before the colon.
    for (std::string url : {"", "example.com", "--help", "-x:y", "https://a b.com", "https://a\nb",
                            "1http://x", "http:", ":nothing"}) {
        // A new recorder for each link, so an error logged for an earlier one cannot satisfy the
        // check.
        LogRecorder log;
        EXPECT_FALSE(platform.OpenURL(url)) << url;
        EXPECT_TRUE(log.HasError("Platform", "refused")) << url;
    }
    EXPECT_EQ(opened.size(), good.size());
}

TEST_F(DesktopPlatformTest, VibrateIsLogged) {
    DesktopPlatform platform(Settings());
    LogRecorder log;
    platform.Vibrate(100);
    EXPECT_NE(log.All().find("vibrate 100 ms"), std::string::npos) << log.All();
}

TEST_F(DesktopPlatformTest, PhotosGoIntoTheAlbumUnderThePicturesFolder) {
    ScopedEnv pictures("XDG_PICTURES_DIR", dir.File("Pictures").c_str());
    DesktopPlatform platform(Settings());
    std::optional<std::string> saved = platform.SavePhoto(png, "Photo01012025120000.png", "Doll Atelier");
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, dir.File("Pictures/Doll Atelier/Photo01012025120000.png"));
    EXPECT_EQ(ReadFile(*saved), std::string(png.begin(), png.end()));
}

TEST_F(DesktopPlatformTest, WithoutXdgPicturesDirPhotosGoToHomePictures) {
    ScopedEnv pictures("XDG_PICTURES_DIR", nullptr);
    ScopedEnv home("HOME", dir.path.c_str());
    std::optional<std::string> saved = DesktopPlatform(Settings()).SavePhoto(png, "Photo1", "Album");
    ASSERT_TRUE(saved);
    // The name was given without an extension; ".png" is added to it.
    EXPECT_EQ(*saved, dir.File("Pictures/Album/Photo1.png"));
}

TEST_F(DesktopPlatformTest, AnAlbumFolderForTheRunTakesThePhotosWhateverTheEnvironment) {
    ScopedEnv pictures("XDG_PICTURES_DIR", dir.File("Pictures").c_str());
    DesktopPlatformSettings settings = Settings();
    settings.albumFolder = dir.File("run album");
    DesktopPlatform platform(settings);
    std::optional<std::string> first = platform.SavePhoto(png, "Photo25122026201500.png", "Doll Atelier");
    std::optional<std::string> second = platform.SavePhoto(png, "Photo25122026201500.png", "Doll Atelier");
    std::optional<std::string> third = platform.SavePhoto(png, "Photo25122026201500.png", "Doll Atelier");
    ASSERT_TRUE(first && second && third);
    // The run's folder is used as it is: the album name passed in does not appear in the path.
    // Repeated names get "-2", then "-3", before the extension.
    EXPECT_EQ(*first, dir.File("run album/Photo25122026201500.png"));
    EXPECT_EQ(*second, dir.File("run album/Photo25122026201500-2.png"));
    EXPECT_EQ(*third, dir.File("run album/Photo25122026201500-3.png"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("Pictures")));
}

TEST_F(DesktopPlatformTest, PhotoNamesCannotLeaveTheAlbum) {
    ScopedEnv pictures("XDG_PICTURES_DIR", dir.File("Pictures").c_str());
    DesktopPlatform platform(Settings());
    struct Case {
        std::string file, album;
    };
    // File and album names that climb, are absolute, are empty or hold separators and control
    // characters. All must still be saved, under a changed name where needed, not refused. The
    // explicit length 8 keeps the zero byte and what follows it in the string.
    std::vector<Case> cases = {{"../../escape.png", "Album"},
                               {"/etc/passwd", "Album"},
                               {"..", ".."},
                               {"ok.png", "../../outside"},
                               {"a\\b\n.png", "/abs/album"},
                               {"", ""},
                               {std::string("nul\0.png", 8), "x/../.."},
                               {std::string(400, 'n') + ".png", "Album"}};
    std::set<std::string> paths;
    for (const Case& c : cases) {
        std::optional<std::string> saved = platform.SavePhoto(png, c.file, c.album);
        ASSERT_TRUE(saved) << c.file;
        EXPECT_TRUE(Inside(*saved, dir.File("Pictures"))) << *saved;
        // Exactly <pictures>/<album>/<file>.
        auto rel = std::filesystem::path(*saved).lexically_relative(dir.File("Pictures"));
        // Two components means one album folder and one file. A separator surviving in either name
        // would give more, and an empty album without a substitute folder would give fewer.
        EXPECT_EQ(std::distance(rel.begin(), rel.end()), 2) << *saved;
        EXPECT_EQ(rel.extension(), ".png") << *saved;
        // The longest case goes in with 404 characters, so it has to be shortened while keeping
        // its extension.
        EXPECT_LE(rel.filename().string().size(), 204u);
        paths.insert(*saved);
    }
    // The set drops duplicates, so equal sizes mean no two cases were given the same path.
    EXPECT_EQ(paths.size(), cases.size());
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path)) {
        EXPECT_TRUE(Inside(e.path().string(), dir.path));
    }
}

TEST_F(DesktopPlatformTest, APhotoNeverReplacesAnEarlierOne) {
    ScopedEnv pictures("XDG_PICTURES_DIR", dir.File("Pictures").c_str());
    DesktopPlatform platform(Settings());
    // Differs from png in content and length, so reading both files back shows which photo each
    // holds.
    std::vector<uint8_t> second = {0x89, 'P', 'N', 'G', 9, 9};
    std::optional<std::string> a = platform.SavePhoto(png, "Photo.png", "Album");
    std::optional<std::string> b = platform.SavePhoto(second, "Photo.png", "Album");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(*b, dir.File("Pictures/Album/Photo-2.png"));
    EXPECT_EQ(ReadFile(*a), std::string(png.begin(), png.end()));
    EXPECT_EQ(ReadFile(*b), std::string(second.begin(), second.end()));
}

TEST_F(DesktopPlatformTest, APhotoWithoutBytesOrFolderIsRefused) {
    ScopedEnv pictures("XDG_PICTURES_DIR", nullptr);
    ScopedEnv home("HOME", nullptr);
    DesktopPlatform platform(Settings());
    LogRecorder log;
    // Each of the two calls must log exactly one error. The second has bytes, so it fails only for
    // want of a folder, with both variables unset.
    EXPECT_EQ(platform.SavePhoto({}, "Photo.png", "Album"), std::nullopt);
    EXPECT_EQ(platform.SavePhoto(png, "Photo.png", "Album"), std::nullopt);
    EXPECT_EQ(log.Errors(), 2) << log.All();
}

TEST(PlatformCurrent, TheCurrentPlatformIsClearedWhenItGoes) {
    auto fake = std::make_unique<engine::FakePlatform>();
    // The context holds a plain pointer and fake keeps ownership, so destroying the platform has
    // to clear it or it would dangle.
    engine::RunContext::Current().platform = fake.get();
    engine::RunContext::Current().platform->Vibrate(100);
    engine::RunContext::Current().platform->OpenURL("https://example.com");
    EXPECT_EQ(fake->vibrations, std::vector<int>{100});
    EXPECT_EQ(fake->openedUrls, std::vector<std::string>{"https://example.com"});
    fake.reset();
    EXPECT_EQ(engine::RunContext::Current().platform, nullptr);
}
