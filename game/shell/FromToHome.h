// Where the player returns home from.
#pragma once

enum class FromToHome : int { Loading = 0, DressUp = 1, Battle = 2, Cosplay = 3 };
