// Interface texts in five languages. The packaged text table
// ("Localization/Localization") holds one entry per text id (ids need not be
// consecutive or in order: ranges are kept for texts still to come); an entry
// has the text in every language, indexed by Configs::LANGUAGE_TYPE,
// and a stable key that layouts and code name it by. Labels (`Language`)
// show the entry of the current language and refresh on "change_lang".
//
// The current language is the profile's `UserData::LanguageId`; a stored id
// outside the five columns reads as English. A run may be started in another
// language (`--lang ID`) without changing what the player chose.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/data/Singleton.h"

class Localization : public Singleton<Localization> {
public:
    static constexpr const char* TABLE_PATH = "Localization/Localization";
    static constexpr const char* CHANGE_LANG = "change_lang";
    static constexpr int LANGUAGE_COUNT = 5;

    struct MultipleLang {
        int textId = 0;  // what layouts and code name it by; its position in the table when not given
        std::string key;
        std::vector<std::string> stringData;  // one per language
        // Where code shows this text ("Main/UIManager/Toast/Text"), for texts no layout label carries.
        std::vector<std::string> box;
    };
    struct LanguageList {
        std::vector<MultipleLang> languageData;
    };

    // The table from its JSON form; nullopt (and *error) when it is not one, or when an id is
    // negative or repeated (a repeated id would hide a text).
    static std::optional<LanguageList> Parse(const nlohmann::json& doc, std::string* error);

    const char* TypeName() const override { return "Localization"; }
    // Re-stores the current language and refreshes every label.
    void Start() override;

    // The text of an id in the current language; empty for an id the table lacks.
    std::string GetStr(int labelKind);
    // The same by the entry's key; empty (logged once) for a key the table lacks.
    std::string GetStr(std::string_view key);
    // GetStr(key) with "{0}" replaced by `arg`.
    std::string Format(std::string_view key, const std::string& arg);
    // Text id of a key, -1 when absent.
    int IdOf(std::string_view key);

    // The same through the scene's instance; empty when there is none (the game is closing).
    static std::string Str(int labelKind);
    static std::string Str(std::string_view key);
    static std::string StrWith(std::string_view key, const std::string& arg);

    // Stores the language and refreshes every label, also when it is the stored one.
    void ChangeLanguage(int langId);

    // The language texts are shown in: the run's language when one was given,
    // else the stored one, English when that is outside the five.
    static int CurrentLanguage();
    // The language of this run (-1: the stored one). Cleared by a choice of the player's.
    static void SetRunLanguage(int langId);

    // The parsed table (loaded on first use).
    const LanguageList& langArr();
    // Replaces the table (tests, tools).
    void LoadTable(LanguageList table);

private:
    void EnsureLoaded();

    bool _loaded = false;
    LanguageList _langArr;
    std::unordered_map<std::string, int> _ids;   // key -> text id
    std::unordered_map<int, size_t> _positions;  // text id -> position in the table
    std::vector<std::string> _missingKeys;       // logged once each
};
