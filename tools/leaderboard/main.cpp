// GenLeaderboard: writes the leaderboard data file from the fake-name list.
// Run by hand when the names or the avatar count change; the output is
// committed (content/data/Json/DataLeaderBoard.json).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "Leaderboard.h"

namespace {

// The avatar portraits the bake makes (content/art/avatars.json).
constexpr int kDefaultAvatars = 26;
// The default is fixed so that runs without --seed repeat the same board from the same names and
// avatar count.
constexpr uint64_t kDefaultSeed = 20261224;

// Returns 2 for a bad command line, which main passes on; a run that fails later exits with 1.
int Usage() {
    std::fprintf(stderr,
                 "usage: GenLeaderboard --names ListName.json --out DataLeaderBoard.json "
                 "[--avatars N] [--seed S]\n");
    return 2;
}

// A whole decimal number and nothing else; a mistyped value must not pass as 0.
std::optional<uint64_t> ParseNumber(const std::string& text) {
    // Nineteen digits fit in 64 unsigned bits, so the conversion below cannot overflow. Signs,
    // spaces and the empty string are refused too, as strtoull alone would accept "-5" or " 5".
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::strtoull(text.c_str(), nullptr, 10);
}

}  // namespace

int main(int argc, char** argv) {
    std::string namesPath, outPath;
    int avatars = kDefaultAvatars;
    uint64_t seed = kDefaultSeed;
    // Arguments are taken in pairs of option and value. A repeated option overrides the earlier
    // one.
    for (int i = 1; i < argc; i += 2) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "GenLeaderboard: %s needs a value\n", option.c_str());
            return Usage();
        }
        const std::string value = argv[i + 1];
        if (option == "--names") {
            namesPath = value;
        } else if (option == "--out") {
            outPath = value;
        } else if (option == "--avatars" || option == "--seed") {
            std::optional<uint64_t> number = ParseNumber(value);
            // The avatar limit of 1 to 10000 is checked before the value is narrowed to int. A
            // seed may be 0.
            if (!number || (option == "--avatars" && (*number == 0 || *number > 10000))) {
                std::fprintf(stderr, "GenLeaderboard: bad %s value '%s'\n", option.c_str(), value.c_str());
                return Usage();
            }
            if (option == "--avatars")
                avatars = static_cast<int>(*number);
            else
                seed = *number;
        } else {
            std::fprintf(stderr, "GenLeaderboard: unknown option %s\n", option.c_str());
            return Usage();
        }
    }
    if (namesPath.empty() || outPath.empty())
        return Usage();
    // Errors from reading, parsing, absent JSON keys and too short a name list arrive here as
    // exceptions and end in one message.
    try {
        std::ifstream in(namesPath);
        if (!in)
            throw std::runtime_error("cannot read " + namesPath);
        std::stringstream text;
        text << in.rdbuf();
        engine::Random random(seed);
        auto doc =
            leaderboard::Generate(leaderboard::ReadNames(nlohmann::json::parse(text.str())), avatars, random);
        // The output is opened only after the board is complete, so bad input leaves an existing
        // file as it was.
        std::ofstream out(outPath);
        out << doc.dump(2) << '\n';
        // A failed open leaves the stream in a failed state as well, so this one test also covers
        // a path that cannot be opened.
        if (!out)
            throw std::runtime_error("cannot write " + outPath);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "GenLeaderboard: %s\n", e.what());
        return 1;
    }
    return 0;
}
