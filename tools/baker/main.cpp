// doll_baker --art DIR --out DIR --cache DIR [--jobs N] [--quiet]
// Bakes the SVG art of DIR into the asset folder; exits 1 naming the file
// when a source is bad or missing, so the build stops.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "Baker.h"

int main(int argc, char** argv) {
    baker::BakeOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--quiet") {
            options.quiet = true;
        } else if (value && arg == "--art") {
            options.artDir = argv[++i];
        } else if (value && arg == "--out") {
            options.outDir = argv[++i];
        } else if (value && arg == "--cache") {
            options.cacheDir = argv[++i];
        } else if (value && arg == "--jobs") {
            options.threads = std::atoi(argv[++i]);
        } else {
            std::cerr << "doll_baker: unknown or incomplete argument '" << arg << "'\n";
            return 2;
        }
    }
    if (options.artDir.empty() || options.outDir.empty() || options.cacheDir.empty()) {
        std::cerr << "usage: doll_baker --art DIR --out DIR --cache DIR [--jobs N] [--quiet]\n";
        return 2;
    }
    baker::BakeSummary summary;
    return baker::Bake(options, &summary, std::cout, std::cerr) ? 0 : 1;
}
