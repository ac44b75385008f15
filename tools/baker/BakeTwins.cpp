#include <algorithm>
#include <map>
#include <set>

#include "BakeRun.h"
#include "ImageOps.h"
#include "ParallelFor.h"

namespace baker {

bool BakeRun::ShareTwins() {
    struct Candidate {
        std::string group;
        size_t index = 0;
        std::string twinGroup;
        const SpriteOut* twin = nullptr;
        bool same = false;
    };
    std::map<std::string, std::pair<std::string, const SpriteOut*>> byPath;  // doll sprite -> group, sprite
    for (const auto& [group, sprites] : _groups) {
        if (group.rfind("doll_", 0) != 0)
            continue;
        for (const SpriteOut& s : sprites)
            byPath[s.path] = {group, &s};
    }
    // The right-hand side is the copy ("Right" sorts after "Left"), so every pair keeps its left pixels.
    std::vector<Candidate> candidates;
    for (const auto& [path, where] : byPath) {
        const std::string other = SwapSides(path);
        auto twin = byPath.find(other);
        if (other >= path || twin == byPath.end())
            continue;
        const auto& sprites = _groups[where.first];
        candidates.push_back(Candidate{where.first, static_cast<size_t>(where.second - sprites.data()),
                                       twin->second.first, twin->second.second});
    }
    ParallelFor(static_cast<int>(candidates.size()), Threads(), [&](int i) {
        Candidate& c = candidates[i];
        const SpriteOut& s = _groups.at(c.group)[c.index];
        if (s.image.width != c.twin->image.width || s.image.height != c.twin->image.height)
            return;
        std::optional<engine::PixelBuffer> mine = _cache.LoadImage(s.image.file);
        std::optional<engine::PixelBuffer> theirs = _cache.LoadImage(c.twin->image.file);
        c.same = mine && theirs && IsMirrorImage(*mine, *theirs);
    });
    // An item moves whole or not at all: a right hand drawn from the left one's pixels but holding its
    // own thing would otherwise pull in two pages, the left hand's holding the left hand's thing too.
    std::map<std::pair<std::string, int>, bool> wholeItem;  // group, item -> every sprite is a twin
    std::set<std::pair<std::string, size_t>> matched;
    for (const Candidate& c : candidates) {
        if (c.group != c.twinGroup)
            wholeItem.emplace(std::make_pair(c.group, ItemOf(_groups.at(c.group)[c.index].path)), true);
        if (c.same)
            matched.emplace(c.group, c.index);
    }
    for (auto& [item, whole] : wholeItem) {
        const std::vector<SpriteOut>& sprites = _groups.at(item.first);
        for (size_t i = 0; i < sprites.size(); ++i)
            whole = whole && (ItemOf(sprites[i].path) != item.second || matched.count({item.first, i}));
    }
    for (Candidate& c : candidates) {
        if (c.group != c.twinGroup)
            c.same = c.same && wholeItem.at({c.group, ItemOf(_groups.at(c.group)[c.index].path)});
    }
    // Moved after every comparison: the candidates point into the groups.
    std::map<std::string, std::vector<size_t>> leaving;  // group -> indexes of its mirrored sprites
    std::vector<std::pair<std::string, SpriteOut>> arriving;
    for (const Candidate& c : candidates) {
        if (!c.same)
            continue;
        SpriteOut moved = _groups.at(c.group)[c.index];
        moved.mirrorOf = c.twin->path;
        arriving.emplace_back(c.twinGroup, std::move(moved));
        leaving[c.group].push_back(c.index);
    }
    for (auto& [group, indexes] : leaving) {
        std::vector<SpriteOut>& sprites = _groups[group];
        std::vector<SpriteOut> kept;
        size_t next = 0;
        std::sort(indexes.begin(), indexes.end());
        for (size_t i = 0; i < sprites.size(); ++i) {
            if (next < indexes.size() && indexes[next] == i) {
                ++next;
                continue;
            }
            kept.push_back(std::move(sprites[i]));
        }
        if (kept.empty()) {
            _groups.erase(group);
        } else {
            sprites = std::move(kept);
        }
    }
    for (auto& [group, sprite] : arriving)
        _groups[group].push_back(std::move(sprite));
    _summary->twins = static_cast<int>(arriving.size());
    return true;
}

}  // namespace baker
