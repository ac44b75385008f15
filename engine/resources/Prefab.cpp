#include "engine/resources/Prefab.h"

#include <map>

#include "engine/app/Log.h"
#include "engine/resources/PrefabJson.h"
#include "engine/resources/Resources.h"

namespace engine {
namespace {

constexpr const char* kTag = "Prefab";
constexpr int kMaxNesting = 16;  // nested prefab references deeper than this are a cycle

std::map<std::string, Prefab::Factory>& Registry() {
    static std::map<std::string, Prefab::Factory> registry;
    return registry;
}

struct Builder {
    PrefabContext& context;
    std::shared_ptr<const nlohmann::json> document;  // keeps every node's source alive
    int nesting = 0;

    std::unique_ptr<Node> Build(const nlohmann::json& j, const std::string& path) {
        context.nodePath = path;
        if (!j.is_object()) {
            context.Error("node is not an object");
            return nullptr;
        }
        std::unique_ptr<Node> node;
        if (j.contains("prefab")) {
            if (!j["prefab"].is_string()) {
                context.Error("'prefab' must be a path");
                return nullptr;
            }
            if (nesting >= kMaxNesting) {
                context.Error("prefab references nest too deep (a cycle?)");
                return nullptr;
            }
            std::string error;
            node = InstantiateNested(j["prefab"].get<std::string>(), &error);
            if (!node) {
                context.Error(error);
                return nullptr;
            }
        } else {
            std::string type = j.value("type", std::string("Node"));
            auto it = Registry().find(type);
            if (it == Registry().end()) {
                context.Error("unknown type '" + type + "'");
                return nullptr;
            }
            node = it->second();
        }
        if (j.contains("name") && j["name"].is_string()) node->SetName(j["name"].get<std::string>());
        std::string nodePath = path.empty() ? node->Name() : path;
        context.nodePath = nodePath;
        ReadNodeFields(j, *node, context);
        if (j.contains("props")) {
            if (!j["props"].is_object()) {
                context.Error("'props' must be an object");
            } else {
                node->ApplyProps(j["props"], context);
            }
        }
        node->SetPrefabSource(std::shared_ptr<const nlohmann::json>(document, &j), context.PrefabName());
        if (j.contains("children")) {
            const auto& children = j["children"];
            if (!children.is_array()) {
                context.Error("'children' must be an array");
            } else {
                for (const auto& c : children) {
                    std::string childName = c.is_object() ? c.value("name", std::string("?")) : "?";
                    std::unique_ptr<Node> child = Build(c, nodePath + "/" + childName);
                    if (child) node->AddChild(std::move(child));
                }
            }
        }
        return node;
    }

    std::unique_ptr<Node> InstantiateNested(const std::string& prefabPath, std::string* error) {
        Resources* res = Resources::Current();
        std::optional<nlohmann::json> parsed = res ? res->LoadJson(prefabPath) : std::nullopt;
        if (!parsed) {
            *error = "prefab '" + prefabPath + "' cannot be loaded";
            return nullptr;
        }
        auto doc = std::make_shared<const nlohmann::json>(std::move(*parsed));
        PrefabContext nested(res, Resources::NormalizePath(prefabPath));
        Builder b{nested, doc, nesting + 1};
        std::unique_ptr<Node> node = b.Build(*doc, "");
        for (const auto& e : nested.Errors()) context.Error(e);
        return node;
    }
};

void BindTree(Node* node, PrefabBinder& binder) {
    node->Bind(binder);
    for (size_t i = 0; i < node->ChildCount(); ++i) BindTree(node->Child(i), binder);
}

std::string JoinErrors(const std::vector<std::string>& errors) {
    std::string out;
    for (const auto& e : errors) {
        if (!out.empty()) out += "; ";
        out += e;
    }
    return out;
}

}  // namespace

void Prefab::RegisterType(const std::string& typeName, Factory factory) { Registry()[typeName] = std::move(factory); }

bool Prefab::IsTypeRegistered(const std::string& typeName) { return Registry().count(typeName) > 0; }

std::unique_ptr<Node> Prefab::Instantiate(std::string_view path, std::string* error) {
    std::string name = Resources::NormalizePath(path);
    Resources* res = Resources::Current();
    std::optional<nlohmann::json> parsed = res ? res->LoadJson(name) : std::nullopt;
    if (!parsed) {
        std::string message = "prefab '" + name + "' cannot be loaded";
        LOG_ERROR(kTag, "%s", message.c_str());
        if (error) *error = message;
        return nullptr;
    }
    return InstantiateJson(std::make_shared<const nlohmann::json>(std::move(*parsed)), name, error);
}

std::unique_ptr<Node> Prefab::InstantiateJson(std::shared_ptr<const nlohmann::json> node,
                                              const std::string& prefabName, std::string* error) {
    PrefabContext context(Resources::Current(), prefabName);
    Builder builder{context, node, 0};
    std::unique_ptr<Node> root = builder.Build(*node, "");
    std::vector<std::string> errors = context.Errors();
    if (root && errors.empty()) {
        PrefabBinder binder(prefabName);
        BindTree(root.get(), binder);
        errors = binder.Errors();
    }
    if (!root || !errors.empty()) {
        std::string message = errors.empty() ? prefabName + ": load failed" : JoinErrors(errors);
        LOG_ERROR(kTag, "%s", message.c_str());
        if (error) *error = message;
        return nullptr;
    }
    return root;
}

}  // namespace engine
