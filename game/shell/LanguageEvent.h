// A hub of named events for the interface's language ("change_lang"). One
// lives in the main scene; labels find it on first use. Listeners are kept
// by owner so a label can leave when it is destroyed.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/data/Singleton.h"

class LanguageEvent : public Singleton<LanguageEvent> {
public:
    using Listener = std::function<void()>;

    const char* TypeName() const override { return "LanguageEvent"; }

    // The hub of the scene; nullptr (logged) when the scene has none.
    static LanguageEvent* instance();

    // Adds `owner`'s listener to the event, creating the event on first use.
    static void StartListening(const std::string& eventName, const void* owner, Listener listener);
    // Removes `owner`'s listeners of the event, if the hub and the event exist.
    static void StopListening(const std::string& eventName, const void* owner);
    // Calls every listener of the event in the order they came, if the event is known.
    static void TriggerEvent(const std::string& eventName);

    size_t ListenerCount(const std::string& eventName) const;

private:
    struct Entry {
        const void* owner;
        Listener listener;
    };
    std::map<std::string, std::vector<Entry>> eventDictionary;
};
