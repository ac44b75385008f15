// The simulated leaderboard of 999 rivals around the player: a window of rows
// in a scroll list, the podium of the three leaders and the milestone bar.
// Opened from home it is a still window of 9 rows; after a won battle it is
// the previous window grown to 18 rows, in which the player's row climbs from
// its old place to its new one while the rows it passes step down.
//
// Template: Panel/Top (TopLeaderboard), Panel/Progress (ProgressGift),
// Panel/Rows (the scroll list; rows under Rows/Content, named Row<N> from the
// top when the window is built), Panel/ItemLeaderboard (the row template),
// Panel/BtnHome, Panel/BtnBattle, and the popup's BtnClose.
#pragma once

#include <array>
#include <vector>

#include "engine/scene/ObjectPool.h"
#include "engine/tween/Sequence.h"
#include "game/progression/LeaderboardRules.h"
#include "game/shell/Popup.h"

namespace engine {
class Image;
class ScrollView;
class Text;
}  // namespace engine

// One row: rank, avatar, name and hearts, with the player's own background.
class ItemLeaderboard : public engine::Node {
public:
    static constexpr int COUNT_STEPS = 10;

    explicit ItemLeaderboard(std::string name = "ItemLeaderboard");
    const char* TypeName() const override { return "ItemLeaderboard"; }

    void Init(const UserLeaderBoardData& data);
    // Counts the rank label by numRank in COUNT_STEPS steps over `time` (at once for 0).
    void UpdateRank(int numRank, float time);
    // Counts the hearts label up by numHeart over `time`; the row's hearts stay as they were.
    void UpdateHeart(int numHeart, float time);
    int GetRank() const { return _rank; }
    int GetHeart() const { return _heart; }
    bool IsFinishRunFxUpRank() const { return _isFinishRunFxUpRank; }
    bool IsPlayer() const { return _isPlayer; }
    const UserLeaderBoardData& GetInfoDataItem() const { return _userLeaderBoardData; }
    // What the labels read now.
    std::string RankText() const;
    std::string HeartText() const;
    // Stops the counts where they stand.
    void StopCounts();

    void Bind(engine::PrefabBinder& binder) override;

private:
    engine::Text* txtIndex = nullptr;
    engine::Text* txtName = nullptr;
    engine::Text* txtNumHeart = nullptr;
    engine::Image* imgAvatar = nullptr;
    engine::Node* imgBg = nullptr;
    engine::Node* imgBgOfMe = nullptr;
    UserLeaderBoardData _userLeaderBoardData;
    bool _isPlayer = false;
    int _rank = -1;
    int _heart = -1;
    bool _isFinishRunFxUpRank = true;
    engine::Sequence _rankCount;
    engine::Sequence _heartCount;
};

// The three leaders, first place at index 0.
class TopLeaderboard : public engine::Node {
public:
    explicit TopLeaderboard(std::string name = "TopLeaderboard");
    const char* TypeName() const override { return "TopLeaderboard"; }

    // listData: first, second and third place.
    void InitTop3(const std::vector<UserLeaderBoardData>& listData);
    std::string NameAt(int place) const;

    void Bind(engine::PrefabBinder& binder) override;

private:
    std::array<engine::Image*, 3> imgAvatar{};
    std::array<engine::Text*, 3> txtName{};
};

// The bar towards the next rank milestones, each paying a gift when reached.
class ProgressGift : public engine::Node {
public:
    static constexpr int LABEL_COUNT = 4;

    explicit ProgressGift(std::string name = "ProgressGift");
    const char* TypeName() const override { return "ProgressGift"; }

    void Init();
    void RunProgress(float time);
    const LeaderboardRules::MilestoneTrack& Track() const { return _track; }
    bool IsInit() const { return _isInit; }

    void Bind(engine::PrefabBinder& binder) override;

private:
    void ShowLabels();

    engine::Image* imgProgress = nullptr;
    std::array<engine::Text*, LABEL_COUNT> listScore{};
    std::array<engine::Node*, LABEL_COUNT> listTick{};
    std::array<engine::Node*, LABEL_COUNT> listGiftClose{};
    std::array<engine::Node*, LABEL_COUNT> listGiftOpen{};
    LeaderboardRules::MilestoneTrack _track;
    engine::Sequence _run;
    bool _isInit = false;
};

class PopupLeaderboard : public Popup {
public:
    static constexpr int DEFAULT_ROWS = 9;
    static constexpr int BATTLE_ROWS = 18;
    static constexpr float ROW_HEIGHT = 124.0f;
    static constexpr float CLIMB_WAIT = 0.5f;
    static constexpr float PLAYER_SCALE = 1.1f;
    static constexpr float PASSED_SCALE = 0.95f;
    static constexpr float PLAYER_SETTLE_SECONDS = 0.3f;
    static constexpr float PROGRESS_SECONDS = 0.5f;
    static constexpr float BTN_BATTLE_X_AFTER_BATTLE = 150.0f;
    static constexpr float BTN_HOME_X_BESIDE_BATTLE = -235.0f;
    static constexpr float TRANSITION_SECONDS = 2.0f;

    PopupLeaderboard() : Popup("PopupLeaderboard") {}
    const char* TypeName() const override { return "PopupLeaderboard"; }

    // Builds and shows a window: 9 rows the still form, 18 the after-battle climb.
    void InitListLeaderboard(int numShow);
    void OnClickBattle();
    void OnClickClose() override;
    void OnShowingBattle();
    void OnShowingRating();

    int NumShow() const { return _numShow; }
    bool IsShowLbInWinBattle() const { return _isShowLbInWinBattle; }
    bool IsRunFxUpRank() const { return _isRunFxUpRank; }
    int CurIndexPlayer() const { return _curIndexPlayer; }
    const std::vector<UserLeaderBoardData>& Data() const { return _listUserLeaderboard; }
    const LeaderboardWindow& Window() const { return _window; }
    // Row objects, top row first.
    const std::vector<ItemLeaderboard*>& Items() const { return _listItem; }
    ItemLeaderboard* PlayerItem() const { return _playerItem; }
    const TopLeaderboard* Top() const { return topLeaderboard; }
    const ProgressGift* Progress() const { return progressGift; }
    engine::ScrollView* Scroll() const { return scrLeaderboard; }

    void Bind(engine::PrefabBinder& binder) override;
    void OnEnable() override;
    void Update(float deltaTime) override;

private:
    void LoadData();
    void ClearRows();
    void CreateRows();
    void ScrollToCurrentElement(int indexItem, float timeMove);
    void StartClimb(int target);
    void StepRow(int position, int k, int target);
    void FinishClimb();
    void ShowPodium();
    void ShowButtons();
    UserLeaderBoardData PlayerRowData() const;

    engine::ScrollView* scrLeaderboard = nullptr;
    engine::Node* _content = nullptr;
    engine::Node* itemLeaderboard = nullptr;
    TopLeaderboard* topLeaderboard = nullptr;
    ProgressGift* progressGift = nullptr;
    engine::Node* btnHome = nullptr;
    engine::Node* btnBattle = nullptr;
    engine::Node* _idle = nullptr;
    engine::ObjectPool _pool;

    std::vector<UserLeaderBoardData> _listUserLeaderboard;
    bool _loaded = false;
    // The window on screen, and the last still one, which the after-battle form grows.
    LeaderboardWindow _window;
    LeaderboardWindow _lastNormalWindow;
    bool _hasNormalWindow = false;
    std::vector<ItemLeaderboard*> _listItem;
    ItemLeaderboard* _playerItem = nullptr;
    int _numShow = DEFAULT_ROWS;
    bool _isShowLbInWinBattle = false;
    int _curIndexPlayer = 0;
    bool _isRunFxUpRank = false;
    int _heartTemp = 0;

    // The climb in progress.
    engine::Sequence _climb;
    std::vector<float> _climbPositions;
    int _climbTarget = 0;
    int _climbFrom = 0;
    bool _waitPlayerRank = false;
};
