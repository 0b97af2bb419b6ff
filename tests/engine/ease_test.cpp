/*
 * Checks the easing curves in two ways: against a table of reference values, and by properties
 * that hold whatever the formula, such as exact ends, scaling by duration and the mirror between
 * in and out curves. The last test covers the names, from curve to text and back, and the fallback
 * with its log line. The tests don't depend on each other's order; the one thing they could leave
 * behind is the log sink, which is put back where it is used.
 */
#include "engine/ease.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/log.h"

namespace {

using engine::Ease;
using engine::Evaluate;

// One row of the table. The values pair by position with the sample points in the test below, so a
// change to either order or count must be made in both.
struct CurveCase {
    Ease ease;
    std::array<float, 5> values;  // at u = 0.1, 0.3, 0.5, 0.7, 0.9
};

// Reference values worked out from the curves' written formulas.
const CurveCase kCases[] = {
    {Ease::Linear, {0.1f, 0.3f, 0.5f, 0.7f, 0.9f}},
    {Ease::InQuad, {0.01f, 0.09f, 0.25f, 0.49f, 0.81f}},
    {Ease::OutQuad, {0.19f, 0.51f, 0.75f, 0.91f, 0.99f}},
    {Ease::InOutQuad, {0.02f, 0.18f, 0.5f, 0.82f, 0.98f}},
    {Ease::InCubic, {0.001f, 0.027f, 0.125f, 0.343f, 0.729f}},
    {Ease::OutCubic, {0.271f, 0.657f, 0.875f, 0.973f, 0.999f}},
    {Ease::InQuart, {0.0001f, 0.0081f, 0.0625f, 0.2401f, 0.6561f}},
    {Ease::OutQuart, {0.3439f, 0.7599f, 0.9375f, 0.9919f, 0.9999f}},
    {Ease::InSine, {0.01231166f, 0.1089935f, 0.2928932f, 0.5460095f, 0.8435655f}},
    {Ease::OutSine, {0.1564345f, 0.4539905f, 0.7071068f, 0.8910065f, 0.9876883f}},
    {Ease::InCirc, {0.005012563f, 0.0460608f, 0.1339746f, 0.2858572f, 0.5641101f}},
    {Ease::OutCirc, {0.4358899f, 0.7141428f, 0.8660254f, 0.9539392f, 0.9949874f}},
    {Ease::InExpo, {0.001953125f, 0.0078125f, 0.03125f, 0.125f, 0.5f}},
    {Ease::OutExpo, {0.5f, 0.875f, 0.96875f, 0.9921875f, 0.9980469f}},
    {Ease::InOutExpo, {0.001953125f, 0.03125f, 0.5f, 0.96875f, 0.9980469f}},
    {Ease::InBack, {-0.01431422f, -0.08019954f, -0.0876975f, 0.09286774f, 0.591172f}},
    {Ease::OutBack, {0.408828f, 0.9071323f, 1.087697f, 1.0802f, 1.014314f}},
    {Ease::InOutBack, {-0.03751855f, -0.07883348f, 0.5f, 1.078833f, 1.037519f}},
    {Ease::OutBounce, {0.075625f, 0.680625f, 0.765625f, 0.930625f, 0.988125f}},
    {Ease::InBounce, {0.011875f, 0.069375f, 0.234375f, 0.319375f, 0.924375f}},
    {Ease::InOutBounce, {0.03f, 0.045f, 0.5f, 0.955f, 0.97f}},
    {Ease::OutElastic, {1.84614f, 0.875f, 0.9783663f, 1.013221f, 0.9980469f}},
};

// Evaluate is called without a duration here, so the time is already the share of the curve. For
// example, InOutQuad at 0.3 is 2 * 0.3 * 0.3 = 0.18.
TEST(EaseTest, CurveValuesMatchTheirFormulas) {
    const float us[5] = {0.1f, 0.3f, 0.5f, 0.7f, 0.9f};
    for (const CurveCase& c : kCases)
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(Evaluate(c.ease, us[i]), c.values[size_t(i)], 2e-6f)
                << engine::EaseName(c.ease) << " at u = " << us[i];
}

// The comparison is exact, with no tolerance, so a finished animation rests on its target.
// Exponential curves show why this matters: InExpo is 2^(10(u - 1)), which at 0 would leave 2^-10,
// about 0.001, instead of 0.
TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    for (int i = 0; i < engine::kEaseCount; ++i) {
        // The cast relies on the enumerators running from 0 to kEaseCount - 1 without gaps.
        const Ease e = Ease(i);
        for (float d : {1.f, 0.3f, 5.f}) {
            EXPECT_EQ(Evaluate(e, 0.f, d), 0.f) << engine::EaseName(e) << " d = " << d;
            EXPECT_EQ(Evaluate(e, d, d), 1.f) << engine::EaseName(e) << " d = " << d;
        }
    }
}

// A time of 1.25 in a duration of 2.5 must equal 0.5 in the default one. The tolerance is wider
// than the table's, as scaling the time adds rounding.
TEST(EaseTest, TimeIsNormalisedByTheDuration) {
    // Elastic's period is a share of the duration, so the curve has the same shape at any length.
    for (Ease e : {Ease::OutQuad, Ease::InOutExpo, Ease::OutElastic, Ease::InElastic, Ease::InOutElastic, Ease::OutBounce})
        for (float u : {0.13f, 0.5f, 0.81f})
            EXPECT_NEAR(Evaluate(e, u * 2.5f, 2.5f), Evaluate(e, u), 1e-5f) << engine::EaseName(e);
}

// With no length there is no share to compute, so a zero or negative duration counts as finished,
// even at time 0 where other durations give 0.
TEST(EaseTest, ZeroDurationGivesTheEnd) {
    EXPECT_EQ(Evaluate(Ease::InQuad, 0.f, 0.f), 1.f);
    EXPECT_EQ(Evaluate(Ease::OutElastic, 0.f, -1.f), 1.f);
}

TEST(EaseTest, InOutCurvesPassThroughTheMiddle) {
    for (Ease e : {Ease::InOutSine, Ease::InOutQuad, Ease::InOutCubic, Ease::InOutQuart, Ease::InOutQuint,
                   Ease::InOutExpo, Ease::InOutCirc, Ease::InOutBack, Ease::InOutBounce})
        EXPECT_NEAR(Evaluate(e, 0.5f), 0.5f, 1e-6f) << engine::EaseName(e);
}

TEST(EaseTest, InCurvesMirrorTheirOutCurves) {
    const std::pair<Ease, Ease> pairs[] = {{Ease::InSine, Ease::OutSine},     {Ease::InQuad, Ease::OutQuad},
                                           {Ease::InCubic, Ease::OutCubic},   {Ease::InQuart, Ease::OutQuart},
                                           {Ease::InQuint, Ease::OutQuint},   {Ease::InCirc, Ease::OutCirc},
                                           {Ease::InBack, Ease::OutBack},     {Ease::InBounce, Ease::OutBounce}};
    for (auto [in, out] : pairs)
        for (float u : {0.1f, 0.35f, 0.6f, 0.95f})
            EXPECT_NEAR(Evaluate(in, u), 1 - Evaluate(out, 1 - u), 1e-5f) << engine::EaseName(in) << " u = " << u;
}

TEST(EaseTest, NamesRoundTripAndUnknownNamesFallBack) {
    for (int i = 0; i < engine::kEaseCount; ++i) {
        const Ease e = Ease(i);
        auto parsed = engine::ParseEase(engine::EaseName(e));
        // Stops the test here, since the next line dereferences the result.
        ASSERT_TRUE(parsed.has_value()) << engine::EaseName(e);
        EXPECT_EQ(*parsed, e);
    }
    EXPECT_EQ(engine::ParseEase("OutBack"), Ease::OutBack);
    // Names match by exact case.
    EXPECT_FALSE(engine::ParseEase("outback").has_value());
    EXPECT_FALSE(engine::ParseEase("").has_value());

    std::vector<std::string> lines;
    // The list travels through the sink's user pointer, and each message is copied into a string
    // because a view need not outlive the call.
    engine::log::SetSink([](std::string_view, std::string_view m, void* u) {
        static_cast<std::vector<std::string>*>(u)->emplace_back(m);
    }, &lines);
    EXPECT_EQ(engine::EaseFromName("Wobbly", Ease::Linear), Ease::Linear);
    // The sink is removed before the assertions: a failing ASSERT returns at once and would leave
    // the logger pointing at a local list that is gone.
    engine::log::SetSink(nullptr, nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("\"Wobbly\""), std::string::npos);
}

}  // namespace
