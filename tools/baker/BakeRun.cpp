/*
 * Drives a bake from start to finish and holds the steps its other stages share. Run loads the
 * configuration, plans the jobs, then runs the stages in a fixed order, stopping at the first that
 * returns false. RenderAll fills _unique, _jobOf and _results, linking each planned job to its
 * rendered result. AddSprite and AddLoose collect pictures in _groups and _loose and refuse a path
 * that already has an owner.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "BakeRun.h"
#include "ImageOps.h"
#include "ParallelFor.h"

namespace baker {

namespace fs = std::filesystem;

bool BakeRun::Run() {
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    const fs::path art = _o.artDir;
    // The order matters: the rig is read against the catalogue, and the plan needs both. These
    // loaders only fill in error, so it is printed here.
    if (!LoadCatalogue((art / "catalogue.json").string(), &_catalogue, &error) ||
        !LoadRig((art / "doll" / "rig.json").string(), _catalogue, &_rig, &error) ||
        !LoadSkinTones((art / "doll" / "skin_tones.json").string(), &_tones, &error) ||
        !PlanBake(_o.artDir, _catalogue, _rig, &_plan, &error)) {
        return Fail(error);
    }
    // CheckTones comes first so that a short tone list stops the bake before any rendering.
    // ShareTwins moves sprites between groups, so it has to follow the stages that add them and
    // precede writing.
    if (!CheckTones() || !RenderAll() || !Assemble() || !AssembleEmblems() || !BakeAvatars() ||
        !ShareTwins() || !WriteOutputs()) {
        return false;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!_o.quiet) {
        char line[256];
        std::snprintf(
            line, sizeof line,
            "bake: %d sources (%d rendered), %d atlas pages (%d written), %d mirrored twins, %d backdrops, "
            "%d skeletons in %.1f s\n",
            _summary->sources, _summary->rendered, _summary->pages, _summary->pagesWritten, _summary->twins,
            _summary->backdrops, _summary->skeletons, seconds);
        _out << line << std::flush;
    }
    return true;
}

// Returns false so that callers can report and leave in one statement.
bool BakeRun::Fail(const std::string& message) {
    _err << "doll_baker: error: " << message << "\n" << std::flush;
    return false;
}

int BakeRun::Threads() const {
    if (_o.threads > 0)
        return _o.threads;
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

std::string BakeRun::Shown(const std::string& path) const {
    std::error_code ec;
    fs::path rel = fs::relative(path, _o.artDir, ec);
    // Falls back to the path as given when no relative form can be made.
    return ec || rel.empty() ? path : rel.generic_string();
}

// Identical jobs (the shared "none" preview) run once.
bool BakeRun::RenderAll() {
    std::map<std::string, int> byIdentity;
    for (const PlannedJob& pj : _plan.jobs) {
        const Job& j = pj.job;
        std::string id = std::to_string(static_cast<int>(j.kind)) + "|" + j.source + "|" +
                         std::to_string(j.mirror) + "|" + j.defaultSlot + "|" + std::to_string(j.withPreview);
        // The size before the push is the new job's index; a repeat gets the earlier one. Jobs A,
        // B, A give _jobOf 0, 1, 0 and two entries in _unique.
        auto [it, added] = byIdentity.emplace(id, static_cast<int>(_unique.size()));
        if (added)
            _unique.push_back(&j);
        _jobOf.push_back(it->second);
    }
    const int count = static_cast<int>(_unique.size());
    _results.resize(count);
    std::vector<std::string> errors(count);
    std::atomic<int> rendered{0};
    std::mutex printLock;
    ParallelFor(count, Threads(), [&](int i) {
        // Each worker writes only its own slot of _results and errors, so these need no lock; the
        // shared output stream does.
        _results[i] = RunJob(*_unique[i], _cache, &errors[i]);
        if (_results[i] && !_results[i]->fromCache) {
            int n = ++rendered;
            if (!_o.quiet) {
                std::lock_guard lock(printLock);
                _out << "bake: rendered " << Shown(_unique[i]->label) << " (" << n << ")\n" << std::flush;
            }
        }
    });
    _summary->sources = count;
    _summary->rendered = rendered;
    bool ok = true;
    // Reports every failed job, in plan order, instead of stopping at the first.
    for (int i = 0; i < count; ++i) {
        if (!_results[i])
            ok = Fail(_unique[i]->label + ": " + errors[i]);
    }
    return ok;
}

// Every tone index a skin code can ask for (code - 1, at least 1) must exist.
bool BakeRun::CheckTones() {
    const ItemType* skin = _catalogue.Find("Skin");
    // With a last code of 5 the highest index is 4, so 5 tones are needed; the minimum is 2.
    const size_t needed = skin ? static_cast<size_t>(std::max(skin->last - 1, 1)) + 1 : 2;
    if (_tones.targets.size() < needed) {
        return Fail(_o.artDir + "/doll/skin_tones.json: " + std::to_string(_tones.targets.size()) +
                    " tones, but skin codes up to " + std::to_string(skin ? skin->last : 1) + " need " +
                    std::to_string(needed));
    }
    return true;
}

// The tint that turns the body art's base colour into tone `index`'s colour.
void BakeRun::ToneTint(size_t index, int tint[4]) const {
    int base[4], target[4];
    ParseHexColour(_tones.base, base);
    // Clamping the index needs a non-empty list, which CheckTones has ensured.
    ParseHexColour(_tones.targets[std::min(index, _tones.targets.size() - 1)], target);
    for (int c = 0; c < 3; ++c) {
        // Base 200 and target 150 give 191. A tint cannot brighten, so larger results stop at 255,
        // and a zero base avoids the division.
        tint[c] =
            base[c] == 0 ? 255 : std::min(255, static_cast<int>(std::lround(target[c] * 255.0 / base[c])));
    }
    tint[3] = 255;
}

bool BakeRun::AddSprite(const std::string& group, const std::string& path, const ImageRef& image,
                        const char* label, const JobResult* ui) {
    // Ownership is keyed by path alone, so the same path in two groups also clashes.
    auto [it, added] = _spriteOwner.emplace(path, label);
    if (!added)
        return Fail(std::string(label) + ": sprite " + path + " is also made by " + it->second);
    _spriteImages[path] = image;
    SpriteOut s;
    s.path = path;
    s.image = image;
    // Without ui the sprite keeps its centred pivot and zero border.
    if (ui) {
        s.pivot[0] = ui->pivotX;
        s.pivot[1] = ui->pivotY;
        std::copy(ui->border, ui->border + 4, s.border);
    }
    _groups[group].push_back(s);
    return true;
}

bool BakeRun::AddLoose(const std::string& rel, const ImageRef& image, const char* label) {
    auto [it, added] = _looseOwner.emplace(rel, label);
    if (!added)
        return Fail(std::string(label) + ": picture " + rel + " is also made by " + it->second);
    _loose[rel] = image;
    return true;
}

}  // namespace baker
