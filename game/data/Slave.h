// Small shared operations: a delayed callback, a random draw without
// repeats, the colour-filter overlay, the default cosplay tabs, the photo
// date text and the full-screen pixels-per-unit.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/tween/Sequence.h"
#include "game/data/Configs.h"
#include "game/data/FilterColor.h"

namespace engine {
class Image;
class Random;
}  // namespace engine

class Slave {
public:
    // Runs `callback` (if any) once after `timeDelay` seconds of game time. Cannot be cancelled by
    // the caller; bind it to a node with SetTarget so it dies with that node.
    static engine::Sequence DelayToCallCallback(float timeDelay, std::function<void()> callback);

    // quantityToTake distinct numbers out of start .. start + maxQuantity - 1 minus the excluded
    // ones, drawn uniformly; ascending when isSort, else in draw order. Asking for more than there
    // are candidates is a caller's error: it is logged and only the candidates there are come back.
    static std::vector<int> RandomNumberGenerateNoDuplicate(
        int start, int maxQuantity, int quantityToTake, const std::vector<int>* listNumberExclude = nullptr,
        bool isSort = true);
    static std::vector<int> RandomNumberGenerateNoDuplicate(int start, int maxQuantity, int quantityToTake,
                                                            const std::vector<int>* listNumberExclude,
                                                            bool isSort, engine::Random& random);

    // Shows the overlay only for a real filter, in that filter's colour at filterAlpha.
    static void ChangeFilterImageColor(engine::Image* filterImage, FilterColor filterColor,
                                       float filterAlpha);
    // The colour of each filter, indexed by FilterColor; the resource catalogue replaces it with its table.
    static inline std::vector<engine::Color> ListColorFilter = {
        {1.0f, 1.0f, 1.0f, 1.0f},     // None
        {0.36f, 0.85f, 0.55f, 1.0f},  // Green
        {1.0f, 0.86f, 0.35f, 1.0f},   // Yellow
        {0.68f, 0.48f, 0.92f, 1.0f},  // Purple
        {0.96f, 0.36f, 0.42f, 1.0f},  // Red
    };

    // The item types every cosplay has as tabs. The same list every call: copy it, never change it.
    static const std::vector<Configs::ITEM_TYPE>& GetTabDefaultCosplay();

    // Local date and time as "ddMMyyyyHHmmss".
    static std::string GetDateTime();
    static std::string GetDateTime(std::time_t utc);

    // Half the reference canvas height in world units: the orthographic size of the main camera.
    static constexpr float MAIN_CAMERA_ORTHOGRAPHIC_SIZE = 9.6f;
    // Pixels per world unit for full-screen rendering.
    static float GetPPUOfScreen(float screenWidth, float screenHeight,
                                float orthographicSize = MAIN_CAMERA_ORTHOGRAPHIC_SIZE);
    static float GetPPUOfScreen();
};
