// The network module and the TLS library it brings are loaded with the first
// request: a game with no service configured (the shipped settings) plays
// without them ever taking resident pages.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/testing/GameDriver.h"
#include "game/Boot.h"
#include "game/shell/GameBoot.h"

namespace {

bool Mapped(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(library) != std::string::npos)
            return true;
    }
    return false;
}

TEST(NetworkOnDemand, AGameWithNoServiceConfiguredNeverLoadsTheTlsLibrary) {
    if (Mapped("libdollatelier_http"))
        GTEST_SKIP() << "an earlier test in this process sent a request";
    RegisterGameTypes();
    GameBoot::ResetForTesting();
    engine::GameDriver::Options options;
    options.scene = GameBoot::MAIN_SCENE;
    {
        engine::GameDriver driver(options);
        ASSERT_TRUE(driver.Boot()) << driver.Error();
        driver.Step(12.0);
        ASSERT_TRUE(driver.Tap("Main/Home/BtnDressUp")) << driver.Error();
        driver.Step(3.0);
        for (const char* library : {"libdollatelier_http", "libcpp-httplib", "libssl.so", "libcrypto.so"})
            EXPECT_FALSE(Mapped(library)) << library;
    }
    GameBoot::ResetForTesting();
}

}  // namespace
