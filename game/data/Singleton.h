// Singleton<T>: the base of the game's scene managers (UserData, GameManager,
// MainView, ...). Same rules as the service layer's NB_Singleton, with its own
// per-type values: instances register on creation; Instance() returns the
// registered one, else finds one in the scene, else creates a node named
// after the type; once any T is destroyed, Instance() returns null.
#pragma once

#include "engine/scene/SceneSingleton.h"

struct GameSingletonFamily;

template <typename T>
using Singleton = engine::SceneSingleton<T, GameSingletonFamily>;
