/*
 * Shows how both totals of a battle came about, one row per round plus outfit, love taps and sum.
 * Bind collects the cells into a grid of rows and sides, Init fills it from a verdict while the
 * panel is hidden, and Open plays the entrance. Open and Close share the _open sequence, so either
 * one stops an entrance still running.
 */
#include "game/battle/BattleWhyPanel.h"

#include <algorithm>

#include "engine/resources/Prefab.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/battle/BattleSound.h"
#include "game/shell/Language.h"
#include "game/shell/Localization.h"

namespace {
// The order is the row index: Bind walks it alongside _rows, so it must agree with OUTFIT_ROW,
// LOVE_ROW and TOTAL_ROW.
constexpr std::array<const char*, 6> kRowNames = {"Round1", "Round2", "Round3", "Outfit", "Love", "Total"};
// Index 0 is the player and 1 the opponent, the same numbers Init passes to FillSide.
constexpr std::array<const char*, 2> kSideNames = {"Player", "Rival"};
}  // namespace

BattleWhyPanel::BattleWhyPanel(std::string name) : Node(std::move(name)) {}

void BattleWhyPanel::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "Panel", _panel);
    binder.Bind(this, "Panel/TxtTitle", _txtTitle);
    for (size_t r = 0; r < _rows.size(); ++r) {
        const std::string row = std::string("Panel/Rows/") + kRowNames[r];
        binder.Bind(this, row, _rows[r].node);
        for (size_t side = 0; side < kSideNames.size(); ++side) {
            const std::string cell = row + "/" + kSideNames[side];
            Cell& out = _rows[r].sides[side];
            // Love and total rows carry only a number, so their txtKind is not bound.
            if (r != LOVE_ROW && r != TOTAL_ROW)
                binder.Bind(this, cell + "/TxtKind", out.txtKind);
            binder.Bind(this, cell + "/TxtScore", out.txtScore);
        }
    }
    if (binder.Bind(this, "BtnClose", _btnClose))
        _btnClose->AddListener([this] {
            PlayBattleSound(Configs::SOUND_INDEX::BUTTON);
            Close();
        });
}

void BattleWhyPanel::Init(const BattleVerdict& verdict) {
    _verdict = verdict;
    // Hides the panel first, so a new verdict never appears by itself; Open has to be called.
    Close();
    if (_txtTitle)
        _txtTitle->SetText(Localization::Str(verdict.isWin ? TITLE_WIN : TITLE_LOSE));
    FillSide(0, verdict.player);
    FillSide(1, verdict.bot);
}

void BattleWhyPanel::FillSide(size_t side, const BattleVerdict::Side& verdict) {
    for (int r = 0; r < ROUND_ROWS; ++r) {
        const Cell& cell = _rows[static_cast<size_t>(r)].sides[side];
        // A verdict with fewer stages than round rows leaves the kind blank and shows +0.
        const bool drawn = static_cast<size_t>(r) < verdict.stages.size();
        const CheerData cheer =
            drawn ? verdict.stages[static_cast<size_t>(r)] : CheerData(CheerType::Cute, 0);
        // Clamped so that a kind outside the enum cannot read past the word list; a negative one
        // becomes huge as size_t and is clamped as well.
        const size_t kind = std::min(static_cast<size_t>(cheer.cheerType), CHEER_WORDS.size() - 1);
        if (cell.txtKind) {
            cell.txtKind->SetText(drawn ? Localization::Str(CHEER_WORDS[kind]) : std::string());
            cell.txtKind->color = BattleRules::HexToColor(BattleRules::CHEER_COLORS[kind]);
        }
        if (cell.txtScore)
            cell.txtScore->SetText("+" + std::to_string(cheer.Score));
    }
    const Cell& outfit = _rows[OUTFIT_ROW].sides[side];
    // Here the kind cell is a localized label that takes the item count as its argument, so its
    // wording stays with the label.
    if (auto* items = dynamic_cast<Language*>(outfit.txtKind))
        items->SetTextArg(std::to_string(verdict.itemCount));
    if (outfit.txtScore)
        outfit.txtScore->SetText("+" + std::to_string(verdict.OutfitScore()));
    if (engine::Text* love = _rows[LOVE_ROW].sides[side].txtScore)
        love->SetText("+" + std::to_string(verdict.loveTaps));
    // Cheers of 30, 55 and 90 with an outfit of 12 and 8 taps show 195, without a plus sign.
    if (engine::Text* total = _rows[TOTAL_ROW].sides[side].txtScore)
        total->SetText(std::to_string(verdict.Total()));
}

void BattleWhyPanel::Open() {
    SetActive(true);
    // The old entrance is stopped before scales are reset, or two sequences would drive the same
    // nodes.
    _open.Kill();
    _open = engine::Sequence::Create();
    if (_panel) {
        _panel->Rect().localScale = {0, 0};
        _open.Append(engine::DOScale(_panel, 1.0f, OPEN_SECONDS).SetEase(engine::Ease::OutBack));
    }
    // The rows come in one after another, top to bottom, as the totals are built up.
    for (size_t r = 0; r < _rows.size(); ++r) {
        if (!_rows[r].node)
            continue;
        _rows[r].node->Rect().localScale = {0, 0};
        // Insert places each row at an absolute time, so the first starts halfway through the
        // panel's growth and the others follow at ROW_DELAY steps. A missing row leaves its gap in
        // the rhythm.
        _open.Insert(OPEN_SECONDS * 0.5f + ROW_DELAY * static_cast<float>(r),
                     engine::DOScale(_rows[r].node, 1.0f, ROW_SECONDS).SetEase(engine::Ease::OutBack));
    }
    _open.SetTarget(this);
}

void BattleWhyPanel::Close() {
    // Scales may be left half grown here; Open sets them back to zero.
    _open.Kill();
    SetActive(false);
}
