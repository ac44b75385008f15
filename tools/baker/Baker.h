// The whole bake: plan the jobs from the art folder, render what the cache
// lacks on a thread pool, pack every atlas group whose inputs changed, write
// backdrops, the seven layer skeletons and atlases/index.json, and remove
// outputs of sources that are gone. Any error names its file and fails the bake.
#pragma once

#include <iosfwd>
#include <string>

namespace baker {

struct BakeOptions {
    std::string artDir;    // content/art
    std::string outDir;    // the asset folder
    std::string cacheDir;  // in the build tree
    int threads = 0;       // 0: one per hardware thread
    bool quiet = false;    // no progress lines
};

struct BakeSummary {
    int sources = 0;       // distinct render jobs
    int rendered = 0;      // of those, rendered this run
    int pages = 0;         // atlas pages in the index
    int pagesWritten = 0;  // of those, packed and written this run
    int skeletons = 0;     // layer skeleton files
    int backdrops = 0;     // loose backdrop pictures
    int twins = 0;         // doll parts drawn from their mirror twin's pixels, not stored again
};

// true on success; progress goes to `out`, errors to `err`.
bool Bake(const BakeOptions& options, BakeSummary* summary, std::ostream& out, std::ostream& err);

}  // namespace baker
