// The battle result's "Why?" panel: both sides' three drawn cheers, their
// outfit cheer with the items it counted, the love taps and the totals, so the
// player sees what decided the contest.
//
// Layout (children): Mask, Panel/TxtTitle, Panel/Rows/<Row>/{Player,Rival}/{TxtKind,TxtScore}
// for the rows Round1..Round3, Outfit, Love and Total (no TxtKind in the last two), BtnClose.
#pragma once

#include <array>
#include <string>

#include "engine/scene/Node.h"
#include "engine/tween/Sequence.h"
#include "game/battle/BattleVerdict.h"

namespace engine {
class Button;
class Text;
}  // namespace engine
class Language;

class BattleWhyPanel : public engine::Node {
public:
    static constexpr const char* TITLE_WIN = "why_title_win";
    static constexpr const char* TITLE_LOSE = "why_title_lose";
    // Cheer words by CheerType; the outfit cheer is shown by its item count instead.
    static constexpr std::array<const char*, 4> CHEER_WORDS = {"why_cheer_cute", "why_cheer_pretty",
                                                               "why_cheer_gorgeous", "why_cheer_perfect"};
    static constexpr int ROUND_ROWS = 3;
    static constexpr float OPEN_SECONDS = 0.35f;
    static constexpr float ROW_DELAY = 0.06f;
    static constexpr float ROW_SECONDS = 0.25f;

    explicit BattleWhyPanel(std::string name = "BattleWhyPanel");
    const char* TypeName() const override { return "BattleWhyPanel"; }

    // Fills the panel for one result; it stays closed.
    void Init(const BattleVerdict& verdict);
    void Open();
    void Close();
    bool IsOpen() const { return ActiveSelf(); }
    const BattleVerdict& Verdict() const { return _verdict; }

    void Bind(engine::PrefabBinder& binder) override;

private:
    struct Cell {
        engine::Text* txtKind = nullptr;  // null in the love and total rows
        engine::Text* txtScore = nullptr;
    };
    struct Row {
        engine::Node* node = nullptr;
        std::array<Cell, 2> sides;  // player, rival
    };
    static constexpr int ROW_COUNT = ROUND_ROWS + 3;
    static constexpr int OUTFIT_ROW = ROUND_ROWS;
    static constexpr int LOVE_ROW = ROUND_ROWS + 1;
    static constexpr int TOTAL_ROW = ROUND_ROWS + 2;

    void FillSide(size_t side, const BattleVerdict::Side& verdict);

    BattleVerdict _verdict;
    engine::Node* _panel = nullptr;
    engine::Text* _txtTitle = nullptr;
    engine::Button* _btnClose = nullptr;
    std::array<Row, ROW_COUNT> _rows;
    engine::Sequence _open;
};
