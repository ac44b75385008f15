/*
 * Keeps an ordered in-memory list of avatars in step with one JSON record in the save store.
 * AddDoll, EditDoll and RemoveDoll change the list and then call Save, which turns the whole of it
 * into JSON through ToJson. FromJson goes the other way: it hands ReadEntry to ReadEntryList and
 * returns a new collection without saving it. Filter strength is forced into 0..1 on both ways in,
 * from callers and from stored records.
 */
#include "game/data/GalleryData.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/storage/SaveStore.h"
#include "game/data/Configs.h"
#include "game/data/EntryList.h"

namespace {

constexpr const char* kTag = "GalleryData";
constexpr const char* kList = "_listDollGalleryData";
// Indexed by the numeric values of FilterColor, so the order must match the enumeration. These
// names are also the stored form: after a rename, ReadEntry refuses records that hold the old
// name.
constexpr std::array<std::string_view, 5> kColorNames = {"None", "Green", "Yellow", "Purple", "Red"};

float ClampAlpha(float alpha) {
    // std::clamp returns NaN unchanged, because comparisons with it are false, so the finite test
    // has to come first. Infinity also becomes 0 here, not 1.
    return std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 0.0f;
}

// The float as its shortest decimal, so 0.35f is stored as 0.35 and not 0.3499999940395355.
double ShortestDecimal(float value) {
    char text[32];
    // to_chars writes no terminator, so one byte is held back for the one strtod needs.
    auto [end, ec] = std::to_chars(text, text + sizeof(text) - 1, value);
    if (ec != std::errc())
        return value;
    *end = '\0';
    return std::strtod(text, nullptr);
}

// Writes *out only after all four fields have passed, so a refused entry leaves it untouched. On
// refusal the reason goes to *error, which must not be null.
bool ReadEntry(const nlohmann::json& item, size_t index, DollGalleryData* out, std::string* error) {
    auto fail = [&](const std::string& what) {
        *error = "entry " + std::to_string(index) + ": " + what;
        return false;
    };
    if (!item.is_object())
        return fail("not an object");
    auto dollData = item.find("DollData");
    if (dollData == item.end() || !dollData->is_string())
        return fail("DollData is not text");
    auto name = item.find("DollName");
    if (name == item.end() || !name->is_string())
        return fail("DollName is not text");
    auto color = item.find("DollFilterColor");
    if (color == item.end())
        return fail("DollFilterColor is missing");
    // Stays empty for an unknown name, a number outside the table or any other JSON type; the
    // single check further down turns all three into a refusal.
    std::optional<FilterColor> filter;
    if (color->is_string()) {
        filter = GalleryData::FilterColorFromName(color->get_ref<const std::string&>());
    } else if (color->is_number_integer()) {
        // The value form, as an older writer may have stored it.
        const auto value = color->get<long long>();
        // The range is tested before the cast: 3 becomes Purple, while 5 or -1 leaves the filter
        // empty.
        if (value >= 0 && value < static_cast<long long>(kColorNames.size()))
            filter = static_cast<FilterColor>(value);
    }
    if (!filter)
        return fail("DollFilterColor " + color->dump() + " is not a filter");
    auto alpha = item.find("DollFilterAlpha");
    if (alpha == item.end() || !alpha->is_number())
        return fail("DollFilterAlpha is not a number");
    out->DollData = dollData->get<std::string>();
    out->DollName = name->get<std::string>();
    out->DollFilterColor = *filter;
    // Clamped as a double: a huge stored number must not overflow the float.
    const double strength = alpha->get<double>();
    out->DollFilterAlpha =
        std::isfinite(strength) ? static_cast<float>(std::clamp(strength, 0.0, 1.0)) : 0.0f;
    return true;
}

}  // namespace

std::string_view GalleryData::FilterColorName(FilterColor color) {
    const auto i = static_cast<size_t>(color);
    // A negative value turns into a huge index in the cast, so this one comparison catches both
    // ends and writes "None".
    return i < kColorNames.size() ? kColorNames[i] : kColorNames[0];
}

std::optional<FilterColor> GalleryData::FilterColorFromName(std::string_view name) {
    for (size_t i = 0; i < kColorNames.size(); ++i) {
        // The match is exact and case-sensitive: "Green" gives a filter, "green" gives nullopt.
        if (kColorNames[i] == name)
            return static_cast<FilterColor>(i);
    }
    return std::nullopt;
}

bool GalleryData::InRange(int index, const char* action) const {
    if (index >= 0 && index < GetDataCount())
        return true;
    LOG_ERROR(kTag, "cannot %s avatar %d: the gallery holds %d", action, index, GetDataCount());
    return false;
}

void GalleryData::AddDoll(const std::string& dollData, const std::string& dollName,
                          FilterColor dollFilterColor, float dollFilterAlpha) {
    // Each entry has its own allocation, so growing the vector or closing a gap moves only the
    // owning pointers and not the entry itself.
    auto entry = std::make_unique<DollGalleryData>();
    entry->DollData = dollData;
    entry->DollName = dollName;
    entry->DollFilterColor = dollFilterColor;
    entry->DollFilterAlpha = ClampAlpha(dollFilterAlpha);
    _listDollGalleryData.push_back(std::move(entry));
    Save();
}

void GalleryData::EditDoll(int indexDoll, const std::string& dollData, FilterColor dollFilterColor,
                           float dollFilterAlpha) {
    if (!InRange(indexDoll, "edit"))
        return;
    DollGalleryData& entry = *_listDollGalleryData[static_cast<size_t>(indexDoll)];
    entry.DollData = dollData;
    entry.DollFilterColor = dollFilterColor;
    entry.DollFilterAlpha = ClampAlpha(dollFilterAlpha);
    Save();
}

void GalleryData::RemoveDoll(int index) {
    if (!InRange(index, "remove"))
        return;
    _listDollGalleryData.erase(_listDollGalleryData.begin() + index);
    Save();
}

// Hands out the live entry even from a const gallery. A change made through the pointer skips
// ClampAlpha and reaches the store only with the next Save.
DollGalleryData* GalleryData::GetDollByIndex(int index) const {
    if (index < 0 || index >= GetDataCount())
        return nullptr;
    return _listDollGalleryData[static_cast<size_t>(index)].get();
}

void GalleryData::Save() const {
    engine::SaveStore* store = engine::RunContext::Current().saves;
    if (!store) {
        LOG_WARN(kTag, "no save store open; the gallery lives in memory for this run");
        return;
    }
    store->SaveOrdered(SaveName::GALLERY_DATA_SAVE_NAME, ToJson());
}

nlohmann::ordered_json GalleryData::ToJson() const {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& entry : _listDollGalleryData) {
        nlohmann::ordered_json item;
        item["DollData"] = entry->DollData;
        item["DollName"] = entry->DollName;
        item["DollFilterColor"] = FilterColorName(entry->DollFilterColor);
        item["DollFilterAlpha"] = ShortestDecimal(entry->DollFilterAlpha);
        list.push_back(std::move(item));
    }
    nlohmann::ordered_json object;
    object[kList] = std::move(list);
    return object;
}

std::optional<GalleryData> GalleryData::FromJson(const nlohmann::json& object, std::string* error) {
    GalleryData gallery;
    if (!ReadEntryList(object, kList, ReadEntry, &gallery._listDollGalleryData, error))
        return std::nullopt;
    return gallery;
}
