// Checks on the text tables shipped as they are (content/data): the rules the
// game relies on but never checks at run time.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

json ReadData(const std::string& path) {
    std::ifstream in(std::string(DOLL_SOURCE_DIR) + "/content/data/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str(), nullptr, false);
}

bool Trimmed(const std::string& s) {
    return !s.empty() && !std::isspace(static_cast<unsigned char>(s.front())) &&
           !std::isspace(static_cast<unsigned char>(s.back()));
}

// Rows are found by task id as list position; the advancing steps stop at these maxima.
TEST(DataTables, TaskCatalogueHoldsTheEightTasksInIdOrder) {
    const json doc = ReadData("Json/TaskData.json");
    ASSERT_TRUE(doc.is_object());
    const json& tasks = doc.value("itemTaskList", json::array());
    ASSERT_EQ(tasks.size(), 8u);
    for (size_t id = 0; id < tasks.size(); ++id) {
        SCOPED_TRACE("task " + std::to_string(id));
        EXPECT_EQ(tasks[id].value("taskId", -1), static_cast<int>(id));
        EXPECT_TRUE(Trimmed(tasks[id].value("taskName", "")));
        EXPECT_EQ(tasks[id].value("taskMaxProgress", -1), id == 4 ? 5 : 1);
    }
}

// The leaderboard finds the player's row by name, so no rival may carry the
// name a new player starts with ("Player"); none is blank or padded.
TEST(DataTables, FakeNamesAreNeverBlankNorThePlayersDefault) {
    const json doc = ReadData("Json/ListName.json");
    ASSERT_TRUE(doc.is_object());
    const json& list = doc.value("listName", json::array());
    ASSERT_GE(list.size(), 1000u);
    for (const json& entry : list) {
        const std::string name = entry.value("name", "");
        EXPECT_TRUE(Trimmed(name)) << "'" << name << "'";
        std::string folded;
        for (char c : name)
            folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_NE(folded, "player") << "a rival named like a new player";
    }
}

TEST(DataTables, CrowdCommentsAreManyAndDistinctInEveryLanguage) {
    const json doc = ReadData("Json/ListComment.json");
    ASSERT_TRUE(doc.is_object());
    const json& comments = doc.value("comments", json::array());
    EXPECT_GE(comments.size(), 60u);
    std::array<std::set<std::string>, 5> seen;
    for (const json& c : comments) {
        ASSERT_TRUE(c.is_array() && c.size() == seen.size())
            << c << ": English, Vietnamese, Chinese, Russian, Hindi";
        for (size_t lang = 0; lang < seen.size(); ++lang) {
            ASSERT_TRUE(c[lang].is_string()) << c;
            const std::string text = c[lang].get<std::string>();
            EXPECT_TRUE(Trimmed(text)) << c;
            EXPECT_TRUE(seen[lang].insert(text).second) << text << " repeats";
        }
    }
}

}  // namespace
