// The bake cache in the build tree: rendered, trimmed images and their
// metadata keyed by a hash of everything that decides them (source bytes,
// settings, baker version), so an unchanged source is never rendered twice.
#pragma once

#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/render/RenderDevice.h"

namespace baker {

class BakeCache {
public:
    explicit BakeCache(std::string folder);

    const std::string& Folder() const { return _folder; }

    // Metadata stored for `key`, when it and every image it lists are present.
    std::optional<nlohmann::json> Lookup(const std::string& key) const;
    // Writes an image as "<key>-<index>.png"; returns the file name (no folder), empty on failure.
    std::string StoreImage(const std::string& key, int index, const engine::PixelBuffer& image) const;
    // Written last, so an interrupted job leaves no metadata pointing at missing images.
    bool StoreMeta(const std::string& key, const nlohmann::json& meta) const;
    std::optional<engine::PixelBuffer> LoadImage(const std::string& file) const;
    std::string PathOf(const std::string& file) const { return _folder + "/" + file; }

    // Deletes entries whose key is not in `keep` (sources removed or changed).
    void Prune(const std::set<std::string>& keep) const;

private:
    std::string _folder;
};

// Whole-file helpers shared by the baker.
std::optional<std::string> ReadFile(const std::string& path);
// Atomic write (temp file + rename); skips the write when the bytes are already there.
bool WriteFileIfChanged(const std::string& path, const std::string& bytes);

}  // namespace baker
