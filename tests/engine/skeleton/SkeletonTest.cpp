/*
 * Tests the skeleton runtime without drawing: bone transforms, skins, the setup pose, the parser's
 * refusals and loading from disk. JSON is parsed into skeleton data, and a Skeleton built on that
 * data holds the pose, the current skin and what each slot shows. Tests change this state through
 * the skeleton or directly on a bone or slot, then read it back. World transforms come from an
 * explicit call, so UpdateWorldTransform stands between a change and a reading of world positions.
 * Loaded data sits in a cache that outlives a single test, so the loading fixture clears it before
 * and after.
 */
#include "engine/skeleton/Skeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "SkeletonTestUtil.h"
#include "engine/resources/Resources.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/testing/ScopedRunContext.h"

using nlohmann::json;
using namespace engine;
using skeltest::LogCatcher;
using skeltest::ParseOrFail;

namespace {

// ---- world transforms

struct ChainCase {
    // Becomes part of the gtest name, so it must be unique and use only ASCII letters and digits.
    const char* name;
    float rootRotation;
    Vec2 rootScale;
    // The rotation of a swings b but does not move a itself: in ParentRotated, a stays at (10, 0)
    // while b's offset of 5 turns upwards to give (10, 5).
    float aX, aRotation;
    float bX;
    float skeletonX, skeletonY;
    bool flipX;
    Vec2 expectA;  // world origin of bone a
    Vec2 expectB;  // world origin of bone b
    float expectBRotation;
};

class BoneChain : public testing::TestWithParam<ChainCase> {};

TEST_P(BoneChain, WorldPositionsFollowTheParentChain) {
    const ChainCase& c = GetParam();
    json doc = {{"bones",
                 {{{"name", "root"},
                   {"rotation", c.rootRotation},
                   {"scaleX", c.rootScale.x},
                   {"scaleY", c.rootScale.y}},
                  {{"name", "a"}, {"parent", "root"}, {"x", c.aX}, {"rotation", c.aRotation}},
                  {{"name", "b"}, {"parent", "a"}, {"x", c.bX}}}}};
    SkeletonDataPtr data = ParseOrFail(doc);
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    skeleton.x = c.skeletonX;
    skeleton.y = c.skeletonY;
    skeleton.flipX = c.flipX;
    // Placement and flip have to be set before this call, which works them into the world
    // transforms read below.
    skeleton.UpdateWorldTransform();
    Vec2 a = skeleton.FindBone("a")->WorldPosition();
    Vec2 b = skeleton.FindBone("b")->WorldPosition();
    EXPECT_NEAR(a.x, c.expectA.x, 1e-3f);
    EXPECT_NEAR(a.y, c.expectA.y, 1e-3f);
    EXPECT_NEAR(b.x, c.expectB.x, 1e-3f);
    EXPECT_NEAR(b.y, c.expectB.y, 1e-3f);
    EXPECT_NEAR(skeleton.FindBone("b")->WorldRotation(), c.expectBRotation, 1e-3f);
}

// In RootRotatedChildCounterRotated the root turns (10, 0) into (0, 10), and a's -90 cancels that
// turn, so b lies 5 along plain x, at (5, 10). In NonUniformRootScale b's offset is already turned
// to (0, 5) when the x scale of 2 applies, so only a's 10 grows, to 20. In FlippedX the x values
// change sign, but b's axis points straight up and mirrors onto itself, so its rotation stays 90.
INSTANTIATE_TEST_SUITE_P(
    Skeleton, BoneChain,
    testing::Values(
        ChainCase{"Plain", 0, {1, 1}, 10, 0, 5, 0, 0, false, {10, 0}, {15, 0}, 0},
        ChainCase{"ParentRotated", 0, {1, 1}, 10, 90, 5, 0, 0, false, {10, 0}, {10, 5}, 90},
        ChainCase{"RootScaled", 0, {2, 2}, 10, 0, 5, 0, 0, false, {20, 0}, {30, 0}, 0},
        ChainCase{"RootRotatedChildCounterRotated", 90, {1, 1}, 10, -90, 5, 0, 0, false, {0, 10}, {5, 10}, 0},
        // Non-uniform root scale stretches only x, after the child's rotation.
        ChainCase{"NonUniformRootScale", 0, {2, 1}, 10, 90, 5, 0, 0, false, {20, 0}, {20, 5}, 90},
        ChainCase{"SkeletonPlaced", 0, {1, 1}, 10, 0, 5, 100, 50, false, {110, 50}, {115, 50}, 0},
        ChainCase{"FlippedX", 0, {1, 1}, 10, 90, 5, 0, 0, true, {-10, 0}, {-10, 5}, 90}),
    [](const testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

// ---- a small doll: body, hair, hat

json DollDocument() {
    // The hair slot names an attachment that the default skin lacks, so it is empty until a hair
    // skin is set. The hat slot names none, so setting Hat01 does not fill it, although that skin
    // offers two. Hair01 and Hair02 share slot and name but differ in path, which shows which one
    // won.
    return {{"bones", {{{"name", "root"}}, {{"name", "head"}, {"parent", "root"}, {"y", 100}}}},
            {"slots",
             {{{"name", "body"}, {"bone", "root"}, {"attachment", "body"}},
              {{"name", "hair"}, {"bone", "head"}, {"color", "#FF000080"}, {"attachment", "hair"}},
              {{"name", "hat"}, {"bone", "head"}, {"attachment", nullptr}}}},
            {"skins",
             {{"default", {{"body", {{"body", {{"width", 100}, {"height", 200}}}}}}},
              {"Hair/Hair01", {{"hair", {{"hair", {{"width", 80}, {"height", 40}, {"path", "Hair/H1"}}}}}}},
              {"Hair/Hair02", {{"hair", {{"hair", {{"width", 90}, {"height", 50}, {"path", "Hair/H2"}}}}}}},
              {"Hat/Hat01",
               {{"hat",
                 {{"hat", {{"width", 60}, {"height", 30}}}, {"cap", {{"width", 20}, {"height", 10}}}}}}}}}};
}

TEST(SkinComposition, LaterSkinsOverrideEarlierForTheSameSlotAndName) {
    SkeletonDataPtr data = ParseOrFail(DollDocument());
    ASSERT_TRUE(data);
    int hair = data->FindSlotIndex("hair");
    // A composed skin hands out the same attachment objects as the skins it was built from, so
    // comparing addresses tells the two hairs apart.
    const RegionAttachment* h1 = data->FindSkin("Hair/Hair01")->GetAttachment(hair, "hair");
    const RegionAttachment* h2 = data->FindSkin("Hair/Hair02")->GetAttachment(hair, "hair");

    Skin forward("forward");
    forward.AddSkin(*data->FindSkin("Hair/Hair01"));
    forward.AddSkin(*data->FindSkin("Hair/Hair02"));
    forward.AddSkin(*data->FindSkin("Hat/Hat01"));
    EXPECT_EQ(forward.GetAttachment(hair, "hair"), h2);
    // Entries are keyed by slot and name: 1 + 1 + 2 go in, and the second hair takes the first
    // one's place.
    EXPECT_EQ(forward.Count(), 3u);  // hair once, hat and cap

    Skin backward("backward");
    backward.AddSkin(*data->FindSkin("Hair/Hair02"));
    backward.AddSkin(*data->FindSkin("Hair/Hair01"));
    EXPECT_EQ(backward.GetAttachment(hair, "hair"), h1);

    // Composing copies: the data's own skins are untouched.
    EXPECT_EQ(data->FindSkin("Hair/Hair01")->Count(), 1u);
}

TEST(SkinComposition, MissingSkinAnswersNullAndIsLoggedOncePerName) {
    SkeletonDataPtr data = ParseOrFail(DollDocument());
    ASSERT_TRUE(data);
    // Two lookups of Hair99 may log one line between them, while a different missing name still
    // gets its own.
    LogCatcher log;
    EXPECT_EQ(data->FindSkin("Hair/Hair99"), nullptr);
    EXPECT_EQ(data->FindSkin("Hair/Hair99"), nullptr);
    EXPECT_EQ(data->FindSkin("Mask/Mask01"), nullptr);
    EXPECT_EQ(log.Count("Hair/Hair99"), 1);
    EXPECT_EQ(log.Count("Mask/Mask01"), 1);

    Skeleton skeleton(data);
    ASSERT_TRUE(skeleton.SetSkin("Hair/Hair01"));
    EXPECT_FALSE(skeleton.SetSkin("Hair/Hair99"));
    EXPECT_EQ(skeleton.GetSkin(), data->FindSkin("Hair/Hair01"));  // unchanged
}

TEST(SkinComposition, SetSkinResolvesSlotsAgainstTheNewSkinThenTheDefault) {
    SkeletonDataPtr data = ParseOrFail(DollDocument());
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    Slot* hair = skeleton.FindSlot("hair");
    Slot* body = skeleton.FindSlot("body");
    // No skin: only the default skin answers, so the hair slot is empty but keeps its name.
    EXPECT_EQ(hair->attachment, nullptr);
    EXPECT_EQ(hair->attachmentName, "hair");
    ASSERT_NE(body->attachment, nullptr);

    // SetSkin looks the slots' names up again, in the new skin and then in the default one. The
    // name kept by the empty hair slot is what lets it fill here.
    skeleton.SetSkin(data->FindSkin("Hair/Hair01"));
    ASSERT_NE(hair->attachment, nullptr);
    EXPECT_EQ(hair->attachment->path, "Hair/H1");
    EXPECT_NE(body->attachment, nullptr);  // from the default skin

    skeleton.SetSkin(data->FindSkin("Hair/Hair02"));
    EXPECT_EQ(hair->attachment->path, "Hair/H2");

    skeleton.SetSkin(data->FindSkin("Hat/Hat01"));
    EXPECT_EQ(hair->attachment, nullptr);  // this skin has no hair

    skeleton.SetSkin(nullptr);
    EXPECT_EQ(hair->attachment, nullptr);
    EXPECT_NE(body->attachment, nullptr);
}

TEST(SetupPose, RestoresSlotAttachmentsAndColours) {
    SkeletonDataPtr data = ParseOrFail(DollDocument());
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    Skin composed;
    composed.AddSkin(*data->FindSkin("Hair/Hair01"));
    composed.AddSkin(*data->FindSkin("Hat/Hat01"));
    // The skeleton is given an address, so composed has to stay alive while slots are resolved
    // through it, as in the reset below.
    skeleton.SetSkin(&composed);

    Slot* hair = skeleton.FindSlot("hair");
    Slot* hat = skeleton.FindSlot("hat");
    EXPECT_EQ(hair->color, Color::FromRgba(0xFF000080));
    EXPECT_EQ(hat->attachment, nullptr);  // no setup attachment

    // These calls put both slots opposite to their setup pose, hat filled and hair bare, so the
    // reset has to work in both directions.
    ASSERT_TRUE(skeleton.SetAttachment("hat", "cap"));
    ASSERT_TRUE(skeleton.SetAttachment("hair", ""));
    hair->color = Color{0, 1, 0, 1};
    EXPECT_EQ(hat->attachment->name, "cap");
    EXPECT_EQ(hair->attachment, nullptr);

    // Setup names are resolved through the current skin, which the reset leaves in place: hair
    // returns as Hair/H1, an attachment the default skin does not have.
    skeleton.SetSlotsToSetupPose();
    EXPECT_EQ(hat->attachment, nullptr);
    EXPECT_TRUE(hat->attachmentName.empty());
    ASSERT_NE(hair->attachment, nullptr);
    EXPECT_EQ(hair->attachment->path, "Hair/H1");
    EXPECT_EQ(hair->color, Color::FromRgba(0xFF000080));
}

TEST(SetupPose, SetAttachmentRefusesUnknownSlotsAndNames) {
    SkeletonDataPtr data = ParseOrFail(DollDocument());
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    skeleton.SetSkin(data->FindSkin("Hat/Hat01"));
    LogCatcher log;
    // The two calls fail for different reasons: there is no slot called tail, and Hat01 offers
    // only hat and cap for the hat slot. Each logs one error.
    EXPECT_FALSE(skeleton.SetAttachment("tail", "hat"));
    EXPECT_FALSE(skeleton.SetAttachment("hat", "crown"));
    EXPECT_EQ(skeleton.FindSlot("hat")->attachment, nullptr);
    EXPECT_EQ(log.Errors(), 2);
}

TEST(SetupPose, BonesReturnToTheirSetupValues) {
    SkeletonDataPtr data = ParseOrFail(DollDocument());
    ASSERT_TRUE(data);
    Skeleton skeleton(data);
    Bone* head = skeleton.FindBone("head");
    // These writes go straight to the pose; y keeps the 100 from the document. With the root
    // unrotated at the origin, the reset pose puts head at (0, 100).
    head->rotation = 45;
    head->x = 7;
    head->scaleY = 3;
    skeleton.SetBonesToSetupPose();
    skeleton.UpdateWorldTransform();
    EXPECT_EQ(head->rotation, 0);
    EXPECT_EQ(head->x, 0);
    EXPECT_EQ(head->scaleY, 1);
    EXPECT_EQ(head->WorldPosition(), Vec2(0, 100));
}

// ---- parsing

struct BadDocument {
    const char* name;
    json document;
    const char* mentions;  // a piece of the error message
};

class SkeletonParseErrors : public testing::TestWithParam<BadDocument> {};

TEST_P(SkeletonParseErrors, AnswerNullWithAMessageNamingThePlace) {
    std::string error;
    // No file is read here. The second argument is a label that has to turn up in the message, so
    // that a bad document can be traced.
    EXPECT_EQ(SkeletonData::Parse(GetParam().document, "Doll/Front", &error), nullptr);
    EXPECT_NE(error.find("Doll/Front"), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
}

json WithBones(json extra) {
    json doc = {{"bones", {{{"name", "root"}}, {{"name", "arm"}, {"parent", "root"}}}},
                {"slots", {{{"name", "s"}, {"bone", "arm"}}}}};
    // update replaces whole top-level keys: an extra slots array takes the place of slot s, while
    // skins and animations join the valid bones and slot. A case can thus add a single mistake.
    doc.update(extra);
    return doc;
}

// A parent has to come before its child, so ParentDeclaredLater fails although b exists.
// KeysOutOfOrder steps from time 1 back to 0.5. BezierXOutsideUnitSquare gives its first control
// point an x of 1.5: x stands for time between two keys, and outside 0 to 1 the curve could have
// several values at one time.
INSTANTIATE_TEST_SUITE_P(
    Skeleton, SkeletonParseErrors,
    testing::Values(
        BadDocument{"NotAnObject", json::array(), "document"},
        BadDocument{"NoBones", json{{"slots", json::array()}}, "bones"},
        BadDocument{"BoneWithoutName", json{{"bones", {{{"x", 1}}}}}, "bones[0]"},
        BadDocument{"ParentDeclaredLater",
                    json{{"bones", {{{"name", "a"}, {"parent", "b"}}, {{"name", "b"}}}}},
                    "not an earlier bone"},
        BadDocument{"DuplicateBone", json{{"bones", {{{"name", "a"}}, {{"name", "a"}}}}}, "duplicate"},
        BadDocument{"BoneNumberIsText", json{{"bones", {{{"name", "a"}, {"rotation", "90"}}}}}, "rotation"},
        BadDocument{"SlotOnMissingBone", WithBones({{"slots", {{{"name", "s"}, {"bone", "leg"}}}}}), "leg"},
        BadDocument{"SlotColourMalformed",
                    WithBones({{"slots", {{{"name", "s"}, {"bone", "arm"}, {"color", "red"}}}}}), "color"},
        BadDocument{"SkinOnMissingSlot", WithBones({{"skins", {{"x", {{"nope", json::object()}}}}}}),
                    "skins.x.nope"},
        BadDocument{"AttachmentNegativeSize",
                    WithBones({{"skins", {{"x", {{"s", {{"a", {{"width", -1}}}}}}}}}}), "skins.x.s.a"},
        BadDocument{"AttachmentPathNotText", WithBones({{"skins", {{"x", {{"s", {{"a", {{"path", 3}}}}}}}}}}),
                    "path"},
        BadDocument{
            "KeysOutOfOrder",
            WithBones({{"animations",
                        {{"idle", {{"bones", {{"arm", {{"rotate", {{{"time", 1}}, {{"time", 0.5}}}}}}}}}}}}}),
            "time order"},
        BadDocument{
            "UnknownTimeline",
            WithBones({{"animations", {{"idle", {{"bones", {{"arm", {{"shear", {{{"time", 0}}}}}}}}}}}}}),
            "shear"},
        BadDocument{
            "BezierXOutsideUnitSquare",
            WithBones(
                {{"animations",
                  {{"idle",
                    {{"bones", {{"arm", {{"rotate", {{{"time", 0}, {"curve", {1.5, 0, 0.5, 1}}}}}}}}}}}}}}),
            "curve"},
        BadDocument{
            "UnknownCurveName",
            WithBones({{"animations",
                        {{"idle",
                          {{"bones", {{"arm", {{"rotate", {{{"time", 0}, {"curve", "ease"}}}}}}}}}}}}}),
            "ease"},
        BadDocument{
            "SlotColourKeyWithoutColour",
            WithBones({{"animations", {{"idle", {{"slots", {{"s", {{"color", {{{"time", 0}}}}}}}}}}}}}),
            "color"},
        BadDocument{
            "AnimationOnMissingBone",
            WithBones({{"animations", {{"idle", {{"bones", {{"leg", {{"rotate", {{{"time", 0}}}}}}}}}}}}}),
            "leg"}),
    [](const testing::TestParamInfo<BadDocument>& info) { return std::string(info.param.name); });

class SkeletonLoad : public testing::Test {
protected:
    void SetUp() override {
        SkeletonData::ClearCache();
        // These tests parse text and draw nothing, so Resources gets no device.
        _resources = std::make_unique<Resources>(_folder.path.string(), nullptr);
        _run.Use(_resources.get());
    }
    void TearDown() override { SkeletonData::ClearCache(); }
    skeltest::TempFolder _folder;
    std::unique_ptr<Resources> _resources;
    engine::ScopedRunContext _run;
};

TEST_F(SkeletonLoad, LoadsThroughResourcesAndSharesOneInstance) {
    _folder.Write("Doll/Front.json", DollDocument().dump());
    // The backslash spelling is normalised to Doll/Front, which serves as the data's name and
    // finds the same cached object. Callers leave out the .json extension.
    SkeletonDataPtr first = SkeletonData::Load("Doll\\Front");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Name(), "Doll/Front");
    EXPECT_EQ(first->Slots().size(), 3u);
    EXPECT_EQ(SkeletonData::Load("Doll/Front").get(), first.get());
}

TEST_F(SkeletonLoad, MalformedOrMissingFilesAreLoggedWithTheirNameAndAnswerNull) {
    _folder.Write("Doll/Broken.json", "{\"bones\": [ {\"name\": \"root\"} ");
    _folder.Write("Doll/Wrong.json",
                  R"({"bones": [{"name": "root"}], "slots": [{"name": "s", "bone": "hip"}]})");
    // The brackets balance, so this is well-formed JSON, 200 arrays deep and with no object at the
    // top. Its refusal cannot rest on bad syntax, as it does for Broken.
    _folder.Write("Doll/Deep.json", std::string(200, '[') + std::string(200, ']'));
    for (const char* path : {"Doll/Broken", "Doll/Wrong", "Doll/Deep", "Doll/Absent"}) {
        // A new catcher for each path keeps one file's log lines from satisfying another's checks.
        // Doll/Absent is not written above and serves as the missing file.
        LogCatcher log;
        EXPECT_EQ(SkeletonData::Load(path), nullptr) << path;
        EXPECT_GE(log.Count(path), 1) << path;
        EXPECT_GE(log.Errors(), 1) << path;
    }
}

TEST_F(SkeletonLoad, TheGallerySampleParsesWithTwoComposableSkinsAndAnIdleLoop) {
    // Opens the sample in the source tree rather than the temporary folder, so the content file
    // itself is checked.
    std::ifstream in(std::string(DOLL_SOURCE_DIR) + "/content/layouts/Samples/SampleSkeleton.json");
    ASSERT_TRUE(in) << "sample missing";
    // The false argument turns parse exceptions off. Bad syntax gives a discarded value, which the
    // next line reports as a failure.
    json doc = json::parse(in, nullptr, false);
    ASSERT_FALSE(doc.is_discarded());
    SkeletonDataPtr data = ParseOrFail(doc, "Samples/SampleSkeleton");
    ASSERT_TRUE(data);
    const Animation* idle = data->FindAnimation("animation");
    ASSERT_NE(idle, nullptr);
    EXPECT_GT(idle->duration, 0);
    int nonDefault = 0;
    // Empty skins are left out because they would change nothing when composed, and the default
    // one because it answers without being chosen.
    for (const auto& [name, skin] : data->Skins())
        nonDefault += name != "default" && skin->Count() > 0 ? 1 : 0;
    EXPECT_GE(nonDefault, 2);
}

}  // namespace
