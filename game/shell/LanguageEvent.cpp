/*
 * Passes named events to listeners, each stored with an owner pointer that serves as its removal
 * key. Starting to listen or triggering without a hub logs an error and does nothing else.
 */
#include "game/shell/LanguageEvent.h"

#include <algorithm>

#include "engine/core/Log.h"

LanguageEvent* LanguageEvent::instance() {
    LanguageEvent* hub = Existing();
    if (!hub)
        LOG_ERROR("Localization",
                  "There needs to be one active EventManger script on a GameObject in your scene.");
    return hub;
}

// Repeats are not filtered: an owner that registers twice is called twice.
void LanguageEvent::StartListening(const std::string& eventName, const void* owner, Listener listener) {
    if (LanguageEvent* hub = instance())
        hub->eventDictionary[eventName].push_back({owner, std::move(listener)});
}

void LanguageEvent::StopListening(const std::string& eventName, const void* owner) {
    // Uses Existing, not instance(), because labels call this from their destructor, when a
    // missing hub is no error.
    LanguageEvent* hub = Existing();
    if (!hub)
        return;
    auto it = hub->eventDictionary.find(eventName);
    if (it == hub->eventDictionary.end())
        return;
    std::erase_if(it->second, [owner](const Entry& e) { return e.owner == owner; });
}

void LanguageEvent::TriggerEvent(const std::string& eventName) {
    LanguageEvent* hub = instance();
    if (!hub)
        return;
    auto it = hub->eventDictionary.find(eventName);
    if (it == hub->eventDictionary.end())
        return;
    // A copy: a listener may add or remove listeners while we walk.
    std::vector<Entry> listeners = it->second;
    // Runs in order of registration; a listener added during the walk first hears the next
    // trigger.
    for (const Entry& e : listeners) {
        if (e.listener)
            e.listener();
    }
}

size_t LanguageEvent::ListenerCount(const std::string& eventName) const {
    // Looks up with find, so asking about an unknown event adds no entry.
    auto it = eventDictionary.find(eventName);
    return it == eventDictionary.end() ? 0 : it->second.size();
}
