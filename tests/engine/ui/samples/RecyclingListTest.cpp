#include "engine/samples/RecyclingList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/resources/Prefab.h"
#include "engine/samples/Samples.h"
#include "engine/scene/Scene.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"

namespace engine {
namespace {

// A 500-unit viewport over rows 100 high with 20 between them and 10 above the first.
class RecyclingListTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEngineTypes();
        RegisterSampleTypes();
        auto json = std::make_shared<const nlohmann::json>(nlohmann::json::parse(R"({
            "type": "RecyclingList", "name": "List", "rect": {"size": [600, 500]},
            "props": {"rowCount": 200, "rowHeight": 100, "spacing": 20, "padding": 10},
            "children": [{"name": "Content"},
                         {"name": "RowTemplate", "children": [{"type": "Text", "name": "Label"}]}]
        })"));
        std::string error;
        std::unique_ptr<Node> node = Prefab::InstantiateJson(json, "Test/List", &error);
        ASSERT_TRUE(node) << error;
        list = dynamic_cast<RecyclingList*>(scene.Root()->AddChild(std::move(node)));
        list->bindRow = [](Node* row, int index) {
            row->FindAs<Text>("Label")->SetText(std::to_string(index));
        };
        list->Refresh();
    }
    // Scrolls so the content's top is `scrolled` units above the viewport's top, and lays out.
    void ScrollTo(float scrolled) {
        list->Content()->Rect().anchoredPosition.y = scrolled;
        LayoutTree(scene.Root());
    }
    // Every shown row sits at its index's place and shows its index.
    void ExpectRowsMatchTheirIndices() {
        auto [first, last] = list->VisibleRange();
        for (int i = first; i <= last; ++i) {
            Node* row = list->RowAt(i);
            ASSERT_TRUE(row) << i;
            EXPECT_TRUE(row->IsActiveInHierarchy()) << i;
            EXPECT_EQ(row->Name(), "Row" + std::to_string(i));
            EXPECT_EQ(row->FindAs<Text>("Label")->GetText(), std::to_string(i));
            EXPECT_FLOAT_EQ(row->Rect().anchoredPosition.y, -(10.0f + i * 120.0f)) << i;
        }
        int active = 0;
        for (size_t c = 0; c < list->Content()->ChildCount(); ++c)
            active += list->Content()->Child(c)->ActiveSelf();
        EXPECT_EQ(active, last - first + 1) << "rows out of view are recycled";
    }

    Scene scene;
    RecyclingList* list = nullptr;
};

TEST_F(RecyclingListTest, ShowsExactlyTheRowsOverlappingTheViewport) {
    struct Case {
        float scrolled;
        int first, last;
    } cases[] = {
        {0, 0, 4},          // row 4 starts at 490, row 5 at 610
        {-80, 0, 3},        // pulled down past the top: row 4 starts at 570
        {109, 0, 4},        // the last unit of row 0 (which ends at 110)
        {110, 1, 4},        // row 0 just left; row 5 starts at 610, the view's bottom
        {111, 1, 5},        // row 5 starts at 610 < 611
        {119.5f, 1, 5},     // in the gap after row 0
        {23500, 195, 199},  // the last rows
        {24500, 199, 199},  // pulled past the end
    };
    for (const Case& c : cases) {
        ScrollTo(c.scrolled);
        EXPECT_EQ(list->VisibleRange(), std::make_pair(c.first, c.last)) << c.scrolled;
        ExpectRowsMatchTheirIndices();
    }
    EXPECT_FLOAT_EQ(list->Content()->Size().y, 10 * 2 + 200 * 100 + 199 * 20);
}

TEST_F(RecyclingListTest, RowNodesFollowTheViewportNotTheRowCount) {
    auto scrollThrough = [&] {
        for (float y = 0; y < list->Content()->Size().y; y += 37)
            ScrollTo(y);
    };
    scrollThrough();
    int built = list->BuiltRows();
    EXPECT_LE(built, 6) << "a 500-unit view shows at most 6 rows of 120";
    list->SetRowCount(20000);
    scrollThrough();
    EXPECT_EQ(list->BuiltRows(), built);
    ExpectRowsMatchTheirIndices();

    // Fewer rows than the view holds: the surplus goes back to the pool.
    list->SetRowCount(2);
    ScrollTo(0);
    EXPECT_EQ(list->VisibleRange(), std::make_pair(0, 1));
    ExpectRowsMatchTheirIndices();
    list->SetRowCount(0);
    ScrollTo(0);
    EXPECT_EQ(list->RowAt(0), nullptr);
}

TEST(RecyclingListPrefab, AMissingTemplateFailsTheLoad) {
    RegisterEngineTypes();
    RegisterSampleTypes();
    auto json = std::make_shared<const nlohmann::json>(nlohmann::json::parse(
        R"({"type": "RecyclingList", "name": "List", "children": [{"name": "Content"}]})"));
    std::string error;
    EXPECT_EQ(Prefab::InstantiateJson(json, "Test/NoTemplate", &error), nullptr);
    EXPECT_NE(error.find("List/RowTemplate: missing child"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
