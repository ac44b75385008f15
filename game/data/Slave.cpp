/*
 * Holds helpers that work independently of each other. Where a name has two overloads, the shorter
 * one supplies the shared random engine, the current time or the app's screen size, and the longer
 * one does the work, so a caller can pass fixed input for a repeatable result.
 * ChangeFilterImageColor reads ListColorFilter at each call, so replacing that table affects later
 * calls only.
 */
#include "game/data/Slave.h"

#include <algorithm>

#include "engine/app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "game/data/GameClock.h"

engine::Sequence Slave::DelayToCallCallback(float timeDelay, std::function<void()> callback) {
    engine::Sequence sequence = engine::Sequence::Create();
    // The callback is moved into the sequence and runs later, so whatever it refers to must still
    // exist then. An empty std::function would throw when called, hence the test.
    sequence.AppendInterval(timeDelay).AppendCallback([callback = std::move(callback)] {
        if (callback)
            callback();
    });
    return sequence;
}

std::vector<int> Slave::RandomNumberGenerateNoDuplicate(int start, int maxQuantity, int quantityToTake,
                                                        const std::vector<int>* listNumberExclude,
                                                        bool isSort) {
    return RandomNumberGenerateNoDuplicate(start, maxQuantity, quantityToTake, listNumberExclude, isSort,
                                           engine::Random::Engine());
}

std::vector<int> Slave::RandomNumberGenerateNoDuplicate(int start, int maxQuantity, int quantityToTake,
                                                        const std::vector<int>* listNumberExclude,
                                                        bool isSort, engine::Random& random) {
    // Each pick is removed from this list instead of being redrawn on a repeat, so the loop always
    // ends. Start 3, maxQuantity 4 and an excluded 5 leave 3, 4 and 6 to draw from. A quantity of
    // zero or less gives an empty result.
    std::vector<int> candidates;
    for (int i = 0; i < maxQuantity; ++i) {
        const int n = start + i;
        if (listNumberExclude &&
            std::find(listNumberExclude->begin(), listNumberExclude->end(), n) != listNumberExclude->end())
            continue;
        candidates.push_back(n);
    }
    if (quantityToTake > static_cast<int>(candidates.size())) {
        LOG_ERROR("Slave", "asked for %d distinct numbers out of %zu candidates", quantityToTake,
                  candidates.size());
    }
    std::vector<int> result;
    for (int i = 0; i < quantityToTake && !candidates.empty(); ++i) {
        const int at = random.Range(0, static_cast<int>(candidates.size()));
        result.push_back(candidates[static_cast<size_t>(at)]);
        candidates.erase(candidates.begin() + at);
    }
    if (isSort)
        std::sort(result.begin(), result.end());
    return result;
}

void Slave::ChangeFilterImageColor(engine::Image* filterImage, FilterColor filterColor, float filterAlpha) {
    if (!filterImage)
        return;
    filterImage->SetActive(filterColor != FilterColor::None);
    const size_t index = static_cast<size_t>(filterColor);
    // The table can be replaced at run time, so a filter beyond its end falls back to white.
    const engine::Color base =
        index < ListColorFilter.size() ? ListColorFilter[index] : engine::Color::White();
    // The alpha in the table is dropped and filterAlpha is used as given; any scaling of the
    // strength is up to the caller.
    filterImage->color = engine::Color{base.r, base.g, base.b, filterAlpha};
}

const std::vector<Configs::ITEM_TYPE>& Slave::GetTabDefaultCosplay() {
    using T = Configs::ITEM_TYPE;
    // Built on the first call and then shared by all callers through the reference.
    static const std::vector<T> tabs = {T::LEFT_EYE,     T::RIGHT_EYE,     T::LEFT_IRIS,  T::RIGHT_IRIS,
                                        T::LEFT_EYEBROW, T::RIGHT_EYEBROW, T::FRONT_HAIR, T::BACK_HAIR,
                                        T::NOSE,         T::MOUTH,         T::OUTFIT};
    return tabs;
}

std::string Slave::GetDateTime() {
    return GetDateTime(GameClock::NowUtc());
}

std::string Slave::GetDateTime(std::time_t utc) {
    std::tm tm{};
    localtime_r(&utc, &tm);
    char text[32];
    // 3 February 2024, 04:05:06 local time becomes "03022024040506". The day comes first, so
    // sorting these texts does not sort by time.
    std::strftime(text, sizeof(text), "%d%m%Y%H%M%S", &tm);
    return text;
}

float Slave::GetPPUOfScreen(float screenWidth, float screenHeight, float orthographicSize) {
    // A 1080 x 1920 screen has the ratio 0.5625, so the first factor is 1 and size 9.6 gives 960 /
    // 9.6 = 100. At 1080 x 2400 the ratio is 0.45, the factor 1.25 and the result 125. None of the
    // three arguments may be zero.
    return (0.5625f / (screenWidth / screenHeight)) * 1920.0f * 0.5f / orthographicSize;
}

float Slave::GetPPUOfScreen() {
    engine::App* app = engine::RunContext::Current().app;
    if (!app)
        return GetPPUOfScreen(engine::App::kReferenceWidth, engine::App::kReferenceHeight);
    return GetPPUOfScreen(static_cast<float>(app->ScreenWidth()), static_cast<float>(app->ScreenHeight()));
}
