// Installs pieces in the run context for one scope (a test fixture, a tool's
// run without an App) and puts back the whole context as it was on leaving it.
#pragma once

#include "engine/core/RunContext.h"

namespace engine {

class ScopedRunContext {
public:
    ScopedRunContext() : _saved(RunContext::Current()) {}
    ~ScopedRunContext() { RunContext::Current() = _saved; }
    ScopedRunContext(const ScopedRunContext&) = delete;
    ScopedRunContext& operator=(const ScopedRunContext&) = delete;

    ScopedRunContext& Use(Resources* resources) {
        RunContext::Current().resources = resources;
        return *this;
    }
    ScopedRunContext& Use(InputSystem* input) {
        RunContext::Current().input = input;
        return *this;
    }
    ScopedRunContext& Use(Prefs* prefs) {
        RunContext::Current().prefs = prefs;
        return *this;
    }
    ScopedRunContext& Use(SaveStore* saves) {
        RunContext::Current().saves = saves;
        return *this;
    }
    ScopedRunContext& Use(Platform* platform) {
        RunContext::Current().platform = platform;
        return *this;
    }

private:
    RunContext _saved;
};

}  // namespace engine
