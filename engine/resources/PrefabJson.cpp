/*
 * Reads checked values out of prefab JSON: plain numbers, pairs and colours, the fields any node
 * may have, and typed props. The basic readers return false on bad input and leave their output as
 * it was. The functions above them turn that into an error in the context and keep the node's
 * present value or the caller's fallback, so a build goes on and can report more than one mistake.
 * An absent key is not an error.
 */
#include "engine/resources/PrefabJson.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

bool ReadNumber(const nlohmann::json& j, float& out) {
    if (!j.is_number())
        return false;
    const double v = j.get<double>();
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused along with infinity and values past the bound. It is tested as a double, before the
    // narrowing to float.
    if (!(std::fabs(v) <= kMaxPrefabNumber))
        return false;
    out = static_cast<float>(v);
    return true;
}

bool ReadVec2(const nlohmann::json& j, Vec2& out) {
    Vec2 v;
    // The size is checked before indexing, because reading past the end of a const JSON array is
    // undefined. Both numbers go to a local first, so a bad second one does not leave out half
    // changed.
    if (!j.is_array() || j.size() != 2 || !ReadNumber(j[0], v.x) || !ReadNumber(j[1], v.y))
        return false;
    out = v;
    return true;
}

bool ReadColor(const nlohmann::json& j, Color& out) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (s.size() != 7 && s.size() != 9)
            return false;
        if (s[0] != '#')
            return false;
        // strtoul stops quietly at the first character it cannot use, so "#12G456" would pass as
        // 0x12 without this check. The cast to unsigned char is needed because isxdigit is
        // undefined for negative values.
        for (size_t i = 1; i < s.size(); ++i) {
            if (!std::isxdigit(static_cast<unsigned char>(s[i])))
                return false;
        }
        uint32_t v = static_cast<uint32_t>(std::strtoul(s.c_str() + 1, nullptr, 16));
        // Six digits carry no alpha, so full alpha is appended: "#FF8000" reads as 0xFF8000 and
        // becomes 0xFF8000FF.
        if (s.size() == 7)
            v = (v << 8) | 0xFF;
        out = Color::FromRgba(v);
        return true;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        // Three components leave alpha at 1. Components are not clamped to 0..1; they only have to
        // pass ReadNumber.
        float c[4] = {0, 0, 0, 1};
        for (size_t i = 0; i < j.size(); ++i) {
            if (!ReadNumber(j[i], c[i]))
                return false;
        }
        out = Color{c[0], c[1], c[2], c[3]};
        return true;
    }
    return false;
}

// Changes the node in place and touches only what the JSON names. Build relies on this when it
// applies a referring object to a nested prefab's root: fields left out keep the prefab's values.
void ReadNodeFields(const nlohmann::json& j, Node& node, PrefabContext& context) {
    RectTransform& rt = node.Rect();
    if (j.contains("rect")) {
        const auto& r = j["rect"];
        if (!r.is_object()) {
            context.Error("'rect' must be an object");
        } else {
            // Maps each pair-valued key to the member it fills, so a new one needs just a row
            // here. "anchor" and "rotation" are handled apart, as one sets two members and the
            // other is a single number.
            struct Field {
                const char* key;
                Vec2* target;
            } fields[] = {{"anchorMin", &rt.anchorMin}, {"anchorMax", &rt.anchorMax},
                          {"pivot", &rt.pivot},         {"pos", &rt.anchoredPosition},
                          {"size", &rt.sizeDelta},      {"scale", &rt.localScale}};
            // Keys come sorted, so "anchor" (both corners) is read before an explicit anchorMin / anchorMax.
            for (const auto& [key, value] : r.items()) {
                if (key == "anchor") {
                    Vec2 a;
                    if (ReadVec2(value, a)) {
                        // With "anchor": [0.5, 0.5] and "anchorMax": [1, 0.5], both corners get
                        // (0.5, 0.5) here, then anchorMax alone moves to (1, 0.5).
                        rt.anchorMin = rt.anchorMax = a;
                    } else {
                        context.Error("rect.anchor must be [x, y]");
                    }
                    continue;
                }
                if (key == "rotation") {
                    if (!ReadNumber(value, rt.localRotation)) {
                        context.Error("rect.rotation must be a number");
                    }
                    continue;
                }
                const Field* field = nullptr;
                for (const Field& f : fields) {
                    if (key == f.key)
                        field = &f;
                }
                if (!field) {
                    // A misspelt key would silently leave the default in place.
                    context.Error("unknown rect field '" + key + "'");
                } else if (!ReadVec2(value, *field->target)) {
                    context.Error("rect." + key + " must be [x, y]");
                }
            }
        }
    }
    // Has to stay after the rect block, whose pivot it uses and whose anchors it replaces.
    if (j.contains("stretch")) {
        // Fills the parent with insets, keeping the pivot the rect gave; wins over rect anchors, pos and
        // size.
        const auto& s = j["stretch"];
        float inset[4] = {0, 0, 0, 0};
        // Both booleans are valid: true stretches with zero insets, false changes nothing.
        bool ok = s.is_boolean();
        if (s.is_array() && s.size() == 4) {
            ok = true;
            for (size_t i = 0; i < 4; ++i) {
                // One bad inset refuses the whole array, and the rect is left alone.
                if (!ReadNumber(s[i], inset[i]))
                    ok = false;
            }
        }
        if (!ok) {
            context.Error("'stretch' must be true, false or [left, bottom, right, top]");
        } else if (!s.is_boolean() || s.get<bool>()) {
            rt.anchorMin = {0, 0};
            rt.anchorMax = {1, 1};
            // Right and top are negated because they are given as distances inward from the
            // parent's far corner: [10, 20, 30, 40] passes (10, 20) and (-30, -40).
            rt.SetOffsets({inset[0], inset[1]}, {-inset[2], -inset[3]});
        }
    }
    // This flag and the two below take JSON booleans only: 0, 1 or "true" is an error and the
    // node's flag stays as it was.
    if (j.contains("active")) {
        if (j["active"].is_boolean()) {
            node.SetActive(j["active"].get<bool>());
        } else {
            context.Error("'active' must be true or false");
        }
    }
    if (j.contains("opaqueCover")) {
        if (j["opaqueCover"].is_boolean()) {
            node.SetOpaqueCover(j["opaqueCover"].get<bool>());
        } else {
            context.Error("'opaqueCover' must be true or false");
        }
    }
    if (j.contains("seeThrough")) {
        if (j["seeThrough"].is_boolean()) {
            node.SetSeeThrough(j["seeThrough"].get<bool>());
        } else {
            context.Error("'seeThrough' must be true or false");
        }
    }
    if (j.contains("color") && !ReadColor(j["color"], node.color)) {
        context.Error("'color' must be \"#RRGGBB[AA]\" or [r, g, b, a]");
    }
    if (j.contains("alpha")) {
        // Bounded only by ReadNumber, not limited to 0..1.
        if (!ReadNumber(j["alpha"], node.alpha)) {
            context.Error("'alpha' must be a number");
        }
    }
}

namespace {
std::string FormatNumber(float v) {
    char buf[32];
    // %g keeps limits short in messages, 1 rather than 1.000000, and its output for a float fits
    // the buffer easily.
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

// The check must accept only values that convert to T, because the library's get throws on a type
// mismatch.
template <typename T, typename Check>
T PropValue(const nlohmann::json& props, const char* key, T fallback, PrefabContext& context, Check check,
            const char* what) {
    auto it = props.find(key);
    if (it == props.end())
        return fallback;
    if (!check(*it)) {
        context.Error(std::string("props.") + key + " must be " + what);
        return fallback;
    }
    return it->template get<T>();
}
}  // namespace

// Both limits are inclusive. A value outside them is not clamped: 1.5 for a range of 0..1 records
// an error and gives the fallback, which is itself not checked against the range.
float PropFloatIn(const nlohmann::json& props, const char* key, float fallback, float lo, float hi,
                  PrefabContext& context) {
    auto it = props.find(key);
    if (it == props.end())
        return fallback;
    float v = 0;
    if (!ReadNumber(*it, v) || v < lo || v > hi) {
        context.Error(std::string("props.") + key + " must be a number in " + FormatNumber(lo) + ".." +
                      FormatNumber(hi));
        return fallback;
    }
    return v;
}

float PropFloat(const nlohmann::json& props, const char* key, float fallback, PrefabContext& context) {
    // The limit is rounded to float just as ReadNumber rounds the value, so a number it accepts
    // cannot fall outside this range.
    constexpr auto kMax = static_cast<float>(kMaxPrefabNumber);
    return PropFloatIn(props, key, fallback, -kMax, kMax, context);
}

int PropIntIn(const nlohmann::json& props, const char* key, int fallback, int lo, int hi,
              PrefabContext& context) {
    auto it = props.find(key);
    if (it == props.end())
        return fallback;
    // Compared as wide integers: a cast to int first would wrap a huge value into range.
    auto inRange = [&](const nlohmann::json& v) {
        // The library stores a parsed non-negative integer as unsigned, a negative one as signed,
        // so each kind is compared in its own type.
        if (v.is_number_unsigned()) {
            const uint64_t u = v.get<uint64_t>();
            // hi >= 0 comes first because a negative hi would turn into a huge unsigned limit.
            // Once u is known to be at most hi, the cast to int64_t cannot overflow.
            return hi >= 0 && u <= static_cast<uint64_t>(hi) && static_cast<int64_t>(u) >= lo;
        }
        // A number written with a fraction is refused even when whole: 3.0 is stored as floating
        // point, not as an integer.
        return v.is_number_integer() && v.get<int64_t>() >= lo && v.get<int64_t>() <= hi;
    };
    if (!inRange(*it)) {
        context.Error(std::string("props.") + key + " must be an integer in " + std::to_string(lo) + ".." +
                      std::to_string(hi));
        return fallback;
    }
    return static_cast<int>(it->get<int64_t>());
}

int PropInt(const nlohmann::json& props, const char* key, int fallback, PrefabContext& context) {
    // The cast is evaluated at compile time, so raising kMaxPrefabNumber past what an int holds
    // would not compile.
    constexpr auto kMax = static_cast<int>(kMaxPrefabNumber);
    return PropIntIn(props, key, fallback, -kMax, kMax, context);
}

bool PropBool(const nlohmann::json& props, const char* key, bool fallback, PrefabContext& context) {
    return PropValue<bool>(
        props, key, fallback, context, [](const auto& v) { return v.is_boolean(); }, "true or false");
}

// An empty string is a valid value and does not bring in the fallback.
std::string PropString(const nlohmann::json& props, const char* key, const std::string& fallback,
                       PrefabContext& context) {
    return PropValue<std::string>(
        props, key, fallback, context, [](const auto& v) { return v.is_string(); }, "a string");
}

// Takes the forms ReadColor does, so a prop and a node's own colour are written alike.
Color PropColor(const nlohmann::json& props, const char* key, Color fallback, PrefabContext& context) {
    auto it = props.find(key);
    if (it == props.end())
        return fallback;
    Color c = fallback;
    if (!ReadColor(*it, c)) {
        context.Error(std::string("props.") + key + " must be a colour");
        return fallback;
    }
    return c;
}

Vec2 PropVec2(const nlohmann::json& props, const char* key, Vec2 fallback, PrefabContext& context) {
    auto it = props.find(key);
    if (it == props.end())
        return fallback;
    Vec2 v = fallback;
    // The pair is taken or refused whole: [5, "a"] gives the fallback, not 5 beside the fallback's
    // y.
    if (!ReadVec2(*it, v)) {
        context.Error(std::string("props.") + key + " must be [x, y]");
        return fallback;
    }
    return v;
}

}  // namespace engine
