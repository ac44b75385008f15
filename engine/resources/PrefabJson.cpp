#include "engine/resources/PrefabJson.h"

#include <cctype>
#include <cstdlib>

namespace engine {

bool ReadVec2(const nlohmann::json& j, Vec2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = {j[0].get<float>(), j[1].get<float>()};
    return true;
}

bool ReadColor(const nlohmann::json& j, Color& out) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s.size() != 7 && s.size() != 9) return false;
        if (s[0] != '#') return false;
        for (size_t i = 1; i < s.size(); ++i) {
            if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
        }
        uint32_t v = static_cast<uint32_t>(std::strtoul(s.c_str() + 1, nullptr, 16));
        if (s.size() == 7) v = (v << 8) | 0xFF;
        out = Color::FromRgba(v);
        return true;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        for (const auto& c : j) {
            if (!c.is_number()) return false;
        }
        out = Color{j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
        return true;
    }
    return false;
}

void ReadNodeFields(const nlohmann::json& j, Node& node, PrefabContext& context) {
    RectTransform& rt = node.Rect();
    if (j.contains("rect")) {
        const auto& r = j["rect"];
        if (!r.is_object()) {
            context.Error("'rect' must be an object");
        } else {
            struct Field {
                const char* key;
                Vec2* target;
            } fields[] = {{"anchorMin", &rt.anchorMin}, {"anchorMax", &rt.anchorMax}, {"pivot", &rt.pivot},
                          {"pos", &rt.anchoredPosition}, {"size", &rt.sizeDelta},   {"scale", &rt.localScale}};
            for (const Field& f : fields) {
                if (r.contains(f.key) && !ReadVec2(r[f.key], *f.target)) {
                    context.Error(std::string("rect.") + f.key + " must be [x, y]");
                }
            }
            if (r.contains("anchor")) {
                Vec2 a;
                if (ReadVec2(r["anchor"], a)) {
                    rt.anchorMin = rt.anchorMax = a;
                } else {
                    context.Error("rect.anchor must be [x, y]");
                }
            }
            if (r.contains("rotation")) {
                if (r["rotation"].is_number()) {
                    rt.localRotation = r["rotation"].get<float>();
                } else {
                    context.Error("rect.rotation must be a number");
                }
            }
        }
    }
    if (j.contains("stretch")) {
        const auto& s = j["stretch"];
        if (s.is_array() && s.size() == 4 && s[0].is_number() && s[1].is_number() && s[2].is_number() &&
            s[3].is_number()) {
            rt.SetStretch(s[0].get<float>(), s[1].get<float>(), s[2].get<float>(), s[3].get<float>());
        } else if (s.is_boolean() && s.get<bool>()) {
            rt.SetStretch();
        } else {
            context.Error("'stretch' must be true or [left, bottom, right, top]");
        }
    }
    if (j.contains("active")) {
        if (j["active"].is_boolean()) {
            node.SetActive(j["active"].get<bool>());
        } else {
            context.Error("'active' must be true or false");
        }
    }
    if (j.contains("color") && !ReadColor(j["color"], node.color)) {
        context.Error("'color' must be \"#RRGGBB[AA]\" or [r, g, b, a]");
    }
    if (j.contains("alpha")) {
        if (j["alpha"].is_number()) {
            node.alpha = j["alpha"].get<float>();
        } else {
            context.Error("'alpha' must be a number");
        }
    }
}

namespace {
template <typename T, typename Check>
T PropValue(const nlohmann::json& props, const char* key, T fallback, PrefabContext& context, Check check,
            const char* what) {
    auto it = props.find(key);
    if (it == props.end()) return fallback;
    if (!check(*it)) {
        context.Error(std::string("props.") + key + " must be " + what);
        return fallback;
    }
    return it->template get<T>();
}
}  // namespace

float PropFloat(const nlohmann::json& props, const char* key, float fallback, PrefabContext& context) {
    return PropValue<float>(props, key, fallback, context, [](const auto& v) { return v.is_number(); }, "a number");
}

int PropInt(const nlohmann::json& props, const char* key, int fallback, PrefabContext& context) {
    return PropValue<int>(props, key, fallback, context, [](const auto& v) { return v.is_number_integer(); },
                          "an integer");
}

bool PropBool(const nlohmann::json& props, const char* key, bool fallback, PrefabContext& context) {
    return PropValue<bool>(props, key, fallback, context, [](const auto& v) { return v.is_boolean(); },
                           "true or false");
}

std::string PropString(const nlohmann::json& props, const char* key, const std::string& fallback,
                       PrefabContext& context) {
    return PropValue<std::string>(props, key, fallback, context, [](const auto& v) { return v.is_string(); },
                                  "a string");
}

Color PropColor(const nlohmann::json& props, const char* key, Color fallback, PrefabContext& context) {
    auto it = props.find(key);
    if (it == props.end()) return fallback;
    Color c = fallback;
    if (!ReadColor(*it, c)) {
        context.Error(std::string("props.") + key + " must be a colour");
        return fallback;
    }
    return c;
}

Vec2 PropVec2(const nlohmann::json& props, const char* key, Vec2 fallback, PrefabContext& context) {
    auto it = props.find(key);
    if (it == props.end()) return fallback;
    Vec2 v = fallback;
    if (!ReadVec2(*it, v)) {
        context.Error(std::string("props.") + key + " must be [x, y]");
        return fallback;
    }
    return v;
}

}  // namespace engine
