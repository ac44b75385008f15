// Prefab loading from a temp asset folder: node fields, nested prefabs,
// Bind, Clone, and load errors that name the prefab and the node path.
#include <gtest/gtest.h>

#include "TestAssets.h"
#include "engine/resources/Prefab.h"
#include "engine/resources/PrefabJson.h"
#include "engine/resources/Resources.h"
#include "engine/testing/ScopedRunContext.h"

using engine::Node;
using engine::Prefab;
using engine::Resources;
using engine::Vec2;
using testassets::LogCapture;
using testassets::TempFolder;

namespace {

// TypeName gives the same string that SetUpTestSuite registers, which is also what "type" holds in
// the JSON.
class Label : public Node {
public:
    Label() : Node("Label") {}
    const char* TypeName() const override { return "TestLabel"; }
    // A prop of the wrong type is reported through the context and fails the whole load: "size":
    // "big" on node L under R gives an error with R/L and props.size in it.
    void ApplyProps(const nlohmann::json& props, engine::PrefabContext& context) override {
        text = engine::PropString(props, "text", text, context);
        size = engine::PropFloat(props, "size", size, context);
    }
    std::string text;
    float size = 10;
};

// Binds Body/Label as a Label, and optionally Body/Icon.
class Panel : public Node {
public:
    Panel() : Node("Panel") {}
    // Runs as part of loading, once the children exist. A required child that is missing or of
    // another type fails the load, while a missing optional one leaves its pointer null.
    void Bind(engine::PrefabBinder& binder) override {
        binder.Bind(this, "Body/Label", label);
        binder.BindOptional(this, "Body/Icon", icon);
    }
    // Both point at nodes owned by the tree below this panel, so they are good only as long as
    // that tree lives.
    Label* label = nullptr;
    Node* icon = nullptr;
};

class PrefabTest : public testing::Test {
protected:
    // Types must be known before a prefab names them. The suite derived from this fixture inherits
    // this function and runs it again, so registering the same name twice has to stay harmless.
    static void SetUpTestSuite() {
        Prefab::RegisterType<Node>("Node");
        Prefab::RegisterType<Label>("TestLabel");
        Prefab::RegisterType<Panel>("TestPanel");
    }
    // Instantiate takes only a name and an error string, so the Resources over the temp folder
    // reach it through the run context. There is no device, as nothing here draws.
    PrefabTest() : res(assets.Str(), nullptr) { run.Use(&res); }
    // The name serves as both the file path, with .json added, and the prefab path. Writing comes
    // first so that Instantiate finds the file.
    std::unique_ptr<Node> Load(const std::string& name, const std::string& json, std::string* error) {
        assets.Write(name + ".json", json);
        return Prefab::Instantiate(name, error);
    }

    // The order of these three matters: res is built from the folder's path, and run, which is
    // given a pointer to res, is destroyed before it.
    TempFolder assets{"prefab"};
    Resources res;
    engine::ScopedRunContext run;
};

TEST_F(PrefabTest, FieldsReachTheNodes) {
    std::string error;
    auto root = Load("Popups/Shop", R"({
        "type": "TestPanel", "name": "Shop", "rect": {"size": [400, 200]},
        "children": [
          {"name": "Body", "stretch": [10, 20, 30, 40], "rect": {"pivot": [0, 1]}, "alpha": 0.5, "seeThrough": true,
           "children": [
             {"type": "TestLabel", "name": "Label", "color": "#FF000080", "active": false,
              "props": {"text": "Hello", "size": 32},
              "rect": {"anchor": [1, 0], "anchorMax": [1, 1], "pos": [-5, 6], "scale": [2, 3], "rotation": 15}}]}]})",
                     &error);
    ASSERT_TRUE(root) << error;
    auto* panel = dynamic_cast<Panel*>(root.get());
    ASSERT_TRUE(panel);
    // The label is inactive in the JSON, yet binding still finds it.
    ASSERT_TRUE(panel->label);
    EXPECT_EQ(panel->icon, nullptr);
    Node* body = root->Find("Body");
    // Stretch keeps the pivot the rect gave: the insets still hold.
    EXPECT_EQ(body->Rect().pivot, (Vec2{0, 1}));
    // The root is 400 by 200 and centred on the origin, so it starts at -200, -100. The first two
    // insets move the start to -200 + 10 = -190 and -100 + 20 = -80; all four shrink the size to
    // 400 - 10 - 30 = 360 and 200 - 20 - 40 = 140.
    engine::Rect r = body->WorldRect();
    EXPECT_NEAR(r.x, -190, 1e-3);
    EXPECT_NEAR(r.y, -80, 1e-3);
    EXPECT_NEAR(r.w, 360, 1e-3);
    EXPECT_NEAR(r.h, 140, 1e-3);
    EXPECT_FLOAT_EQ(body->alpha, 0.5f);
    Label* label = panel->label;
    EXPECT_EQ(label->text, "Hello");
    EXPECT_FLOAT_EQ(label->size, 32);
    EXPECT_FALSE(label->ActiveSelf());
    // The eight hex digits are read in the order red, green, blue, alpha: full red at alpha 0x80.
    EXPECT_EQ(label->color, engine::Color::FromRgba(0xFF000080));
    EXPECT_EQ(label->Rect().anchorMin, (Vec2{1, 0}));
    EXPECT_EQ(label->Rect().anchorMax, (Vec2{1, 1}));
    EXPECT_EQ(label->Rect().anchoredPosition, (Vec2{-5, 6}));
    EXPECT_EQ(label->Rect().localScale, (Vec2{2, 3}));
    EXPECT_FLOAT_EQ(label->Rect().localRotation, 15);
    // Body sees through: the label answers its short path too, and a copy keeps that.
    EXPECT_EQ(root->Find("Label"), label);
    // Body is not the root of its file, and the flag must come through on the copy's own root.
    std::unique_ptr<Node> bodyCopy = body->Clone();
    ASSERT_TRUE(bodyCopy);
    EXPECT_TRUE(bodyCopy->SeeThrough());
    EXPECT_FALSE(root->SeeThrough());
}

TEST_F(PrefabTest, NestedPrefabTakesOverrides) {
    // The root's own name, BadgeRoot, differs from the names given by the references, which shows
    // below that the reference's name wins.
    assets.Write("Parts/Badge.json", R"({"name": "BadgeRoot", "rect": {"size": [50, 50]},
        "children": [{"type": "TestLabel", "name": "Count", "props": {"text": "0"}}]})");
    std::string error;
    // The first reference uses a backslash and the second a slash; both must reach the same file.
    auto root = Load("Screens/Home", R"({"name": "Home", "children": [
        {"prefab": "Parts\\Badge", "name": "Badge", "rect": {"pos": [5, 6]}, "props": {}},
        {"prefab": "Parts/Badge", "name": "Badge2", "children": [{"name": "Extra"}]}]})",
                     &error);
    ASSERT_TRUE(root) << error;
    Node* badge = root->Find("Badge");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->Rect().anchoredPosition, (Vec2{5, 6}));
    EXPECT_EQ(badge->Rect().sizeDelta, (Vec2{50, 50}))
        << "fields the reference leaves alone come from the prefab";
    EXPECT_EQ(root->FindAs<Label>("Badge/Count")->text, "0");
    // Children listed on a reference are added to those of the prefab, not put in their place:
    // Badge2 has both Count and Extra.
    EXPECT_NE(root->Find("Badge2/Count"), nullptr);
    EXPECT_NE(root->Find("Badge2/Extra"), nullptr);

    // A clone of a nested instance rebuilds it with the same overrides.
    std::unique_ptr<Node> copy = badge->Clone();
    ASSERT_TRUE(copy);
    // The copy takes the reference's name and position, not the BadgeRoot and default position
    // found in the file.
    EXPECT_EQ(copy->Name(), "Badge");
    EXPECT_EQ(copy->Rect().anchoredPosition, (Vec2{5, 6}));
    EXPECT_NE(copy->Find("Count"), nullptr);
}

TEST_F(PrefabTest, CloneRebuildsFromSourceWithRuntimeTransform) {
    std::string error;
    auto root = Load("Rows/Row", R"({"type": "TestPanel", "name": "Row",
        "children": [{"name": "Body", "children": [{"type": "TestLabel", "name": "Label", "props": {"text": "x"}}]}]})",
                     &error);
    ASSERT_TRUE(root) << error;
    // These changes to the root itself are carried over to the copy: name, rect, colour, alpha and
    // active state.
    root->SetName("Row7");
    root->Rect().anchoredPosition = {1, 2};
    root->Rect().localScale = {3, 3};
    root->color = engine::Color(0.5f, 0.5f, 0.5f);
    root->alpha = 0.25f;
    root->SetActive(false);
    // Changes below the root are not carried over. The copy gets its children from the prefab, so
    // this text and the added node are lost.
    root->FindAs<Label>("Body/Label")->text = "changed at run time";
    root->Add<Node>("AddedLater");

    std::unique_ptr<Node> copy = root->Clone();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Name(), "Row7");
    EXPECT_EQ(copy->Rect().anchoredPosition, (Vec2{1, 2}));
    EXPECT_EQ(copy->Rect().localScale, (Vec2{3, 3}));
    EXPECT_EQ(copy->color, root->color);
    EXPECT_FLOAT_EQ(copy->alpha, 0.25f);
    EXPECT_FALSE(copy->ActiveSelf());
    EXPECT_EQ(copy->Find("AddedLater"), nullptr);
    auto* panel = dynamic_cast<Panel*>(copy.get());
    ASSERT_TRUE(panel && panel->label) << "the copy is bound like a fresh load";
    // The original's label now reads "changed at run time", so "x" also shows that the copy's
    // pointer leads to its own label and not to the original's.
    EXPECT_EQ(panel->label->text, "x");

    // A child of a prefab clones on its own too.
    std::unique_ptr<Node> body = root->Find("Body")->Clone();
    ASSERT_TRUE(body);
    EXPECT_NE(body->Find("Label"), nullptr);

    LogCapture log;
    // A node made directly in code has no prefab to rebuild from, so Clone returns null and logs
    // the node's name.
    Node plain("Plain");
    EXPECT_EQ(plain.Clone(), nullptr);
    EXPECT_TRUE(log.Has({"Plain", "not built from a prefab"}));
}

// One broken prefab with the texts its error must hold. The pieces are fragments, so the wording
// around them may change without breaking a case.
struct ErrorCase {
    const char* label;
    const char* json;
    std::vector<std::string> pieces;  // every one must appear in the error
};

// GoogleTest finds this by argument lookup, so it must stay in the same namespace as ErrorCase.
// Without it, failures would print the parameter as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.label;
}

// Inherits the temp folder and Load. Each case gets a new fixture, so all of them can write the
// same Bad/Case.json.
class PrefabErrors : public PrefabTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(PrefabErrors, LoadFailsNamingPrefabAndPath) {
    const ErrorCase& c = GetParam();
    LogCapture log;
    std::string error;
    auto root = Load("Bad/Case", c.json, &error);
    EXPECT_EQ(root, nullptr);
    for (const auto& piece : c.pieces)
        EXPECT_NE(error.find(piece), std::string::npos) << piece << " in: " << error;
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the error begins with the prefab's name.
    EXPECT_EQ(error.rfind("Bad/Case: ", 0), 0u) << error;
    EXPECT_TRUE(log.Has({"Prefab", "Bad/Case"}));
}

// Paths run from the root's name down to the faulty node, with "?" for a node whose name can't be
// read. A null alpha counts as a wrong type, not as an absent field. In the wrong-type bind case,
// Label has no "type", so it is a plain Node. The last case holds two faults in sibling nodes and
// expects both, so loading must go on after the first one.
INSTANTIATE_TEST_SUITE_P(
    Prefab, PrefabErrors,
    testing::Values(
        ErrorCase{"unknown type",
                  R"({"name": "R", "children": [{"type": "NoSuchWidget", "name": "W"}]})",
                  {"R/W", "unknown type 'NoSuchWidget'"}},
        ErrorCase{"type not a string", R"({"name": "R", "type": 5})", {"R", "'type' must be a type name"}},
        ErrorCase{"name not a string",
                  R"({"name": "R", "children": [{"name": 7}]})",
                  {"R/?", "'name' must be a string"}},
        ErrorCase{
            "node not an object", R"({"name": "R", "children": [5]})", {"R/?", "node is not an object"}},
        ErrorCase{"children not a list",
                  R"({"name": "R", "children": {"name": "A"}})",
                  {"'children' must be an array"}},
        ErrorCase{"rect not an object", R"({"name": "R", "rect": [1, 2]})", {"'rect' must be an object"}},
        ErrorCase{"short vector",
                  R"({"name": "R", "children": [{"name": "A", "rect": {"pos": [1]}}]})",
                  {"R/A", "rect.pos must be [x, y]"}},
        ErrorCase{
            "text in a vector", R"({"name": "R", "rect": {"size": ["1", 2]}})", {"rect.size must be [x, y]"}},
        ErrorCase{"misspelt rect key",
                  R"({"name": "R", "rect": {"anchorMn": [0, 0]}})",
                  {"unknown rect field 'anchorMn'"}},
        ErrorCase{"rotation not a number",
                  R"({"name": "R", "rect": {"rotation": "90"}})",
                  {"rect.rotation must be a number"}},
        ErrorCase{"bad stretch", R"({"name": "R", "stretch": [1, 2]})", {"'stretch' must be"}},
        ErrorCase{"bad colour", R"({"name": "R", "color": "#12345"})", {"'color' must be"}},
        ErrorCase{"bad colour channel", R"({"name": "R", "color": [1, "0", 0]})", {"'color' must be"}},
        ErrorCase{
            "active not a boolean", R"({"name": "R", "active": "yes"})", {"'active' must be true or false"}},
        ErrorCase{"seeThrough not a boolean",
                  R"({"name": "R", "seeThrough": 1})",
                  {"'seeThrough' must be true or false"}},
        ErrorCase{"alpha not a number", R"({"name": "R", "alpha": null})", {"'alpha' must be a number"}},
        ErrorCase{"props not an object", R"({"name": "R", "props": 3})", {"'props' must be an object"}},
        ErrorCase{
            "prop of the wrong type",
            R"({"name": "R", "children": [{"type": "TestLabel", "name": "L", "props": {"size": "big"}}]})",
            {"R/L", "props.size must be a number"}},
        ErrorCase{"missing child at bind",
                  R"({"type": "TestPanel", "name": "P", "children": [{"name": "Body"}]})",
                  {"P/Body/Label", "missing child"}},
        ErrorCase{
            "child of the wrong type at bind",
            R"({"type": "TestPanel", "name": "P", "children": [{"name": "Body", "children": [{"name": "Label"}]}]})",
            {"P/Body/Label", "wrong type"}},
        ErrorCase{"nested prefab missing",
                  R"({"name": "R", "children": [{"prefab": "Parts/Nowhere", "name": "N"}]})",
                  {"R/N", "prefab 'Parts/Nowhere' cannot be loaded"}},
        ErrorCase{"prefab path not a string",
                  R"({"name": "R", "children": [{"prefab": 3}]})",
                  {"'prefab' must be a path"}},
        ErrorCase{
            "several problems at once",
            R"({"name": "R", "children": [{"type": "Nope1", "name": "A"}, {"type": "Nope2", "name": "B"}]})",
            {"R/A", "Nope1", "R/B", "Nope2"}}),
    [](const testing::TestParamInfo<ErrorCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "unknown type" becomes
        // unknown_type. Names must also be unique: two labels that differ only in punctuation
        // would clash.
        std::string name;
        // The cast is needed because isalnum is undefined for negative char values.
        for (const char* p = info.param.label; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(PrefabTest, NestedErrorsNameBothPrefabs) {
    assets.Write("Parts/Broken.json",
                 R"({"name": "BrokenRoot", "children": [{"type": "Ghost", "name": "G"}]})");
    std::string error;
    EXPECT_EQ(Load("Screens/Uses",
                   R"({"name": "Uses", "children": [{"prefab": "Parts/Broken", "name": "Slot"}]})", &error),
              nullptr);
    // The message reads from outside in: the outer prefab, the path to the reference in it, the
    // inner prefab, the path in that one, then the fault. Each level puts its own part in front.
    EXPECT_NE(error.find("Screens/Uses: Uses/Slot: Parts/Broken: BrokenRoot/G: unknown type 'Ghost'"),
              std::string::npos)
        << error;
}

TEST_F(PrefabTest, NestedCycleIsAnErrorNotAHang) {
    // Together with the file below this closes the ring: A loads B, and B asks for A while A is
    // still loading.
    assets.Write("Loop/B.json", R"({"name": "B", "children": [{"prefab": "Loop/A", "name": "BackToA"}]})");
    // A refers to B twice: without cycle detection this doubles at every level.
    std::string error;
    auto root = Load(
        "Loop/A",
        R"({"name": "A", "children": [{"prefab": "Loop/B", "name": "B1"}, {"prefab": "Loop/B", "name": "B2"}]})",
        &error);
    EXPECT_EQ(root, nullptr);
    EXPECT_NE(error.find("prefab cycle: Loop/A -> Loop/B -> Loop/A"), std::string::npos) << error;
    // The message also says which reference led into the ring, here B1.
    EXPECT_NE(error.find("A/B1"), std::string::npos) << error;

    // The backslash spelling must count as the same prefab, or the loop would not be noticed on
    // the first return.
    assets.Write("Loop/Self.json", R"({"name": "S", "children": [{"prefab": "Loop\\Self"}]})");
    EXPECT_EQ(Prefab::Instantiate("Loop/Self", &error), nullptr);
    EXPECT_NE(error.find("prefab cycle: Loop/Self -> Loop/Self"), std::string::npos) << error;
}

TEST_F(PrefabTest, DeepButFiniteNestingLoads) {
    // Level i holds level i+1; 10 levels are a legitimate layout.
    for (int i = 0; i < 10; ++i) {
        // Level 9 gets no children and so ends the chain. Level 0 comes out as name "L0" with one
        // child that refers to Deep/L1 under the name "Next".
        std::string next =
            i < 9 ? R"(, "children": [{"prefab": "Deep/L)" + std::to_string(i + 1) + R"(", "name": "Next"}])"
                  : "";
        assets.Write("Deep/L" + std::to_string(i) + ".json",
                     R"({"name": "L)" + std::to_string(i) + "\"" + next + "}");
    }
    std::string error;
    auto root = Prefab::Instantiate("Deep/L0", &error);
    ASSERT_TRUE(root) << error;
    // Nine steps, since L0 is the root itself. Each nested root answers to "Next", the name given
    // by its reference, and not to L1 to L9.
    EXPECT_NE(root->Find("Next/Next/Next/Next/Next/Next/Next/Next/Next"), nullptr);
}

TEST_F(PrefabTest, MissingOrMalformedFile) {
    LogCapture log;
    std::string error;
    EXPECT_EQ(Prefab::Instantiate("Popups\\Nowhere", &error), nullptr);
    // Compared whole: with no file there is no node, so the message has no node path, and the path
    // shows with slashes although it was asked for with a backslash.
    EXPECT_EQ(error, "prefab 'Popups/Nowhere' cannot be loaded");
    assets.Write("Popups/Torn.json", R"({"name": )");
    EXPECT_EQ(Prefab::Instantiate("Popups/Torn", &error), nullptr);
    EXPECT_TRUE(log.Has({"Popups/Torn", "not valid JSON"}));
    // This one parses as JSON, so it gets past the syntax check and fails where the root node is
    // read.
    assets.Write("Popups/List.json", R"([1, 2])");
    EXPECT_EQ(Prefab::Instantiate("Popups/List", &error), nullptr);
    EXPECT_NE(error.find("node is not an object"), std::string::npos) << error;
}

}  // namespace
