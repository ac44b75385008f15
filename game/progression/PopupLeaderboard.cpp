/*
 * Shows a window of the leaderboard around the player and, after a battle, animates the player's
 * climb through it. InitListLeaderboard picks the mode: the normal board builds a fresh window and
 * remembers it, while the battle board extends the remembered one and schedules the climb with
 * StartClimb. Update waits for the player's rank count to end and calls FinishClimb, which
 * reorders the rows, stores the rank and runs the milestone bar. _isRunFxUpRank blocks the buttons
 * from the start of the battle board until a short wait after the climb.
 */
#include "game/progression/PopupLeaderboard.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/RunContext.h"
#include "engine/resources/Prefab.h"
#include "engine/resources/Resources.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/WidgetTweens.h"
#include "game/data/Configs.h"
#include "game/data/DataCenter.h"
#include "game/data/UserData.h"
#include "game/shell/GameManager.h"
#include "game/shell/MainView.h"
#include "game/shell/SFXManager.h"
#include "game/shell/Transition.h"
#include "game/shell/UIManager.h"
#include "sdk/AdMobBanner.h"
#include "sdk/MediationManager.h"
#include "sdk/NB_Config.h"
#include "sdk/NB_Data.h"
#include "sdk/SDKManager.h"

namespace {
constexpr const char* kTag = "Leaderboard";

// Takes a double because a running count passes through fractions; 4.6 is shown as #5.
std::string RankLabel(double rank) {
    return "#" + std::to_string(static_cast<long long>(std::lround(rank)));
}

// An index outside the avatar list leaves the image as it is.
void SetAvatar(engine::Image* image, int avatarIndex) {
    if (!image || !DataCenter::Exists())
        return;
    const PreviewList& avatars = DataCenter::Instance()->_listAvatar;
    if (avatarIndex >= 0 && avatarIndex < static_cast<int>(avatars.size()))
        image->SetSprite(avatars[static_cast<size_t>(avatarIndex)]);
}

void PlaySound(Configs::SOUND_INDEX sound) {
    if (SFXManager* sfx = SFXManager::Instance())
        sfx->PlaySound(sound);
}

// Ten equal steps from `from` to `to`, one every time / 10 seconds; `show` gets each value.
engine::Sequence CountSteps(const engine::Node* target, double from, double to, float time,
                            std::function<void(double value, bool last)> show) {
    engine::Sequence count = engine::Sequence::Create();
    for (int i = 1; i <= ItemLeaderboard::COUNT_STEPS; ++i) {
        count.AppendInterval(time / ItemLeaderboard::COUNT_STEPS);
        // Each value is worked out from the start rather than from the step before, so the last
        // one lands on `to`. Counting from 10 to 5 over one second gives 9.5, 9.0 and so on down
        // to 5, one every 0.1 seconds.
        const double value = from + (to - from) * i / ItemLeaderboard::COUNT_STEPS;
        count.AppendCallback([show, value, last = i == ItemLeaderboard::COUNT_STEPS] { show(value, last); });
    }
    count.SetTarget(target);
    return count;
}
}  // namespace

// ---- ItemLeaderboard

ItemLeaderboard::ItemLeaderboard(std::string name) : Node(std::move(name)) {}

void ItemLeaderboard::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "TxtIndex", txtIndex);
    binder.Bind(this, "TxtName", txtName);
    binder.Bind(this, "TxtNumHeart", txtNumHeart);
    binder.Bind(this, "Avatar/ImgAvatar", imgAvatar);
    binder.Bind(this, "ImgBg", imgBg);
    binder.Bind(this, "ImgBgOfMe", imgBgOfMe);
}

void ItemLeaderboard::Init(const UserLeaderBoardData& data) {
    // Rows come from a pool, and a count left from the row's previous use would write over the new
    // texts.
    StopCounts();
    _userLeaderBoardData = data;
    _isFinishRunFxUpRank = true;
    _isPlayer = data.isPlayer;
    _rank = data.userRank;
    _heart = data.numHeart;
    if (txtIndex)
        txtIndex->SetText(RankLabel(_rank));
    if (txtName)
        txtName->SetText(data.userName);
    if (txtNumHeart)
        txtNumHeart->SetText(std::to_string(_heart));
    if (imgBg)
        imgBg->SetActive(!_isPlayer);
    if (imgBgOfMe)
        imgBgOfMe->SetActive(_isPlayer);
    SetAvatar(imgAvatar, data.userAvatar);
}

// A killed count never reaches its last step, so the finished flag is set here; otherwise Update
// would go on waiting for it.
void ItemLeaderboard::StopCounts() {
    _rankCount.Kill();
    _heartCount.Kill();
    _isFinishRunFxUpRank = true;
}

// numRank is a change, not a target: from rank 12, -3 counts to 9. _rank keeps its old value until
// the last step, and the finished flag is false for the same time. A time of zero or less sets
// everything at once.
void ItemLeaderboard::UpdateRank(int numRank, float time) {
    _rankCount.Kill();
    const int end = _rank + numRank;
    if (time <= 0) {
        _rank = end;
        _isFinishRunFxUpRank = true;
        if (txtIndex)
            txtIndex->SetText(RankLabel(_rank));
        return;
    }
    _isFinishRunFxUpRank = false;
    _rankCount = CountSteps(this, _rank, end, time, [this, end](double value, bool last) {
        if (txtIndex)
            txtIndex->SetText(RankLabel(value));
        if (last) {
            _rank = end;
            _isFinishRunFxUpRank = true;
        }
    });
}

// Counts the shown number by numHeart and caps it at the end value. _heart stays as Init set it,
// so each call counts from there.
void ItemLeaderboard::UpdateHeart(int numHeart, float time) {
    _heartCount.Kill();
    const int end = _heart + numHeart;
    auto show = [this, end](double value, bool) {
        if (txtNumHeart)
            txtNumHeart->SetText(std::to_string(std::min<long long>(std::lround(value), end)));
    };
    if (time <= 0) {
        show(end, true);
        return;
    }
    _heartCount = CountSteps(this, _heart, end, time, show);
}

std::string ItemLeaderboard::RankText() const {
    return txtIndex ? txtIndex->GetText() : std::string();
}
std::string ItemLeaderboard::HeartText() const {
    return txtNumHeart ? txtNumHeart->GetText() : std::string();
}

// ---- TopLeaderboard

TopLeaderboard::TopLeaderboard(std::string name) : Node(std::move(name)) {}

void TopLeaderboard::Bind(engine::PrefabBinder& binder) {
    for (int i = 0; i < 3; ++i) {
        const std::string place = "Place" + std::to_string(i + 1);
        binder.Bind(this, place + "/Avatar/ImgAvatar", imgAvatar[static_cast<size_t>(i)]);
        binder.Bind(this, place + "/TxtName", txtName[static_cast<size_t>(i)]);
    }
}

// A place without data gets an empty name and keeps its avatar picture.
void TopLeaderboard::InitTop3(const std::vector<UserLeaderBoardData>& listData) {
    for (size_t i = 0; i < 3; ++i) {
        const UserLeaderBoardData* data = i < listData.size() ? &listData[i] : nullptr;
        if (txtName[i])
            txtName[i]->SetText(data ? data->userName : std::string());
        if (data)
            SetAvatar(imgAvatar[i], data->userAvatar);
    }
}

// Places start at 0; one outside 0 to 2, or one without a text, gives an empty string.
std::string TopLeaderboard::NameAt(int place) const {
    const engine::Text* text = place >= 0 && place < 3 ? txtName[static_cast<size_t>(place)] : nullptr;
    return text ? text->GetText() : std::string();
}

// ---- ProgressGift

ProgressGift::ProgressGift(std::string name) : Node(std::move(name)) {}

void ProgressGift::Bind(engine::PrefabBinder& binder) {
    binder.Bind(this, "Bar/Fill", imgProgress);
    for (int i = 0; i < LABEL_COUNT; ++i) {
        const std::string milestone = "Milestone" + std::to_string(i);
        const size_t at = static_cast<size_t>(i);
        binder.Bind(this, milestone + "/TxtScore", listScore[at]);
        binder.Bind(this, milestone + "/Tick", listTick[at]);
        binder.Bind(this, milestone + "/GiftClose", listGiftClose[at]);
        binder.Bind(this, milestone + "/GiftOpen", listGiftOpen[at]);
    }
}

// The track must be set up before the labels, which read its milestones. The bar is then set
// without animation, and a milestone the stored rank already reaches is paid right away.
void ProgressGift::Init() {
    _isInit = true;
    const UserData* user = UserData::Instance();
    _track.Init(user ? user->IndexCurLeaderboard() : Configs::INDEX_DEFAULT_LEADERBOARD, LABEL_COUNT);
    ShowLabels();
    RunProgress(0);
}

// Puts every milestone back to its unclaimed look: no tick and a closed gift. Labels beyond the
// end of the track are blank.
void ProgressGift::ShowLabels() {
    const std::vector<int>& milestones = _track.Milestones();
    for (size_t i = 0; i < listScore.size(); ++i) {
        const bool has = i < milestones.size();
        if (listScore[i])
            listScore[i]->SetText(has ? "#" + std::to_string(milestones[i]) : std::string());
        if (listTick[i])
            listTick[i]->SetActive(false);
        if (listGiftClose[i])
            listGiftClose[i]->SetActive(true);
        if (listGiftOpen[i])
            listGiftOpen[i]->SetActive(false);
    }
}

// Moves the bar to the stored rank and then checks for a reached milestone. The rank is read once
// here, so the caller has to store a new one before calling. With a time of zero or less, bar and
// payment follow at once; otherwise the payment waits for the bar.
void ProgressGift::RunProgress(float time) {
    const UserData* user = UserData::Instance();
    const int rank = user ? user->IndexCurLeaderboard() : Configs::INDEX_DEFAULT_LEADERBOARD;
    const float fill = std::clamp(_track.Fill(rank), 0.0f, 1.0f);
    auto pay = [this, rank] {
        // Read before Reach, which moves the track on, so that the tick goes to the milestone just
        // reached and not to the next one.
        const int index = _track.NextIndex();
        if (!_track.Reach(rank))
            return;
        // Reach starts a new track after the last milestone; the labels follow it.
        if (_track.NextIndex() == 0) {
            ShowLabels();
            if (imgProgress)
                imgProgress->SetFillAmount(std::clamp(_track.Fill(rank), 0.0f, 1.0f));
        } else if (index >= 0 && index < LABEL_COUNT) {
            const size_t at = static_cast<size_t>(index);
            if (listTick[at])
                listTick[at]->SetActive(true);
            if (listGiftClose[at])
                listGiftClose[at]->SetActive(false);
            if (listGiftOpen[at])
                listGiftOpen[at]->SetActive(true);
        }
        if (UIManager* ui = UIManager::Instance())
            ui->ShowPopupClaimGift();
    };
    // An earlier run is stopped first, so two runs cannot pull the bar at once.
    _run.Kill();
    if (time <= 0) {
        if (imgProgress)
            imgProgress->SetFillAmount(fill);
        pay();
        return;
    }
    _run = engine::Sequence::Create();
    // Without a bar the sequence still waits the same time, so the payment comes at the same
    // moment.
    if (imgProgress)
        _run.Append(engine::DOFillAmount(imgProgress, fill, time));
    else
        _run.AppendInterval(time);
    _run.AppendCallback(pay);
    _run.SetTarget(this);
}

// ---- PopupLeaderboard

void PopupLeaderboard::Bind(engine::PrefabBinder& binder) {
    Popup::Bind(binder);
    binder.Bind(this, "Panel/Rows", scrLeaderboard);
    binder.Bind(this, "Panel/Rows/Content", _content);
    // This row is the template the pool spawns from, so it stays hidden itself.
    if (binder.Bind(this, "Panel/ItemLeaderboard", itemLeaderboard))
        itemLeaderboard->SetActive(false);
    binder.Bind(this, "Panel/Top", topLeaderboard);
    binder.Bind(this, "Panel/Progress", progressGift);
    if (engine::Button* home = nullptr; binder.Bind(this, "Panel/BtnHome", home)) {
        btnHome = home;
        home->AddListener([this] { OnClickClose(); });
    }
    if (engine::Button* battle = nullptr; binder.Bind(this, "Panel/BtnBattle", battle)) {
        btnBattle = battle;
        battle->AddListener([this] { OnClickBattle(); });
    }
    // An inactive node stores the recycled rows, which keeps them out of sight until they are
    // spawned again.
    _idle = Add<engine::Node>("Idle");
    _idle->SetActive(false);
    _pool.SetStorage(_idle);
    LoadData();
}

void PopupLeaderboard::LoadData() {
    if (_loaded)
        return;
    // Set before reading, so missing data is reported once and not looked up again.
    _loaded = true;
    engine::Resources* resources = engine::RunContext::Current().resources;
    const auto doc = resources ? resources->LoadJson(LeaderboardRules::DATA_FILE) : std::nullopt;
    if (!doc) {
        LOG_WARN(kTag, "no leaderboard data at '%s'; the player is alone on the board",
                 LeaderboardRules::DATA_FILE);
        return;
    }
    _listUserLeaderboard = LeaderboardRules::ReadLeaderboard(*doc);
}

void PopupLeaderboard::OnEnable() {
    Popup::OnEnable();
    // The track is set up on the first enabling; later openings keep its progress and ticks.
    if (progressGift && !progressGift->IsInit())
        progressGift->Init();
}

// Fills in the avatar and the name only; the hearts go to BuildWindow as a separate argument.
UserLeaderBoardData PopupLeaderboard::PlayerRowData() const {
    UserLeaderBoardData player;
    if (const UserData* user = UserData::Instance()) {
        player.userAvatar = user->CurrentAvatarIndex();
        player.userName = user->UserName();
    }
    return player;
}

// Rebuilds the whole board. The order matters: the old climb is stopped before its rows are
// recycled, the window is ready before the rows are made, and the climb is planned from the rows'
// hearts. The podium is filled while the rows still stand in their order from before the climb.
void PopupLeaderboard::InitListLeaderboard(int numShow) {
    _numShow = numShow;
    _isShowLbInWinBattle = numShow == BATTLE_ROWS;
    _climb.Kill();
    _waitPlayerRank = false;
    if (_isShowLbInWinBattle) {
        _heartTemp = UserData::Heart();
        _isRunFxUpRank = true;
    } else {
        _isRunFxUpRank = false;
    }
    ShowButtons();
    ClearRows();

    // The remembered window holds the player where they stood before the battle. It is extended to
    // the battle size, so the climb can start from the old place and end where the current hearts
    // belong.
    if (_isShowLbInWinBattle && _hasNormalWindow) {
        _window = _lastNormalWindow;
        LeaderboardRules::ExtendWindow(_window, _listUserLeaderboard, numShow);
    } else {
        // Without a still window to grow (never the case once the popup manager built one), the
        // player starts from where the hearts place them now.
        _window =
            LeaderboardRules::BuildWindow(_listUserLeaderboard, UserData::Heart(), numShow, PlayerRowData());
        // Only the normal board is remembered and stores the rank here; on the battle board
        // FinishClimb stores it after the climb.
        if (!_isShowLbInWinBattle) {
            _lastNormalWindow = _window;
            _hasNormalWindow = true;
            if (UserData* user = UserData::Instance())
                user->SetIndexCurLeaderboard(_window.Player().userRank);
        }
    }
    CreateRows();
    ScrollToCurrentElement(_curIndexPlayer, 0);
    if (_isShowLbInWinBattle) {
        std::vector<int> heartsTopFirst;
        for (const ItemLeaderboard* item : _listItem)
            heartsTopFirst.push_back(item->GetInfoDataItem().numHeart);
        StartClimb(LeaderboardRules::FindRightIndex(heartsTopFirst, _curIndexPlayer, UserData::Heart()));
    }
    ShowPodium();
}

// The home button belongs to the battle board and the battle button to the normal one. The remote
// switch adds the battle button to the battle board too, and the home button then moves aside for
// it; without the switch it stays at x 0.
void PopupLeaderboard::ShowButtons() {
    const bool battleSwitch =
        NimbrelSDK::NB_Data::GetBoolData(NimbrelSDK::NB_Config::FIREBASE_SHOW_BUTTON_BATTLE_LEADERBOARD);
    if (btnHome) {
        btnHome->SetActive(_isShowLbInWinBattle);
        btnHome->Rect().anchoredPosition.x = battleSwitch ? BTN_HOME_X_BESIDE_BATTLE : 0.0f;
    }
    if (btnBattle) {
        btnBattle->SetActive(!_isShowLbInWinBattle || battleSwitch);
        btnBattle->Rect().anchoredPosition.x = _isShowLbInWinBattle ? BTN_BATTLE_X_AFTER_BATTLE : 0.0f;
    }
}

// Tweens and counts are stopped and the scale is reset before a row goes back to the pool, since
// the same node may come out again for another user. Dropping _playerItem and the index leaves
// nothing pointing at a recycled row.
void PopupLeaderboard::ClearRows() {
    for (ItemLeaderboard* item : _listItem) {
        engine::DOKill(item);
        item->StopCounts();
        item->Rect().localScale = {1, 1};
        _pool.Recycle(item);
    }
    _listItem.clear();
    _playerItem = nullptr;
    _curIndexPlayer = 0;
}

void PopupLeaderboard::CreateRows() {
    if (!_content || !itemLeaderboard)
        return;
    const int count = static_cast<int>(_window.rows.size());
    _content->Rect().sizeDelta.y = ROW_HEIGHT * static_cast<float>(count);
    bool foundPlayer = false;
    for (int position = 0; position < count; ++position) {
        // The window is stored from the lowest place up and the rows are made from the top down,
        // so with 5 rows position 0 reads entry 4.
        const UserLeaderBoardData& data = _window.rows[static_cast<size_t>(count - 1 - position)];
        auto* item = _pool.SpawnAs<ItemLeaderboard>(itemLeaderboard, _content,
                                                    {0, -ROW_HEIGHT * (static_cast<float>(position) + 0.5f)});
        if (!item)
            continue;
        item->SetName("Row" + std::to_string(position));
        item->Rect().localScale = {1, 1};
        item->Init(data);
        _listItem.push_back(item);
        // The first row marked as the player's is the one that climbs. Its index is taken from
        // _listItem and not from position, because a row that failed to spawn is missing from the
        // list.
        if (data.isPlayer && !foundPlayer) {
            foundPlayer = true;
            _playerItem = item;
            _curIndexPlayer = static_cast<int>(_listItem.size()) - 1;
        }
    }
}

void PopupLeaderboard::ScrollToCurrentElement(int indexItem, float timeMove) {
    if (!scrLeaderboard || _listItem.empty())
        return;
    // The first row gives 1 and later rows move towards 0. In a list of 10, index 3 gives 0.7,
    // while index 7 gives 0.3, which is below 0.4 and drops by one more row to 0.2. The clamp
    // keeps the result between 0 and 1.
    const float c = static_cast<float>(_listItem.size());
    float v = 1.0f - static_cast<float>(indexItem) / c;
    if (v < 0.4f)
        v -= 1.0f / c;
    v = std::clamp(v, 0.0f, 1.0f);
    // A scroll still running would pull against the new position, and the layout is brought up to
    // date because CreateRows may just have changed the content height.
    engine::DOKill(scrLeaderboard);
    scrLeaderboard->Layout();
    if (timeMove <= 0)
        scrLeaderboard->SetNormalizedPosition(v);
    else
        engine::DONormalizedPos(scrLeaderboard, v, timeMove);
}

void PopupLeaderboard::StartClimb(int target) {
    // The player can stay or move up, never down: a target below the current row becomes that row,
    // and a negative one becomes 0.
    _climbTarget = std::clamp(target, 0, std::max(_curIndexPlayer, 0));
    _climbFrom = _curIndexPlayer;
    _climb = engine::Sequence::Create();
    _climb.AppendInterval(CLIMB_WAIT);
    _climb.AppendCallback([this] {
        if (!_playerItem)
            return;
        const int p = _climbFrom;
        const int t = _climbTarget;
        PlaySound(Configs::SOUND_INDEX::RANKING);
        _climbPositions.clear();
        // The heights are noted before any row moves. From position 5 to 2 they are those of rows
        // 5, 4, 3 and 2: the last is the player's goal, and entry k is where the k-th passed row
        // goes.
        for (int position = p; position >= t; --position)
            _climbPositions.push_back(engine::LocalPosition(_listItem[static_cast<size_t>(position)]).y);
        const float time = static_cast<float>(t) * LeaderboardRules::CLIMB_STEP_SECONDS;
        ItemLeaderboard* player = _playerItem;
        // Drawn over the rows it passes.
        player->SetAsLastSibling();
        player->Rect().localScale = {PLAYER_SCALE, PLAYER_SCALE};
        player->UpdateHeart(UserData::Heart() - player->GetHeart(), time);
        // Moving up lowers the rank number, so from position 5 to 2 the change is -3; StepRow
        // gives each of the three passed rows +1 in return.
        player->UpdateRank(t - p, time);
        engine::Sequence move = engine::Sequence::Create();
        move.Append(engine::DOLocalMoveY(player, _climbPositions.back(), time));
        move.Append(engine::DOScale(player, 1.0f, PLAYER_SETTLE_SECONDS));
        move.SetTarget(player);
        ScrollToCurrentElement(t, time);
        // With nothing to climb, the loop below adds no steps, so the wait for the end has to
        // start here.
        if (p == t)
            _waitPlayerRank = true;
    });
    // From position 5 to 2 this plans positions 4, 3 and 2 with k 0, 1 and 2, one per step. The
    // last one lets Update start watching for the end.
    for (int k = 0, position = _climbFrom - 1; position >= _climbTarget; ++k, --position) {
        _climb.AppendInterval(LeaderboardRules::CLIMB_STEP_SECONDS);
        _climb.AppendCallback([this, position, k] {
            StepRow(position, k, _climbTarget);
            if (position == _climbTarget)
                _waitPlayerRank = true;
        });
    }
    _climb.SetTarget(this);
}

// Lets one passed row give way: its rank goes up by one at once, and it moves to the noted height
// of the place below. For k = 0, the row just above the player, that is the player's old place. A
// position outside the list is ignored.
void PopupLeaderboard::StepRow(int position, int k, int target) {
    if (position < 0 || position >= static_cast<int>(_listItem.size()))
        return;
    ItemLeaderboard* row = _listItem[static_cast<size_t>(position)];
    row->Rect().localScale = {PASSED_SCALE, PASSED_SCALE};
    row->UpdateRank(1, 0);
    const float moveTime = static_cast<float>(target - k) * LeaderboardRules::CLIMB_STEP_SECONDS;
    const float settleTime = static_cast<float>(k) * LeaderboardRules::CLIMB_STEP_SECONDS;
    const float to = _climbPositions[static_cast<size_t>(k)];
    // A duration of zero or less completes at once.
    engine::Sequence move = engine::Sequence::Create();
    if (moveTime > 0)
        move.Append(engine::DOLocalMoveY(row, to, moveTime));
    else
        move.AppendCallback([row, to] { engine::SetLocalPosition(row, {engine::LocalPosition(row).x, to}); });
    if (settleTime > 0)
        move.Append(engine::DOScale(row, 1.0f, settleTime));
    else
        move.AppendCallback([row] { row->Rect().localScale = {1, 1}; });
    move.SetTarget(row);
}

// The climb is over when the last step has run and the player's rank count has finished. The flag
// is cleared first, so FinishClimb runs once for each climb.
void PopupLeaderboard::Update(float deltaTime) {
    Popup::Update(deltaTime);
    if (!_waitPlayerRank || (_playerItem && !_playerItem->IsFinishRunFxUpRank()))
        return;
    _waitPlayerRank = false;
    FinishClimb();
}

void PopupLeaderboard::FinishClimb() {
    // The rows now stand one place lower, the player's row where the climb ended.
    if (_playerItem && _climbFrom > _climbTarget) {
        // Removing the player first does not shift the target, which lies above it. From 5 to 2,
        // the order A B C D E P becomes A B P C D E, and the row names are then matched to the new
        // positions.
        _listItem.erase(_listItem.begin() + _climbFrom);
        _listItem.insert(_listItem.begin() + _climbTarget, _playerItem);
        for (size_t i = 0; i < _listItem.size(); ++i)
            _listItem[i]->SetName("Row" + std::to_string(i));
    }
    _curIndexPlayer = _climbTarget;
    UserData* user = UserData::Instance();
    // Stored before RunProgress, which reads the rank from UserData to fill the bar and find a
    // reached milestone.
    if (user && _playerItem)
        user->SetIndexCurLeaderboard(_playerItem->GetRank());
    if (progressGift)
        progressGift->RunProgress(PROGRESS_SECONDS);
    if (user)
        LeaderboardRules::SendReachTopEvent(user->IndexCurLeaderboard());
    // The buttons stay blocked for one more wait. The sequence is kept in _climb, so rebuilding
    // the board stops it as well.
    _climb = engine::Sequence::Create();
    _climb.AppendInterval(CLIMB_WAIT);
    _climb.AppendCallback([this] { _isRunFxUpRank = false; });
    _climb.SetTarget(this);
}

void PopupLeaderboard::ShowPodium() {
    if (!topLeaderboard)
        return;
    std::vector<UserLeaderBoardData> top;
    // When the first row has rank 1, the window reaches the top and its rows are used, which may
    // include the player. Otherwise the places come from the end of the full list, where the best
    // users are: with 100 entries, 99, 98 and 97.
    if (!_listItem.empty() && _listItem.front()->GetRank() == 1) {
        for (size_t i = 0; i < _listItem.size() && i < 3; ++i)
            top.push_back(_listItem[i]->GetInfoDataItem());
    } else {
        for (size_t i = 0; i < 3 && i < _listUserLeaderboard.size(); ++i)
            top.push_back(_listUserLeaderboard[_listUserLeaderboard.size() - 1 - i]);
    }
    topLeaderboard->InitTop3(top);
}

// During the climb a click only makes its sound. Otherwise the popup hides and rebuilds the normal
// board at once, so the new rank becomes the remembered start for the next climb, and the battle
// opens after the loading step or directly without a game manager.
void PopupLeaderboard::OnClickBattle() {
    PlaySound(Configs::SOUND_INDEX::BUTTON);
    if (_isRunFxUpRank)
        return;
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_btn_battle_popup");
    OnHide(nullptr);
    InitListLeaderboard(DEFAULT_ROWS);
    NimbrelSDK::MediationManager* ads = NimbrelSDK::MediationManager::Instance();
    const bool ready = ads && ads->IsInterstitialReady();
    // The callback may come after this popup is gone; the life token is tested before any member
    // is used.
    if (GameManager* manager = GameManager::Exists() ? GameManager::Instance() : nullptr)
        manager->ShowLoadingAdsInter(ready, [this, life = LifeToken()] {
            if (!life.expired())
                OnShowingBattle();
        });
    else
        OnShowingBattle();
}

// The battle screen is switched first and the transition follows without a callback, unlike the
// way home, which switches inside it.
void PopupLeaderboard::OnShowingBattle() {
    if (MainView* view = MainView::Exists() ? MainView::Instance() : nullptr)
        view->ShowBattle();
    GameManager* manager = GameManager::Exists() ? GameManager::Instance() : nullptr;
    if (manager && manager->TransitionEffect())
        manager->TransitionEffect()->MoveIn(nullptr, TRANSITION_SECONDS);
}

// During the climb the popup stays open and only the click sound plays. The normal board just
// closes; the battle board goes on through the loading step to the home screen and the rating
// popup, and asks for a new banner without waiting for them.
void PopupLeaderboard::OnClickClose() {
    if (_isRunFxUpRank) {
        PlaySound(Configs::SOUND_INDEX::BUTTON);
        return;
    }
    Popup::OnClickClose();
    if (!_isShowLbInWinBattle)
        return;
    NimbrelSDK::SDKManager::AddTrackingEvent("ev_btn_home_popup");
    NimbrelSDK::MediationManager* ads = NimbrelSDK::MediationManager::Instance();
    const bool ready = ads && ads->IsInterstitialReady();
    if (GameManager* manager = GameManager::Exists() ? GameManager::Instance() : nullptr)
        manager->ShowLoadingAdsInter(ready, [this, life = LifeToken()] {
            if (!life.expired())
                OnShowingRating();
        });
    else
        OnShowingRating();
    if (NimbrelSDK::AdMobBanner* banner = NimbrelSDK::AdMobBanner::Instance())
        banner->LoadAd(NimbrelSDK::BANNER_TYPE::COLLAPSIBLE, false);
}

void PopupLeaderboard::OnShowingRating() {
    // Home and the rating popup do not need this popup, so they are shown even when it is gone;
    // only the rebuild of the normal board depends on the life token. Without a transition the
    // same steps run at once.
    auto goHome = [this, life = LifeToken()] {
        if (MainView* view = MainView::Exists() ? MainView::Instance() : nullptr)
            view->ShowHome(FromToHome::Battle);
        if (UIManager* ui = UIManager::Instance())
            ui->ShowPopupRating();
        if (!life.expired())
            InitListLeaderboard(DEFAULT_ROWS);
    };
    GameManager* manager = GameManager::Exists() ? GameManager::Instance() : nullptr;
    if (manager && manager->TransitionEffect())
        manager->TransitionEffect()->MoveIn(goHome, TRANSITION_SECONDS);
    else
        goHome();
}
