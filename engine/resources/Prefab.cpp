/*
 * Builds node trees from parsed prefab JSON, binds them, and hands a tree out only when no error
 * was recorded. Building runs depth first: each object gets its node from a registered factory or
 * from another prefab, then takes its fields, props and children. Errors collect in a context
 * instead of stopping the build, so one load can report several mistakes. Binding is a second pass
 * over the finished tree, since a node's Bind may look up children by path. A type must be
 * registered before a prefab naming it is built.
 */
#include "engine/resources/Prefab.h"

#include <algorithm>
#include <map>

#include "engine/core/Log.h"
#include "engine/resources/PrefabJson.h"
#include "engine/resources/Resources.h"

namespace engine {
namespace {

constexpr const char* kTag = "Prefab";
constexpr int kMaxNesting = 16;  // prefabs inside prefabs, at most this deep

// Constructed on first use, so a registration that runs during static initialisation still finds a
// working map.
std::map<std::string, Prefab::Factory>& Registry() {
    static std::map<std::string, Prefab::Factory> registry;
    return registry;
}

// The name a child will get, for error paths before it is built.
std::string ChildName(const nlohmann::json& c) {
    if (c.is_object()) {
        auto it = c.find("name");
        if (it != c.end() && it->is_string())
            return it->get<std::string>();
    }
    // Shows up in error paths only: an unnamed child of Root is reported as Root/?, and the paths
    // of its own children start with that too.
    return "?";
}

// Builds one document. A nested prefab gets its own Builder with its own context and a copy of the
// chain, so two siblings may use the same prefab without it looking like a cycle.
struct Builder {
    PrefabContext& context;
    std::shared_ptr<const nlohmann::json> document;  // keeps every node's source alive
    // Prefabs being built, outermost first: a reference back into this chain is a cycle.
    std::vector<std::string> chain;

    // Null means the node could not be made, and the reason is already recorded. A wrong field or
    // a failed child only records an error and the build goes on, so a non-null result is no proof
    // of success: the context's errors must be checked as well.
    std::unique_ptr<Node> Build(const nlohmann::json& j, const std::string& path) {
        // The root has no path yet; its own name is the best one an early error can give.
        context.nodePath = path.empty() ? ChildName(j) : path;
        if (!j.is_object()) {
            context.Error("node is not an object");
            return nullptr;
        }
        std::unique_ptr<Node> node;
        // A prefab reference wins: 'type' is not looked at when both are given.
        if (j.contains("prefab")) {
            if (!j["prefab"].is_string()) {
                context.Error("'prefab' must be a path");
                return nullptr;
            }
            node = InstantiateNested(Resources::NormalizePath(j["prefab"].get<std::string>()));
            if (!node)
                return nullptr;
        } else {
            std::string type = "Node";
            if (j.contains("type")) {
                if (!j["type"].is_string()) {
                    context.Error("'type' must be a type name");
                    return nullptr;
                }
                type = j["type"].get<std::string>();
            }
            auto it = Registry().find(type);
            if (it == Registry().end()) {
                context.Error("unknown type '" + type + "'");
                return nullptr;
            }
            node = it->second();
        }
        if (j.contains("name")) {
            if (j["name"].is_string()) {
                node->SetName(j["name"].get<std::string>());
            } else {
                context.Error("'name' must be a string");
            }
        }
        std::string nodePath = path.empty() ? node->Name() : path;
        context.nodePath = nodePath;
        // With a prefab reference, this runs on the root that prefab has already built, so fields
        // given here override its own and the children below join those it brought.
        ReadNodeFields(j, *node, context);
        if (j.contains("props")) {
            if (!j["props"].is_object()) {
                context.Error("'props' must be an object");
            } else {
                node->ApplyProps(j["props"], context);
            }
        }
        // The pointer aims at this object but shares ownership of the whole document, so j must be
        // part of that document and stays valid while the pointer is held.
        node->SetPrefabSource(std::shared_ptr<const nlohmann::json>(document, &j), context.PrefabName());
        if (j.contains("children")) {
            const auto& children = j["children"];
            if (!children.is_array()) {
                context.Error("'children' must be an array");
            } else {
                for (const auto& c : children) {
                    std::unique_ptr<Node> child = Build(c, nodePath + "/" + ChildName(c));
                    if (child)
                        node->AddChild(std::move(child));
                }
                context.nodePath = nodePath;
            }
        }
        return node;
    }

    // Does not bind what it builds. The nested nodes become part of the outer tree, and BindTree
    // reaches them there once everything is in place.
    std::unique_ptr<Node> InstantiateNested(const std::string& prefabPath) {
        // If a uses b and b uses a, the chain at the second reference is a, b and the message ends
        // in "a -> b -> a".
        if (std::find(chain.begin(), chain.end(), prefabPath) != chain.end()) {
            std::string cycle;
            for (const auto& name : chain)
                cycle += name + " -> ";
            context.Error("prefab cycle: " + cycle + prefabPath);
            return nullptr;
        }
        // The chain counts the outermost prefab too: with 16 names in it, that one and 15 nested,
        // the next reference is refused.
        if (chain.size() >= static_cast<size_t>(kMaxNesting)) {
            context.Error("prefab references nest deeper than " + std::to_string(kMaxNesting));
            return nullptr;
        }
        Resources* res = RunContext::Current().resources;
        std::optional<nlohmann::json> parsed = res ? res->LoadJson(prefabPath) : std::nullopt;
        if (!parsed) {
            context.Error("prefab '" + prefabPath + "' cannot be loaded");
            return nullptr;
        }
        auto doc = std::make_shared<const nlohmann::json>(std::move(*parsed));
        PrefabContext nested(res, prefabPath);
        Builder b{nested, doc, chain};
        b.chain.push_back(prefabPath);
        std::unique_ptr<Node> node = b.Build(*doc, "");
        // Each message already names the nested prefab and path, and Error puts the outer ones in
        // front: "outer: Root/Slot: inner: Panel: ...".
        for (const auto& e : nested.Errors())
            context.Error(e);
        if (!node && nested.Errors().empty())
            context.Error("prefab '" + prefabPath + "' failed to build");
        return node;
    }
};

// Parents bind before their children, so a Bind can find its children but must not expect them to
// be bound.
void BindTree(Node* node, PrefabBinder& binder) {
    node->Bind(binder);
    for (size_t i = 0; i < node->ChildCount(); ++i)
        BindTree(node->Child(i), binder);
}

std::string JoinErrors(const std::vector<std::string>& errors) {
    std::string out;
    for (const auto& e : errors) {
        if (!out.empty())
            out += "; ";
        out += e;
    }
    return out;
}

}  // namespace

void Prefab::RegisterType(const std::string& typeName, Factory factory) {
    Registry()[typeName] = std::move(factory);
}

bool Prefab::IsTypeRegistered(const std::string& typeName) {
    return Registry().count(typeName) > 0;
}

std::unique_ptr<Node> Prefab::Instantiate(std::string_view path, std::string* error) {
    std::string name = Resources::NormalizePath(path);
    Resources* res = RunContext::Current().resources;
    std::optional<nlohmann::json> parsed = res ? res->LoadJson(name) : std::nullopt;
    if (!parsed) {
        std::string message = "prefab '" + name + "' cannot be loaded";
        LOG_ERROR(kTag, "%s", message.c_str());
        if (error)
            *error = message;
        return nullptr;
    }
    return InstantiateJson(std::make_shared<const nlohmann::json>(std::move(*parsed)), name, error);
}

std::unique_ptr<Node> Prefab::InstantiateJson(std::shared_ptr<const nlohmann::json> node,
                                              const std::string& prefabName, std::string* error) {
    if (!node) {
        std::string message = prefabName + ": no node to build";
        LOG_ERROR(kTag, "%s", message.c_str());
        if (error)
            *error = message;
        return nullptr;
    }
    PrefabContext context(RunContext::Current().resources, prefabName);
    // The chain compares names as text, so prefabName should be in the normalised form, as
    // Instantiate passes it, for a reference back to it to match.
    Builder builder{context, node, {prefabName}};
    std::unique_ptr<Node> root = builder.Build(*node, "");
    std::vector<std::string> errors = context.Errors();
    // Binding is skipped after a build error: a child dropped for its own mistake would otherwise
    // be reported again as missing.
    if (root && errors.empty()) {
        PrefabBinder binder(prefabName);
        BindTree(root.get(), binder);
        errors = binder.Errors();
    }
    // All or nothing: one error, even in a deep child, discards the whole tree on return.
    if (!root || !errors.empty()) {
        std::string message = errors.empty() ? prefabName + ": load failed" : JoinErrors(errors);
        LOG_ERROR(kTag, "%s", message.c_str());
        if (error)
            *error = message;
        return nullptr;
    }
    return root;
}

}  // namespace engine
