/*
 * Loads the text table, finds texts by id or key and switches the current language. A lookup loads
 * the table on demand, turns a key into an id through _ids and an id into a position through
 * _positions, then picks the column of CurrentLanguage. The language is not held by the object: a
 * run override shared by the whole process comes first, then the user data. ChangeLanguage has to
 * write the user data before it raises the event, because listeners read the language back.
 */
#include "game/shell/Localization.h"

#include <algorithm>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/RunContext.h"
#include "engine/resources/Resources.h"
#include "game/data/UserData.h"
#include "game/shell/LanguageEvent.h"

namespace {

constexpr const char* kTag = "Localization";

// The run override, with -1 for none. Being a local static, it is initialised on first use,
// whatever the start-up order.
int& RunLanguage() {
    static int id = -1;
    return id;
}

bool InRange(int langId) {
    return langId >= 0 && langId < Localization::LANGUAGE_COUNT;
}

}  // namespace

// Rejects the whole table at the first bad entry, so a caller never receives part of one. A null
// error pointer is allowed.
std::optional<Localization::LanguageList> Localization::Parse(const nlohmann::json& doc, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<LanguageList> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!doc.is_object() || !doc.contains("languageData") || !doc["languageData"].is_array())
        return fail("the table is not an object with a \"languageData\" array");
    LanguageList list;
    std::unordered_set<int> ids;
    const nlohmann::json& entries = doc["languageData"];
    list.languageData.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const nlohmann::json& e = entries[i];
        const std::string where = "languageData[" + std::to_string(i) + "]";
        if (!e.is_object())
            return fail(where + " is not an object");
        MultipleLang entry;
        // The position stands in when "textId" is absent or not an integer. It can collide with a
        // given id: if entry 0 has textId 1 and entry 1 has none, both get 1 and the table is
        // refused.
        entry.textId = static_cast<int>(i);
        if (auto id = e.find("textId"); id != e.end() && id->is_number_integer())
            entry.textId = id->get<int>();
        if (entry.textId < 0 || !ids.insert(entry.textId).second)
            return fail(where + " has text id " + std::to_string(entry.textId) + ", negative or used before");
        if (auto key = e.find("key"); key != e.end() && key->is_string())
            entry.key = key->get<std::string>();
        auto strings = e.find("stringData");
        if (strings == e.end() || !strings->is_array())
            return fail(where + " has no \"stringData\" array");
        // Skipping a bad value here would shift the later languages one column to the left, so it
        // fails the table.
        for (const nlohmann::json& s : *strings) {
            if (!s.is_string())
                return fail(where + ".stringData holds a value that is not a string");
            entry.stringData.push_back(s.get<std::string>());
        }
        // Order carries no meaning for the lookups here, so values that are not strings are just
        // skipped.
        if (auto box = e.find("box"); box != e.end()) {
            for (const nlohmann::json& b : *box) {
                if (b.is_string())
                    entry.box.push_back(b.get<std::string>());
            }
        }
        list.languageData.push_back(std::move(entry));
    }
    return list;
}

void Localization::EnsureLoaded() {
    if (_loaded)
        return;
    // Set before the attempt, so a failed load is reported once and not repeated at each lookup.
    // LoadTable can still supply a table afterwards.
    _loaded = true;
    engine::Resources* resources = engine::RunContext::Current().resources;
    std::optional<nlohmann::json> doc = resources ? resources->LoadJson(TABLE_PATH) : std::nullopt;
    if (!doc) {
        LOG_ERROR(kTag, "no text table at '%s': labels stay empty", TABLE_PATH);
        return;
    }
    std::string error;
    std::optional<LanguageList> table = Parse(*doc, &error);
    if (!table) {
        LOG_ERROR(kTag, "text table '%s' unusable (%s): labels stay empty", TABLE_PATH, error.c_str());
        return;
    }
    LoadTable(std::move(*table));
}

void Localization::LoadTable(LanguageList table) {
    // Keeps a later lookup from replacing this table with the packaged one.
    _loaded = true;
    _langArr = std::move(table);
    _ids.clear();
    _positions.clear();
    for (size_t i = 0; i < _langArr.languageData.size(); ++i) {
        const MultipleLang& entry = _langArr.languageData[i];
        // emplace keeps the first entry it sees. Parse refuses repeated ids but not repeated keys,
        // so for a shared key the earlier entry wins.
        _positions.emplace(entry.textId, i);
        if (!entry.key.empty())
            _ids.emplace(entry.key, entry.textId);
    }
}

const Localization::LanguageList& Localization::langArr() {
    EnsureLoaded();
    return _langArr;
}

void Localization::Start() {
    EnsureLoaded();
    // ChangeLanguage would clear the override, so this branch raises the event itself.
    if (RunLanguage() >= 0) {
        // A run in another language leaves the stored choice alone.
        LanguageEvent::TriggerEvent(CHANGE_LANG);
        return;
    }
    ChangeLanguage(UserData::LanguageId());
}

std::string Localization::GetStr(int labelKind) {
    EnsureLoaded();
    auto at = _positions.find(labelKind);
    if (at == _positions.end())
        return {};
    const std::vector<std::string>& strings = _langArr.languageData[at->second].stringData;
    const size_t column = static_cast<size_t>(CurrentLanguage());
    // An entry with two strings and a current column of 3 falls through to the first string.
    if (column < strings.size())
        return strings[column];
    // An entry short of a language shows its English rather than nothing.
    return strings.empty() ? std::string() : strings.front();
}

int Localization::IdOf(std::string_view key) {
    EnsureLoaded();
    auto it = _ids.find(std::string(key));
    return it == _ids.end() ? -1 : it->second;
}

std::string Localization::GetStr(std::string_view key) {
    int id = IdOf(key);
    if (id < 0) {
        std::string k(key);
        // The linear search is paid only for keys that are missing.
        if (std::find(_missingKeys.begin(), _missingKeys.end(), k) == _missingKeys.end()) {
            _missingKeys.push_back(k);
            LOG_WARN(kTag, "text key '%s' is not in the table", k.c_str());
        }
        return {};
    }
    return GetStr(id);
}

std::string Localization::Format(std::string_view key, const std::string& arg) {
    std::string text = GetStr(key);
    // Only the first "{0}" is replaced, and a text without one comes back unchanged: "{0}% done"
    // with "57" becomes "57% done".
    if (size_t at = text.find("{0}"); at != std::string::npos)
        text.replace(at, 3, arg);
    return text;
}

std::string Localization::Str(int labelKind) {
    Localization* self = Instance();
    return self ? self->GetStr(labelKind) : std::string();
}

std::string Localization::Str(std::string_view key) {
    Localization* self = Instance();
    return self ? self->GetStr(key) : std::string();
}

std::string Localization::StrWith(std::string_view key, const std::string& arg) {
    Localization* self = Instance();
    return self ? self->Format(key, arg) : std::string();
}

void Localization::ChangeLanguage(int langId) {
    if (!InRange(langId)) {
        LOG_WARN(kTag, "language id %d is not one of the %d languages; English is used", langId,
                 LANGUAGE_COUNT);
        langId = static_cast<int>(Configs::LANGUAGE_TYPE::ENGLISH);
    }
    // Without this, CurrentLanguage would go on returning the run override and the listeners would
    // refresh in the old language.
    RunLanguage() = -1;
    UserData::SetLanguageId(langId);
    LanguageEvent::TriggerEvent(CHANGE_LANG);
}

int Localization::CurrentLanguage() {
    if (RunLanguage() >= 0)
        return RunLanguage();
    const int stored = UserData::LanguageId();
    if (InRange(stored))
        return stored;
    // Holds the last bad id, so a repeated query logs again only when the value changes. Zero is
    // in range and never gets this far, so it can mean that nothing was logged yet.
    static int loggedId = 0;
    if (loggedId != stored) {
        loggedId = stored;
        LOG_WARN(kTag, "stored language id %d is not one of the %d languages; English is shown", stored,
                 LANGUAGE_COUNT);
    }
    return static_cast<int>(Configs::LANGUAGE_TYPE::ENGLISH);
}

// An id out of range clears the override. No event is raised, so labels already shown wait for the
// next one.
void Localization::SetRunLanguage(int langId) {
    RunLanguage() = InRange(langId) ? langId : -1;
}
