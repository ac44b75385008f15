// Find-or-create scene singletons. Each concrete type T holds one registered
// instance and a quit flag per Family (the service layer and the game keep
// separate values, see NB_Singleton and Singleton):
//   - an instance registers itself when it is created (unless one is held);
//   - Instance() returns the held one, else finds a T in the running scene,
//     else creates a node named after the type under the scene root;
//   - Existing() is the same lookup without the creating step, for reads
//     that must not build anything;
//   - destroying any T sets the quit flag, after which Instance() returns
//     null, so nothing is re-created while the app shuts down.
// Without a running App the created object is kept by the family itself.
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/app/App.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace detail {

// "NimbrelSDK::FirebaseManager" -> "FirebaseManager".
inline std::string UnqualifiedTypeName(const char* mangled) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace detail

template <typename T, typename Family>
class SceneSingleton : public Node {
public:
    static T* Instance() {
        if (_isQuit)
            return nullptr;
        if (T* existing = Existing())
            return existing;
        auto created = std::make_unique<T>();
        _instance = created.get();
        if (App* app = RunContext::Current().app) {
            app->GetScene().Root()->AddChild(std::move(created));
        } else {
            Detached().push_back(std::move(created));
        }
        return static_cast<T*>(_instance);
    }
    // The held instance, else one found in the running scene; never creates one.
    static T* Existing() {
        if (_isQuit)
            return nullptr;
        if (!_instance) {
            App* app = RunContext::Current().app;
            if (T* found = app ? FindInTree<T>(app->GetScene().Root()) : nullptr)
                _instance = found;
        }
        return static_cast<T*>(_instance);
    }
    static bool Exists() { return _instance != nullptr; }
    // Forgets the held instance; the next Instance() looks in the scene again.
    static void Reset() { _instance = nullptr; }
    static bool IsQuit() { return _isQuit; }
    static std::string SingletonTypeName() { return detail::UnqualifiedTypeName(typeid(T).name()); }

    // Between test cases: drops objects kept without an App and clears the quit flag.
    static void ResetForTesting() {
        Detached().clear();
        _instance = nullptr;
        _isQuit = false;
    }

protected:
    SceneSingleton() : Node(SingletonTypeName()) {
        if (!_instance && !_isQuit)
            _instance = this;
    }
    ~SceneSingleton() override {
        if (_instance == this)
            _instance = nullptr;
        _isQuit = true;
    }

private:
    static std::vector<std::unique_ptr<Node>>& Detached() {
        static std::vector<std::unique_ptr<Node>> owned;
        return owned;
    }

    // Held as the base so no downcast happens while T is still being built.
    static inline SceneSingleton* _instance = nullptr;
    static inline bool _isQuit = false;
};

}  // namespace engine
