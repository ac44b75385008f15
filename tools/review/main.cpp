// doll_review --art DIR --assets DIR --out DIR
#include <iostream>
#include <string>

#include "ReviewSheets.h"

// Turns flag and value pairs into ReviewOptions and hands them to WriteReviewSheets; exits 0 on
// success, 1 when the sheets fail, 2 on bad arguments.
int main(int argc, char** argv) {
    review::ReviewOptions options;
    // Steps by pairs, so with argc 4 only i = 1 runs; a repeated flag overwrites its earlier
    // value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--art") {
            options.artDir = argv[i + 1];
        } else if (arg == "--assets") {
            options.assetDir = argv[i + 1];
        } else if (arg == "--out") {
            options.outDir = argv[i + 1];
        } else {
            std::cerr << "doll_review: unknown argument '" << arg << "'\n";
            return 2;
        }
    }
    // Also catches directories passed as empty strings.
    if (options.artDir.empty() || options.assetDir.empty() || options.outDir.empty()) {
        std::cerr << "usage: doll_review --art DIR --assets DIR --out DIR\n";
        return 2;
    }
    return review::WriteReviewSheets(options, std::cout, std::cerr) ? 0 : 1;
}
