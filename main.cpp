// Doll Atelier: parses the command line and hands over to the game's Boot.
#include <cstdio>
#include <string>
#include <vector>

#include "game/Boot.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto config = engine::AppConfig::FromArgs(args, &error);
    if (!config) {
        if (!error.empty())
            std::fprintf(stderr, "dollatelier: %s\n", error.c_str());
        std::fputs(engine::AppConfig::Usage(), error.empty() ? stdout : stderr);
        return error.empty() ? 0 : 2;
    }
    if (config->assetDir.empty())
        config->assetDir = DOLL_ASSET_DIR;
    return Boot(*config);
}
