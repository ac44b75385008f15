// The simulated ranking without a screen: the player slotted into the fake
// list by hearts, the window of rows around them, the after-battle extension,
// the climb's target, the milestone ranks and the one-time top-rank events.
//
// The fake list is ascending by hearts: its first entry is the weakest (rank
// 999), its last the leader. The player's row is marked as the player's own,
// so a rival sharing the player's name is never taken for them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct UserLeaderBoardData {
    int userRank = 0;
    int userAvatar = 0;
    std::string userName;
    int numHeart = 0;
    bool isPlayer = false;
    bool operator==(const UserLeaderBoardData&) const = default;
};

// Rows in ascending order (weakest first), the player's among them.
struct LeaderboardWindow {
    std::vector<UserLeaderBoardData> rows;
    int playerIndex = -1;
    // Index in the fake list of the first entry above the window.
    int lastIndexInsert = 0;

    const UserLeaderBoardData& Player() const { return rows[static_cast<size_t>(playerIndex)]; }
    // The player's position counted from the top row (0).
    int PlayerPositionFromTop() const { return static_cast<int>(rows.size()) - 1 - playerIndex; }
};

namespace LeaderboardRules {

constexpr int RANK_OFFSET = 1000;
constexpr const char* DATA_FILE = "Json/DataLeaderBoard";

// The "ListData" array of the data file; an entry that is not an object is skipped and missing
// fields read as 0 or empty. Anything else gives an empty list (logged).
std::vector<UserLeaderBoardData> ReadLeaderboard(const nlohmann::json& doc);
constexpr float CLIMB_STEP_SECONDS = 0.1f;

// Entries whose hearts are at most `hearts`: ties rank below the player.
int PlayerListIndex(const std::vector<UserLeaderBoardData>& list, int hearts);

// numShow / 2 weaker entries (fewer at the bottom, where more above fill the window), the player,
// then stronger entries up to numShow rows, cut at the leader. `player` gives the avatar and name.
LeaderboardWindow BuildWindow(const std::vector<UserLeaderBoardData>& list, int hearts, int numShow,
                              UserLeaderBoardData player);
// Appends the entries above the window until it holds numShow rows or reaches the leader.
void ExtendWindow(LeaderboardWindow& window, const std::vector<UserLeaderBoardData>& list, int numShow);

// Over rows listed top first: from the player's position upwards, the position just below the
// first row with more hearts than `hearts`; 0 when none has more.
int FindRightIndex(const std::vector<int>& heartsTopFirst, int playerPosition, int hearts);

// Distance between milestones at rank r: 50 above 100, 10 from 100 to 11, 1 from 10 up.
int StepOfRank(int rank);

// The milestone ranks on the bar, worked out from the stored rank.
class MilestoneTrack {
public:
    void Init(int storedRank, int labelCount);
    // The bar's fill for a rank, 0 to 1 between the start and the last milestone.
    float Fill(int rank) const;
    // The next milestone when `rank` has reached it (it is then counted and the next one waits);
    // the track starts over once its last milestone is passed. At most one a call.
    std::optional<int> Reach(int rank);

    int Start() const { return _start; }
    const std::vector<int>& Milestones() const { return _milestones; }
    // Position in Milestones() of the next milestone to reach.
    int NextIndex() const { return _next; }

private:
    int _storedRank = RANK_OFFSET;
    int _labelCount = 0;
    int _start = 0;
    std::vector<int> _milestones;
    int _next = 0;
};

// Sends the first top-rank event whose rank is reached and that was never sent, and marks it sent.
// The event's name, or empty when none was due.
std::string SendReachTopEvent(int rank);

}  // namespace LeaderboardRules
