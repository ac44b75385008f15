// doll_audio: synthesises every recipe under --recipes into <name>.ogg under
// --out. A recipe whose text and the tool are unchanged since the last run is
// skipped; a bad recipe stops the run with a message naming its file.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "OggWriter.h"
#include "Synth.h"

namespace fs = std::filesystem;

namespace {

// Bump when the synthesiser changes what it writes, so caches are redone.
constexpr const char* kToolVersion = "doll_audio 1";

// A file that cannot be opened reads as empty text: a recipe then fails to parse, and a stamp
// matches no fingerprint.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Hashes the tool version together with the recipe, byte by byte, so a change to either gives a
// new stamp. The result is 16 hex digits, hence the 17-byte buffer with its terminator.
std::string Fingerprint(const std::string& text) {
    uint64_t h = 1469598103934665603ull;
    for (char c : std::string(kToolVersion) + '\n' + text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

int Usage() {
    std::fprintf(stderr, "usage: doll_audio --recipes DIR --out DIR [--cache DIR] [--jobs N]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path recipes, out, cache;
    unsigned jobs = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Every option takes a value, so a last argument standing alone is an error whatever it
        // is.
        if (i + 1 >= argc)
            return Usage();
        if (a == "--recipes") {
            recipes = argv[++i];
        } else if (a == "--out") {
            out = argv[++i];
        } else if (a == "--cache") {
            cache = argv[++i];
        } else if (a == "--jobs") {
            jobs = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        } else {
            return Usage();
        }
    }
    if (recipes.empty() || out.empty())
        return Usage();
    if (!fs::is_directory(recipes)) {
        std::fprintf(stderr, "doll_audio: %s: no such folder\n", recipes.c_str());
        return 1;
    }
    if (cache.empty())
        cache = out / ".cache";
    fs::create_directories(out);
    fs::create_directories(cache);

    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(recipes)) {
        if (e.is_regular_file() && e.path().extension() == ".json")
            files.push_back(e.path());
    }
    // Directory order is unspecified; sorting fixes the order in which the recipes are handed out.
    std::sort(files.begin(), files.end());

    // Zero, the default, means one thread per core; hardware_concurrency may itself return 0 when
    // it cannot tell.
    if (jobs == 0)
        jobs = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<size_t> next{0};
    std::atomic<int> made{0};
    std::mutex errorsLock;
    std::vector<std::string> errors;
    auto work = [&] {
        // Each worker claims the next index atomically, so no recipe is done twice. Stems are
        // unique within one folder, so workers do not share output files either.
        for (size_t i; (i = next++) < files.size();) {
            const fs::path& file = files[i];
            std::string text = ReadFile(file);
            std::string stem = file.stem().string();
            fs::path target = out / (stem + ".ogg");
            fs::path stamp = cache / (stem + ".fingerprint");
            std::string print = Fingerprint(text);
            // The target is checked as well as the stamp, so deleting an .ogg is enough to have it
            // made again.
            if (fs::exists(target) && fs::exists(stamp) && ReadFile(stamp) == print)
                continue;
            std::string error;
            try {
                audio::Clip clip = audio::Synthesize(nlohmann::json::parse(text));
                // Outputs are named after the file, so jump.json has to carry the name "jump".
                if (clip.name != stem)
                    throw std::runtime_error("name '" + clip.name + "' differs from the file name");
                fs::path temp = target;
                temp += ".tmp";
                // Loops are encoded at a lower quality than effects. These numbers are not part of
                // the fingerprint, so changing them calls for a new kToolVersion.
                error = audio::WriteOgg(temp.string(), clip.samples, clip.sampleRate, clip.loop ? 0.3f : 0.5f,
                                        clip.loop);
                if (error.empty()) {
                    // The finished file replaces the old one by rename, and the stamp comes last.
                    // A run cut short in between leaves no matching stamp, so the recipe is
                    // redone.
                    fs::rename(temp, target);
                    std::ofstream(stamp, std::ios::binary) << print;
                    ++made;
                }
            } catch (const std::exception& e) {
                // JSON library errors derive from std::exception too, so malformed text and
                // missing keys also end up here. The worker records the message and goes on to the
                // next recipe.
                error = e.what();
            }
            if (!error.empty()) {
                std::lock_guard<std::mutex> lock(errorsLock);
                errors.push_back(file.string() + ": " + error);
            }
        }
    };
    std::vector<std::thread> threads;
    // No more threads than recipes; an empty folder starts none and still reports success.
    for (unsigned t = 0; t < std::min<size_t>(jobs, files.size()); ++t)
        threads.emplace_back(work);
    for (auto& t : threads)
        t.join();

    // All workers have been joined, so the list is read without the lock.
    for (const std::string& e : errors)
        std::fprintf(stderr, "doll_audio: %s\n", e.c_str());
    if (!errors.empty())
        return 1;
    std::printf("doll_audio: %d of %zu sounds synthesised, the rest unchanged\n", made.load(), files.size());
    return 0;
}
