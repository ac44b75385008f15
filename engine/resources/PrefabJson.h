// Readers for the common fields of prefab nodes, shared by widgets' ApplyProps.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Geometry.h"
#include "engine/resources/Prefab.h"

namespace engine {

// Largest magnitude a prefab number may have: far beyond any screen, and well
// inside what float and int hold, so no read overflows a cast.
constexpr double kMaxPrefabNumber = 1e6;

// A JSON number within +-kMaxPrefabNumber; false (and `out` unchanged) on anything else.
bool ReadNumber(const nlohmann::json& j, float& out);
// [x, y] -> Vec2; false (and `out` unchanged) on another shape.
bool ReadVec2(const nlohmann::json& j, Vec2& out);
// "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1.
bool ReadColor(const nlohmann::json& j, Color& out);
// Reads rect, stretch, active, color and alpha of a node object; bad values are context errors.
void ReadNodeFields(const nlohmann::json& j, Node& node, PrefabContext& context);

// Typed reads of props with a fallback; a present value of the wrong type is a context error.
// Numbers beyond +-kMaxPrefabNumber are refused as errors too.
float PropFloat(const nlohmann::json& props, const char* key, float fallback, PrefabContext& context);
int PropInt(const nlohmann::json& props, const char* key, int fallback, PrefabContext& context);
// The same, refusing values outside [lo, hi]: properties that size buffers or work.
float PropFloatIn(const nlohmann::json& props, const char* key, float fallback, float lo, float hi,
                  PrefabContext& context);
int PropIntIn(const nlohmann::json& props, const char* key, int fallback, int lo, int hi,
              PrefabContext& context);
bool PropBool(const nlohmann::json& props, const char* key, bool fallback, PrefabContext& context);
std::string PropString(const nlohmann::json& props, const char* key, const std::string& fallback,
                       PrefabContext& context);
Color PropColor(const nlohmann::json& props, const char* key, Color fallback, PrefabContext& context);
Vec2 PropVec2(const nlohmann::json& props, const char* key, Vec2 fallback, PrefabContext& context);

}  // namespace engine
