// GenLeaderboard: writes the leaderboard data file from the fake-name list.
// Run by hand when the names or the avatar count change; the output is
// committed (content/data/Json/DataLeaderBoard.json).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Leaderboard.h"

int main(int argc, char** argv) {
    std::string namesPath, outPath;
    int avatars = 24;
    uint64_t seed = 20261224;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--names") {
            namesPath = argv[i + 1];
        } else if (a == "--out") {
            outPath = argv[i + 1];
        } else if (a == "--avatars") {
            avatars = std::atoi(argv[i + 1]);
        } else if (a == "--seed") {
            seed = std::strtoull(argv[i + 1], nullptr, 10);
        }
    }
    if (namesPath.empty() || outPath.empty()) {
        std::fprintf(stderr,
                     "usage: GenLeaderboard --names ListName.json --out DataLeaderBoard.json "
                     "[--avatars N] [--seed S]\n");
        return 2;
    }
    try {
        std::ifstream in(namesPath);
        if (!in)
            throw std::runtime_error("cannot read " + namesPath);
        std::stringstream text;
        text << in.rdbuf();
        engine::Random random(seed);
        auto doc =
            leaderboard::Generate(leaderboard::ReadNames(nlohmann::json::parse(text.str())), avatars, random);
        std::ofstream out(outPath);
        out << doc.dump(2) << '\n';
        if (!out)
            throw std::runtime_error("cannot write " + outPath);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "GenLeaderboard: %s\n", e.what());
        return 1;
    }
    return 0;
}
