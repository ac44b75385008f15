// NB_Singleton<T>: see SceneSingleton.h for the rules.
#pragma once

#include "sdk/SceneSingleton.h"
