// The stored collections (gallery, cosplay) are one object holding one list of entries:
// {"<key>": [entry, ...]}. Reading one is all or nothing, so a damaged entry sends the
// loader to the previous generation instead of leaving a half-read collection.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// `readEntry(item, index, Entry*, std::string* error)` reads one entry. False with `error` set when
// the object, the list or any entry is not what it should be; `out` is then left empty.
template <typename Entry, typename ReadEntry>
bool ReadEntryList(const nlohmann::json& object, const char* key, ReadEntry readEntry,
                   std::vector<std::unique_ptr<Entry>>* out, std::string* error) {
    std::string ignored;
    std::string& why = error ? *error : ignored;
    out->clear();
    if (!object.is_object()) {
        why = "not an object";
        return false;
    }
    auto list = object.find(key);
    if (list == object.end() || !list->is_array()) {
        why = std::string(key) + " is not a list";
        return false;
    }
    out->reserve(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
        auto entry = std::make_unique<Entry>();
        if (!readEntry((*list)[i], i, entry.get(), &why)) {
            out->clear();
            return false;
        }
        out->push_back(std::move(entry));
    }
    return true;
}
