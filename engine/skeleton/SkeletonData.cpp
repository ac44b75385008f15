/*
 * Loads skeleton data through a shared cache and answers name lookups on it. A load looks in the
 * cache first and turns to the JSON only on a miss; when reading or parsing fails nothing is
 * stored, so the next call tries again. Skin and animation lookups share one error report for
 * absent names, while bone and slot lookups just give -1.
 */
#include "engine/skeleton/SkeletonData.h"

#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace engine {
namespace {

constexpr const char* kTag = "Skeleton";

// Function-local, so the map is built on first use and does not depend on the order of static
// initialisation.
std::unordered_map<std::string, SkeletonDataPtr>& Cache() {
    static std::unordered_map<std::string, SkeletonDataPtr> cache;
    return cache;
}

template <typename Map>
int IndexOf(const Map& map, std::string_view name) {
    auto it = map.find(name);
    return it == map.end() ? -1 : it->second;
}

}  // namespace

SkeletonDataPtr SkeletonData::Load(std::string_view path) {
    Resources* resources = RunContext::Current().resources;
    std::string rel = Resources::NormalizePath(path);
    if (!resources) {
        LOG_ERROR(kTag, "skeleton '%s' cannot load: no resources", rel.c_str());
        return nullptr;
    }
    // Keyed by the asset folder too, so a test's fresh folder never sees another's data.
    std::string key = resources->AssetRoot() + '\n' + rel;
    auto& cache = Cache();
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    std::optional<nlohmann::json> document = resources->LoadJson(rel);
    if (!document) {
        LOG_ERROR(kTag, "skeleton '%s' cannot be loaded", rel.c_str());
        return nullptr;
    }
    std::string error;
    SkeletonDataPtr data = Parse(*document, rel, &error);
    if (!data) {
        LOG_ERROR(kTag, "%s", error.c_str());
        return nullptr;
    }
    cache.emplace(std::move(key), data);
    return data;
}

// Drops only the cache's own references: the next Load of a path builds a separate instance beside
// any still in use.
void SkeletonData::ClearCache() {
    Cache().clear();
}

int SkeletonData::FindBoneIndex(std::string_view name) const {
    return IndexOf(_boneIndex, name);
}

int SkeletonData::FindSlotIndex(std::string_view name) const {
    return IndexOf(_slotIndex, name);
}

const Skin* SkeletonData::FindSkin(std::string_view name) const {
    auto it = _skins.find(name);
    if (it != _skins.end())
        return it->second.get();
    ReportMissing("skin", name);
    return nullptr;
}

const Animation* SkeletonData::FindAnimation(std::string_view name) const {
    int index = IndexOf(_animationIndex, name);
    if (index >= 0)
        return &_animations[index];
    ReportMissing("animation", name);
    return nullptr;
}

// The key joins kind and name, so "skin:hat" and "animation:hat" are each logged once. The set
// belongs to the instance, so freshly loaded data reports again.
void SkeletonData::ReportMissing(const char* what, std::string_view name) const {
    std::string key = std::string(what) + ':' + std::string(name);
    if (!_reportedMissing.insert(key).second)
        return;
    // A string_view need not end in a zero byte, hence the explicit length.
    LOG_ERROR(kTag, "skeleton '%s' has no %s '%.*s'", _name.c_str(), what, static_cast<int>(name.size()),
              name.data());
}

}  // namespace engine
