// One bake from plan to files, split by what it bakes: the shared steps and
// the render pass (BakeRun.cpp), the doll parts and their layer skins
// (BakeDollParts.cpp), emblem skeletons (BakeEmblems.cpp), avatar portraits
// (BakeAvatars.cpp) and the files it writes (BakeOutputs.cpp).
#pragma once

#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "BakeCache.h"
#include "BakePlan.h"
#include "Baker.h"
#include "Config.h"
#include "DollComposer.h"
#include "RenderJob.h"
#include "SkeletonWriter.h"

namespace baker {

struct SpriteOut {
    std::string path;  // resource path
    ImageRef image;
    double pivot[2] = {0.5, 0.5};
    float border[4] = {0, 0, 0, 0};
    // Set for a part drawn from its twin's pixels, mirrored: the twin's sprite path. Such a sprite has
    // no pixels of its own on a page; it sits in its twin's group and names the twin's rectangle.
    std::string mirrorOf;
};

// Where one piece of a sprite stored in pieces lies: its texels in the sprite and its place on the page.
struct PiecePlace {
    engine::RectI part;
    int x = 0, y = 0;
};

struct PageTask {
    std::string group;
    int index = 0;
    int width = 0, height = 0;
    std::vector<const SpriteOut*> sprites;
    std::vector<int> x, y;
    std::vector<std::vector<PiecePlace>> pieces;  // per sprite: none when it is stored whole
};

inline double Round4(double v) {
    return std::round(v * 10000.0) / 10000.0;
}

// The item a doll sprite belongs to: its number ("Doll/LeftHandAcc/LeftHandAcc03" and
// "Doll/LeftHand/LeftHand03_Cuff" are item 3); the bare doll's parts are item -1. (BakeOutputs.cpp)
int ItemOf(const std::string& path);

inline std::string PageName(const std::string& group, int index) {
    return group + "_" + std::to_string(index);
}

class BakeRun {
public:
    BakeRun(const BakeOptions& options, BakeSummary* summary, std::ostream& out, std::ostream& err)
        : _o(options), _summary(summary), _out(out), _err(err), _cache(options.cacheDir) {}

    bool Run();

private:
    // Shared by every part of the bake. (BakeRun.cpp)
    bool Fail(const std::string& message);
    int Threads() const;
    std::string Shown(const std::string& path) const;
    // Identical jobs (the shared "none" preview) run once.
    bool RenderAll();
    // Every tone index a skin code can ask for (code - 1, at least 1) must exist.
    bool CheckTones();
    // The tint that turns the body art's base colour into tone `index`'s colour.
    void ToneTint(size_t index, int tint[4]) const;
    bool AddSprite(const std::string& group, const std::string& path, const ImageRef& image,
                   const char* label, const JobResult* ui = nullptr);
    bool AddLoose(const std::string& rel, const ImageRef& image, const char* label);

    // The doll parts and their layer skins. (BakeDollParts.cpp)
    bool AddAttachment(int layer, const std::string& skin, const SlotPart& part, const std::string& path,
                       const std::string& label);
    const SlotInfo* CheckSlot(const SlotPart& part, const std::string& label);
    bool AddItemParts(const ItemType& type, int number, const JobResult& r, const std::string& label);
    bool AddCompanionParts(const PlannedJob& pj, const JobResult& r);
    bool AddBaseParts(const PlannedJob& pj, const JobResult& r);
    bool Assemble();
    // The layers as the composer sees them: every skin with its attachments in doll space.
    std::vector<ComposeLayer> ComposeLayers() const;

    // Emblem skeletons. (BakeEmblems.cpp)
    // An emblem's skeleton: its parts as the default skin, bones and animations from its rig.
    bool AssembleEmblems();

    // Avatar portraits. (BakeAvatars.cpp)
    // avatars.json: portraits of the doll in listed outfits, composed from the
    // baked parts, so they follow the item art as it changes.
    bool BakeAvatars();
    // Backdrop disc, the doll clipped to the frame's opening, then the frame.
    static engine::PixelBuffer FramePortrait(const engine::PixelBuffer& doll, const engine::PixelBuffer& ring,
                                             const int backdrop[2][4]);

    // Doll parts that are pixel-exact mirrors of their other-side twin move onto the twin's pages as
    // mirrored regions. (BakeTwins.cpp)
    bool ShareTwins();

    // Atlas pages, backdrops, skeleton files, the index and the manifest. (BakeOutputs.cpp)
    std::string GroupDigest(const std::string& group, const std::vector<SpriteOut>& sprites) const;
    bool Exists(const std::string& rel) const;
    bool WritePage(const PageTask& task, std::string* error) const;
    bool WriteOutputs();

    const BakeOptions& _o;
    BakeSummary* _summary;
    std::ostream& _out;
    std::ostream& _err;
    BakeCache _cache;
    Catalogue _catalogue;
    Rig _rig;
    BakePlan _plan;
    std::vector<const Job*> _unique;
    std::vector<int> _jobOf;  // per planned job: index into _unique
    std::vector<std::optional<JobResult>> _results;
    std::map<std::string, std::string> _spriteOwner;  // sprite path -> source that made it
    std::map<std::string, std::vector<SpriteOut>> _groups;
    std::map<std::string, ImageRef> _loose;          // asset-relative file -> cached picture
    std::map<std::string, std::string> _looseOwner;  // asset-relative file -> source that made it
    std::vector<LayerSkins> _skins;
    std::mutex _printLock;
    SkinTones _tones;
    std::map<std::string, ImageRef> _spriteImages;    // sprite path -> cached picture
    std::map<std::string, std::string> _textOutputs;  // asset-relative file -> contents
    std::set<std::string> _extraKeys;                 // cache entries kept besides the jobs' (avatars)
};

}  // namespace baker
