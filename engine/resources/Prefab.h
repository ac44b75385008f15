// Prefabs: JSON node trees (see docs/CONTENT.md) turned into Nodes through
// a registry of type names. After the tree is built every node's Bind runs,
// so behaviours can look up their children by path; a missing child or an
// unknown type fails the whole load with a message naming prefab and path.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/scene/Node.h"

namespace engine {

class Resources;

// Handed to Node::ApplyProps while a node is built.
class PrefabContext {
public:
    PrefabContext(Resources* resources, std::string prefabName)
        : _resources(resources), _prefabName(std::move(prefabName)) {}
    Resources* GetResources() const { return _resources; }
    const std::string& PrefabName() const { return _prefabName; }
    // Path of the node being built, from the prefab root.
    std::string nodePath;
    // Records a load error; the load fails once the tree is built.
    void Error(const std::string& message) {
        _errors.push_back(_prefabName + ": " + nodePath + ": " + message);
    }
    const std::vector<std::string>& Errors() const { return _errors; }

private:
    Resources* _resources;
    std::string _prefabName;
    std::vector<std::string> _errors;
};

// Handed to Node::Bind once the tree exists.
class PrefabBinder {
public:
    explicit PrefabBinder(std::string prefabName) : _prefabName(std::move(prefabName)) {}

    // Looks up `path` below `from` and checks its type. On failure records an
    // error naming the prefab and the path and leaves `out` null.
    template <typename T>
    bool Bind(Node* from, std::string_view path, T*& out) {
        Node* found = from->Find(path);
        out = dynamic_cast<T*>(found);
        if (!out) {
            _errors.push_back(_prefabName + ": " + from->Path() + "/" + std::string(path) +
                              (found ? ": child has the wrong type" : ": missing child"));
            return false;
        }
        return true;
    }
    // Like Bind, but a missing child is allowed (out stays null).
    template <typename T>
    void BindOptional(Node* from, std::string_view path, T*& out) {
        out = dynamic_cast<T*>(from->Find(path));
    }
    void Error(const std::string& message) { _errors.push_back(_prefabName + ": " + message); }
    const std::vector<std::string>& Errors() const { return _errors; }

private:
    std::string _prefabName;
    std::vector<std::string> _errors;
};

class Prefab {
public:
    using Factory = std::function<std::unique_ptr<Node>()>;

    // Registers a node type by name; later registrations replace earlier ones.
    static void RegisterType(const std::string& typeName, Factory factory);
    template <typename T>
    static void RegisterType(const std::string& typeName) {
        RegisterType(typeName, [] { return std::make_unique<T>(); });
    }
    static bool IsTypeRegistered(const std::string& typeName);

    // Loads "<path>.json" from the asset folder and builds it. nullptr on any
    // error; the message goes to the log and to *error when given.
    static std::unique_ptr<Node> Instantiate(std::string_view path, std::string* error = nullptr);
    // Builds from an already parsed node object (used by Clone and nested prefabs).
    static std::unique_ptr<Node> InstantiateJson(std::shared_ptr<const nlohmann::json> node,
                                                 const std::string& prefabName, std::string* error = nullptr);
};

}  // namespace engine
