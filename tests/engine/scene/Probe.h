// Test-only nodes: a Probe records its lifecycle calls into a shared journal
// and runs optional actions from its hooks; a Target answers hit tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Node.h"

namespace probe {

using Journal = std::vector<std::string>;

class Probe : public engine::Node {
public:
    Probe(std::string name, Journal* journal) : Node(std::move(name)), _journal(journal) {}

    std::function<void(Probe&)> onEnable, onDisable, onStart, onUpdate, onDestroy;
    int updates = 0;

    void OnEnable() override { Hook("enable", onEnable); }
    void OnDisable() override { Hook("disable", onDisable); }
    void Start() override { Hook("start", onStart); }
    void Update(float) override {
        ++updates;
        Hook("update", onUpdate);
    }
    void OnDestroy() override { Hook("destroy", onDestroy); }

private:
    void Hook(const char* what, const std::function<void(Probe&)>& action) {
        if (_journal)
            _journal->push_back(Name() + "." + what);
        if (action)
            action(*this);
    }
    Journal* _journal;
};

// Adds a Probe child with a rect of the given size.
inline Probe* AddProbe(engine::Node* parent, const std::string& name, Journal* journal) {
    return parent->Add<Probe>(name, journal);
}

class Target : public engine::Node {
public:
    explicit Target(std::string name, bool raycast = true, bool clips = false)
        : Node(std::move(name)), raycast(raycast), clips(clips) {}
    bool raycast;
    bool clips;
    bool IsRaycastTarget() const override { return raycast; }
    bool ClipsChildren() const override { return clips; }
};

}  // namespace probe
