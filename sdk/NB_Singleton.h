// NB_Singleton<T>: the base of the service layer's long-lived objects
// (FirebaseManager, SDKManager, ...); see engine/scene/SceneSingleton.h for the rules.
#pragma once

#include "engine/scene/SceneSingleton.h"

namespace NimbrelSDK {

struct NB_SingletonFamily;

template <typename T>
using NB_Singleton = engine::SceneSingleton<T, NB_SingletonFamily>;

}  // namespace NimbrelSDK
