// The gallery of saved avatars: an ordered list (oldest first) whose position
// is the gallery index the gallery screens use. Every change writes the whole
// collection to the save store at once.
//
// File form (compact JSON, enumeration values by name):
//   {"_listDollGalleryData":[{"DollData":"0101...","DollName":"Player",
//                             "DollFilterColor":"Green","DollFilterAlpha":0.5}, ...]}
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/data/FilterColor.h"

struct DollGalleryData {
    std::string DollData;  // the outfit as a doll data string
    std::string DollName;
    FilterColor DollFilterColor = FilterColor::None;
    float DollFilterAlpha = 0.0f;  // 0..1
};

class GalleryData {
public:
    GalleryData() = default;
    GalleryData(GalleryData&&) noexcept = default;
    GalleryData& operator=(GalleryData&&) noexcept = default;

    void AddDoll(const std::string& dollData, const std::string& dollName, FilterColor dollFilterColor,
                 float dollFilterAlpha);
    // New outfit and filter for entry indexDoll; the name stays. An index outside the list changes nothing.
    void EditDoll(int indexDoll, const std::string& dollData, FilterColor dollFilterColor,
                  float dollFilterAlpha);
    // Later entries move up by one. An index outside the list changes nothing.
    void RemoveDoll(int index);
    // The entry, or null outside the list. Entries keep their address until removed.
    DollGalleryData* GetDollByIndex(int index) const;
    int GetDataCount() const { return static_cast<int>(_listDollGalleryData.size()); }

    // Writes the whole collection under SaveName::GALLERY_DATA_SAVE_NAME.
    void Save() const;

    // Members in the order of the record's fields.
    nlohmann::ordered_json ToJson() const;
    // The collection of a stored object; nullopt (with the reason) when the object is not one.
    static std::optional<GalleryData> FromJson(const nlohmann::json& object, std::string* error);

    static std::string_view FilterColorName(FilterColor color);
    static std::optional<FilterColor> FilterColorFromName(std::string_view name);

private:
    bool InRange(int index, const char* action) const;

    std::vector<std::unique_ptr<DollGalleryData>> _listDollGalleryData;
};
