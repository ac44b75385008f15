/*
 * Reads the fake ranking, places the player in it and tracks the ranks they climb past.
 * BuildWindow finds the player's place with PlayerListIndex and lets ExtendWindow add the stronger
 * rows; ExtendWindow can be called again later with a larger row count, because the window
 * remembers where it stopped. MilestoneTrack needs Init before Fill or Reach, and calls Init
 * itself once its last milestone is reached. SendReachTopEvent keeps its sent marks in UserData.
 */
#include "game/progression/LeaderboardRules.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

#include "game/data/UserData.h"
#include "sdk/SDKManager.h"

namespace LeaderboardRules {

namespace {
constexpr const char* kTag = "Leaderboard";

// A missing key gives 0, and so does a value of another type, including a number written with a
// decimal point.
int IntField(const nlohmann::json& entry, const char* key) {
    const auto it = entry.find(key);
    return it != entry.end() && it->is_number_integer() ? it->get<int>() : 0;
}
}  // namespace

std::vector<UserLeaderBoardData> ReadLeaderboard(const nlohmann::json& doc) {
    std::vector<UserLeaderBoardData> list;
    const auto data = doc.is_object() ? doc.find("ListData") : doc.end();
    if (!doc.is_object() || data == doc.end() || !data->is_array()) {
        LOG_WARN(kTag, "the leaderboard data has no \"ListData\" list");
        return list;
    }
    for (const auto& entry : *data) {
        if (!entry.is_object())
            continue;
        UserLeaderBoardData row;
        row.userRank = IntField(entry, "userRank");
        row.userAvatar = IntField(entry, "userAvatar");
        row.numHeart = IntField(entry, "numHeart");
        if (const auto name = entry.find("userName"); name != entry.end() && name->is_string())
            row.userName = name->get<std::string>();
        list.push_back(std::move(row));
    }
    return list;
}

// Counts from the weakest entry and stops at the first stronger one, so the list must be
// ascending. Hearts 10, 20, 20, 30 with a player at 20 give 3.
int PlayerListIndex(const std::vector<UserLeaderBoardData>& list, int hearts) {
    int index = 0;
    while (index < static_cast<int>(list.size()) && list[static_cast<size_t>(index)].numHeart <= hearts)
        ++index;
    return index;
}

LeaderboardWindow BuildWindow(const std::vector<UserLeaderBoardData>& list, int hearts, int numShow,
                              UserLeaderBoardData player) {
    LeaderboardWindow window;
    const int index = PlayerListIndex(list, hearts);
    // The player takes up a place, so weaker entries rank one lower than they would alone. With
    // index 5 and numShow 5, entries 3 and 4 get ranks 997 and 996, the player 995, and
    // ExtendWindow gives entries 5 and 6 ranks 994 and 993.
    for (int i = std::max(index - numShow / 2, 0); i < index; ++i) {
        UserLeaderBoardData row = list[static_cast<size_t>(i)];
        row.userRank = RANK_OFFSET - i;
        row.isPlayer = false;
        window.rows.push_back(row);
    }
    player.userRank = RANK_OFFSET - index;
    player.numHeart = hearts;
    player.isPlayer = true;
    window.playerIndex = static_cast<int>(window.rows.size());
    window.rows.push_back(player);
    // The stronger entries start at `index`; near the top there are fewer of them than rows left.
    window.lastIndexInsert = index;
    ExtendWindow(window, list, numShow);
    return window;
}

// Rows go on the end, so playerIndex stays valid. The list must be the one the window was built
// from, as lastIndexInsert is a position in it.
void ExtendWindow(LeaderboardWindow& window, const std::vector<UserLeaderBoardData>& list, int numShow) {
    const int size = static_cast<int>(list.size());
    while (static_cast<int>(window.rows.size()) < numShow && window.lastIndexInsert < size) {
        UserLeaderBoardData row = list[static_cast<size_t>(window.lastIndexInsert)];
        row.userRank = RANK_OFFSET - 1 - window.lastIndexInsert;
        row.isPlayer = false;
        window.rows.push_back(row);
        ++window.lastIndexInsert;
    }
}

int FindRightIndex(const std::vector<int>& heartsTopFirst, int playerPosition, int hearts) {
    // The start is clamped to the last row, and an empty list skips the loop. For hearts 50, 40,
    // 30, 20, position 3 and 35 hearts, the search stops at 40 and returns 2.
    for (int i = std::min(playerPosition, static_cast<int>(heartsTopFirst.size()) - 1); i >= 0; --i)
        if (heartsTopFirst[static_cast<size_t>(i)] > hearts)
            return i + 1;
    return 0;
}

int StepOfRank(int rank) {
    if (rank > 100)
        return 50;
    if (rank <= 10)
        return 1;
    return 10;
}

void MilestoneTrack::Init(int storedRank, int labelCount) {
    _storedRank = storedRank;
    _labelCount = labelCount;
    // The unranked 1000 is counted as 999 for the base and as itself for the start.
    const int r = storedRank == RANK_OFFSET ? RANK_OFFSET - 1 : storedRank;
    const int step = StepOfRank(r);
    // The largest multiple of the step not above r (floor, for ranks at or below 0 too).
    const int base = (r >= 0 ? r / step : -((-r + step - 1) / step)) * step;
    // The start lies one step above the base, so the first milestone is not above the stored rank:
    // 430 gives base 400, start 450 and first milestone 400.
    _start = base + StepOfRank(storedRank);
    _milestones.clear();
    int m = _start;
    for (int i = 0; i < labelCount; ++i) {
        // The step is looked up again at each milestone, so it shrinks on the way up: from a start
        // of 150 the labels are 100, 90, 80.
        m -= StepOfRank(m);
        _milestones.push_back(m);
    }
    _next = 0;
}

float MilestoneTrack::Fill(int rank) const {
    // Without milestones there is no span to divide by. With start 450 and last milestone 350,
    // rank 400 fills half the bar.
    if (_milestones.empty() || _start == _milestones.back())
        return 0.0f;
    return static_cast<float>(_start - rank) / static_cast<float>(_start - _milestones.back());
}

std::optional<int> MilestoneTrack::Reach(int rank) {
    if (_next >= static_cast<int>(_milestones.size()) || _milestones[static_cast<size_t>(_next)] < rank)
        return std::nullopt;
    // Copied out first, because Init below clears the list.
    const int reached = _milestones[static_cast<size_t>(_next)];
    ++_next;
    if (_next >= static_cast<int>(_milestones.size()))
        Init(rank, _labelCount);
    return reached;
}

std::string SendReachTopEvent(int rank) {
    UserData* user = UserData::Instance();
    if (!user)
        return {};
    struct Top {
        int rank;
        const char* event;
        bool (UserData::*sent)() const;
        void (UserData::*mark)(bool);
    };
    // Ordered from the easiest rank to the hardest, and a call sends one event at most. A player
    // at rank 80 with nothing sent yet gets 950, 900, 500 and 100 over four calls.
    static constexpr Top kTops[] = {
        {950, "ev_leaderboard_top_950", &UserData::IsLogEventTop950, &UserData::SetIsLogEventTop950},
        {900, "ev_leaderboard_top_900", &UserData::IsLogEventTop900, &UserData::SetIsLogEventTop900},
        {500, "ev_leaderboard_top_500", &UserData::IsLogEventTop500, &UserData::SetIsLogEventTop500},
        {100, "ev_leaderboard_top_100", &UserData::IsLogEventTop100, &UserData::SetIsLogEventTop100},
        {10, "ev_leaderboard_top_10", &UserData::IsLogEventTop10, &UserData::SetIsLogEventTop10},
    };
    for (const Top& top : kTops) {
        if (rank <= top.rank && !(user->*top.sent)()) {
            (user->*top.mark)(true);
            NimbrelSDK::SDKManager::AddTrackingEvent(top.event);
            return top.event;
        }
    }
    return {};
}

}  // namespace LeaderboardRules
