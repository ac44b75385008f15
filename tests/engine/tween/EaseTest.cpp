/*
 * Checks the easing curves at two levels. The table test calls EaseValue directly and compares
 * each built-in curve with precomputed values, at the ends and beyond them too. The remaining
 * tests run curves through real tweens, moving time by hand with Step, to show which curve a tween
 * uses: the default, a custom function, or whichever was set last.
 */
#include <gtest/gtest.h>

#include <array>

#include "TweenFixture.h"
#include "engine/tween/Ease.h"

namespace engine::testing {
namespace {

struct EaseCase {
    Ease ease;
    const char* name;
    std::array<float, 5> expected;  // at t = 0, 0.25, 0.5, 0.75, 1
};
// GoogleTest finds this overload through the argument's namespace, so it must stay beside
// EaseCase; without it, failures would print the parameter as raw bytes.
void PrintTo(const EaseCase& c, std::ostream* os) {
    *os << c.name;
}

// Values from the closed-form definitions (Penner's equations: Back s = 1.70158,
// InOut s * 1.525; Elastic period 0.3, InOut 0.45; Bounce 7.5625 / 2.75), not from
// the implementation.
const EaseCase kEaseTable[] = {
    {Ease::Linear, "Linear", {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}},
    {Ease::InSine, "InSine", {0.0f, 0.07612047f, 0.2928932f, 0.6173166f, 1.0f}},
    {Ease::OutSine, "OutSine", {0.0f, 0.3826834f, 0.7071068f, 0.9238795f, 1.0f}},
    {Ease::InOutSine, "InOutSine", {0.0f, 0.1464466f, 0.5f, 0.8535534f, 1.0f}},
    {Ease::InQuad, "InQuad", {0.0f, 0.0625f, 0.25f, 0.5625f, 1.0f}},
    {Ease::OutQuad, "OutQuad", {0.0f, 0.4375f, 0.75f, 0.9375f, 1.0f}},
    {Ease::InOutQuad, "InOutQuad", {0.0f, 0.125f, 0.5f, 0.875f, 1.0f}},
    {Ease::InCubic, "InCubic", {0.0f, 0.015625f, 0.125f, 0.421875f, 1.0f}},
    {Ease::OutCubic, "OutCubic", {0.0f, 0.578125f, 0.875f, 0.984375f, 1.0f}},
    {Ease::InOutCubic, "InOutCubic", {0.0f, 0.0625f, 0.5f, 0.9375f, 1.0f}},
    {Ease::InBack, "InBack", {0.0f, -0.06413656f, -0.0876975f, 0.1825903f, 1.0f}},
    {Ease::OutBack, "OutBack", {0.0f, 0.8174097f, 1.087697f, 1.064137f, 1.0f}},
    {Ease::InOutBack, "InOutBack", {0.0f, -0.09968184f, 0.5f, 1.099682f, 1.0f}},
    {Ease::InCirc, "InCirc", {0.0f, 0.03175416f, 0.1339746f, 0.3385622f, 1.0f}},
    {Ease::OutCirc, "OutCirc", {0.0f, 0.6614378f, 0.8660254f, 0.9682458f, 1.0f}},
    {Ease::InOutCirc, "InOutCirc", {0.0f, 0.0669873f, 0.5f, 0.9330127f, 1.0f}},
    {Ease::InExpo, "InExpo", {0.0f, 0.005524272f, 0.03125f, 0.1767767f, 1.0f}},
    {Ease::OutExpo, "OutExpo", {0.0f, 0.8232233f, 0.96875f, 0.9944757f, 1.0f}},
    {Ease::InOutExpo, "InOutExpo", {0.0f, 0.015625f, 0.5f, 0.984375f, 1.0f}},
    {Ease::InElastic, "InElastic", {0.0f, -0.005524272f, -0.015625f, 0.08838835f, 1.0f}},
    {Ease::OutElastic, "OutElastic", {0.0f, 0.9116117f, 1.015625f, 1.005524f, 1.0f}},
    {Ease::InOutElastic, "InOutElastic", {0.0f, 0.01196944f, 0.5f, 0.9880306f, 1.0f}},
    {Ease::InBounce, "InBounce", {0.0f, 0.02734375f, 0.234375f, 0.5273438f, 1.0f}},
    {Ease::OutBounce, "OutBounce", {0.0f, 0.4726562f, 0.765625f, 0.9726562f, 1.0f}},
    {Ease::InOutBounce, "InOutBounce", {0.0f, 0.1171875f, 0.5f, 0.8828125f, 1.0f}},
};

class EaseTable : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseTable, MatchesDefinitionAtKeyPoints) {
    const EaseCase& c = GetParam();
    // These must stay in the same order as the columns of `expected`, as the two are paired by
    // index.
    const float points[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (size_t i = 0; i < 5; ++i) {
        // The tolerance covers float rounding and the roughly seven digits kept in the table.
        EXPECT_NEAR(EaseValue(c.ease, points[i]), c.expected[i], 2e-6f) << c.name << " at t=" << points[i];
    }
    // The ends are exact, so a tween lands on its target value.
    EXPECT_EQ(EaseValue(c.ease, 0.0f), 0.0f) << c.name;
    // Exact equality is stricter than the check above: 0.999999 would pass there but fail here.
    EXPECT_EQ(EaseValue(c.ease, 1.0f), 1.0f) << c.name;
    // Outside 0..1 the curve holds its end.
    EXPECT_EQ(EaseValue(c.ease, -0.5f), 0.0f) << c.name;
    EXPECT_EQ(EaseValue(c.ease, 1.5f), 1.0f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(AllCurves, EaseTable, ::testing::ValuesIn(kEaseTable),
                         [](const ::testing::TestParamInfo<EaseCase>& info) {
                             // The curve's name becomes the end of the test's name, so each must
                             // be unique and hold only letters, digits or underscores.
                             return std::string(info.param.name);
                         });

using EaseInTween = TweenTest;

TEST_F(EaseInTween, DefaultIsOutQuadAndCustomCurveIsUsedUnpinned) {
    float plain = 0.0f;
    float custom = 0.0f;
    float punch = 0.0f;
    // All three go from 0 to 1 in one second, so each value equals its curve's output. At half
    // time, OutQuad gives 1 - 0.5 * 0.5 = 0.75, the cube 0.125, and the last curve 0.5 * 0.5 * 4 =
    // 1.
    Tween::To(&plain, 1.0f, 1.0f);
    Tween::To(&custom, 1.0f, 1.0f).SetEase([](float t) { return t * t * t; });
    // A custom curve may end away from 1: it is not pinned like the built-in ones.
    Tween::To(&punch, 1.0f, 1.0f).SetEase([](float t) { return t * (1.0f - t) * 4.0f; });
    Step(0.5f);
    EXPECT_FLOAT_EQ(plain, 0.75f);
    EXPECT_FLOAT_EQ(custom, 0.125f);
    EXPECT_FLOAT_EQ(punch, 1.0f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(plain, 1.0f);
    EXPECT_FLOAT_EQ(custom, 1.0f);
    // At t = 1 the curve gives 1 * 0 * 4 = 0, so the finished tween rests at its start value, not
    // its target.
    EXPECT_FLOAT_EQ(punch, 0.0f);
}

TEST_F(EaseInTween, SettingABuiltInCurveReplacesACustomOne) {
    float value = 0.0f;
    Tween::To(&value, 1.0f, 1.0f).SetEase([](float) { return 0.0f; }).SetEase(Ease::InQuad);
    Step(0.5f);
    // 0.25 is 0.5 squared and rules out the alternatives: the constant curve would leave 0, and
    // the default OutQuad would give 0.75.
    EXPECT_FLOAT_EQ(value, 0.25f);
}

}  // namespace
}  // namespace engine::testing
