/*
 * Keeps bake results as files in one folder, a JSON file and numbered PNG images per key. A caller
 * looks its key up, and on a miss stores the images first and the metadata after them. Lookup
 * treats absent, malformed or incomplete entries alike as a miss, so the caller simply renders
 * again. Both stores go through WriteFileIfChanged, which renames a finished temp file into place.
 */
#include "BakeCache.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/render/Png.h"

namespace baker {

namespace fs = std::filesystem;

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    // An empty file is not an error: copying no characters sets a fail flag on the string stream
    // only, and the result is an empty string.
    if (in.bad())
        return std::nullopt;
    return text.str();
}

bool WriteFileIfChanged(const std::string& path, const std::string& bytes) {
    // An unchanged file is not touched, so its modification time stays as it was.
    if (std::optional<std::string> old = ReadFile(path); old && *old == bytes)
        return true;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    // Unique per writer: two jobs may store the same bytes at once.
    static std::atomic<unsigned> counter{0};
    // The temp file sits beside its target because a rename cannot cross file systems. The process
    // id separates processes and the counter separates threads.
    const std::string temp = path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    {
        // The inner scope closes the stream before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            return false;
    }
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

BakeCache::BakeCache(std::string folder) : _folder(std::move(folder)) {
    std::error_code ec;
    fs::create_directories(_folder, ec);
}

std::optional<nlohmann::json> BakeCache::Lookup(const std::string& key) const {
    std::optional<std::string> text = ReadFile(PathOf(key + ".json"));
    if (!text)
        return std::nullopt;
    nlohmann::json meta = nlohmann::json::parse(*text, nullptr, false);
    if (!meta.is_object())
        return std::nullopt;
    // Metadata without a "files" list passes with nothing to check; an entry that is not a string
    // makes the lookup a miss.
    for (const auto& file : meta.value("files", nlohmann::json::array())) {
        std::error_code ec;
        if (!file.is_string() || !fs::is_regular_file(PathOf(file.get<std::string>()), ec))
            return std::nullopt;
    }
    return meta;
}

std::string BakeCache::StoreImage(const std::string& key, int index, const engine::PixelBuffer& image) const {
    std::string file = key + "-" + std::to_string(index) + ".png";
    std::vector<uint8_t> png = engine::EncodePng(image);
    if (png.empty())
        return {};
    if (!WriteFileIfChanged(PathOf(file), std::string(png.begin(), png.end())))
        return {};
    return file;
}

bool BakeCache::StoreMeta(const std::string& key, const nlohmann::json& meta) const {
    return WriteFileIfChanged(PathOf(key + ".json"), meta.dump());
}

std::optional<engine::PixelBuffer> BakeCache::LoadImage(const std::string& file) const {
    std::optional<std::string> bytes = ReadFile(PathOf(file));
    if (!bytes)
        return std::nullopt;
    return engine::DecodePng(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), PathOf(file));
}

void BakeCache::Prune(const std::set<std::string>& keep) const {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(_folder, ec)) {
        const std::string name = entry.path().filename().string();
        // Entries are "<16 hex digits>.json" and "<16 hex digits>-<n>.png".
        if (name.size() < 17 || (name[16] != '.' && name[16] != '-'))
            continue;
        // Temp files left by an interrupted write also start with the key and a dot, so they go or
        // stay with it.
        if (!keep.count(name.substr(0, 16)))
            fs::remove(entry.path(), ec);
    }
}

}  // namespace baker
