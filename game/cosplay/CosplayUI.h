// The cosplay progress beside the play doll: the target doll in a card the
// player can tap to zoom, a vertical bar whose fill and marker climb to the
// share of target types matched, the share as "45%", and the check button
// that opens the play screen's check panel. At 100 % the bar turns gold and
// the marker lights up.
//
// Layout (GamePlay/GamePlay, CosplayUI): Preview (a CosplayPreview, its
// picture ImgDollPreview holding Picture/Doll), Bar (Track: the horizontal
// bar pictures turned upright, FrameProgress0, FrameProgress1, ImgProgress;
// ImgStar, ImgStarLight hang from the bar's bottom), TxtPercent, BtnCheck.
#pragma once

#include <string>

#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"
#include "game/cosplay/CosplayProgress.h"
#include "game/data/Configs.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine
class CosplayData;
class CosplayPreview;
class DollController;
struct UserCosplayData;

// The share drawn on a bar: its fill, its marker's height and which of the two bar pictures and
// markers show. The progress UI and the cosplay result draw the same bar.
struct CosplayBar {
    engine::Image* imgProgress = nullptr;
    engine::Node* imgStar = nullptr;
    engine::Node* imgStarLight = nullptr;
    engine::Node* listFrameProgress[2] = {nullptr, nullptr};
    engine::Text* txtPercent = nullptr;
    // The bar's height in canvas units.
    float _heightBarProgress = 0.0f;

    void Bind(engine::PrefabBinder& binder, engine::Node* owner, const std::string& bar,
              const std::string& txtPercentPath);
    // Moves fill and markers over `seconds` (0: at once).
    void Show(float percent, float seconds);
};

class CosplayUI : public engine::Node {
public:
    static constexpr float PROGRESS_SECONDS = 0.3f;
    static constexpr float PREVIEW_POP_SECONDS = 0.35f;

    CosplayUI() : engine::Node("CosplayUI") {}
    const char* TypeName() const override { return "CosplayUI"; }

    // An attempt at entry `itemId` whose target is `dataDollPreview` (a doll data string).
    void Init(const std::string& dataDollPreview, int itemId, const UserCosplayData& userCosplayData);
    // A player's choice; the bar follows when the count changed.
    bool CheckPickCorrectItem(Configs::ITEM_TYPE itemType, int nameNumber);
    // Stores the attempt when it beats the best. True when it stored a complete cosplay.
    bool SaveUserCosplayData(CosplayData& collection) const;
    void OnClickPreview();
    void OnClickCheck();

    const CosplayProgress& Progress() const { return _progress; }
    float Percent() const { return _progress.Percent(); }
    const std::string& Target() const { return _target; }
    DollController* DollPreview() const { return dollPreview; }
    CosplayPreview* Preview() const { return _preview; }

    void Bind(engine::PrefabBinder& binder) override;

private:
    void ShowProgress(bool animate);

    CosplayPreview* _preview = nullptr;
    DollController* dollPreview = nullptr;
    engine::Button* _btnCheck = nullptr;
    CosplayBar _bar;
    CosplayProgress _progress;
    std::string _target;
    engine::Tween _pop;
};
