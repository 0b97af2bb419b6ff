/*
 * Checks the game's random draws, shuffles, rounding and conversions, ellipse, rectangle and
 * segment tests, and the smoothed frame-time text. Draws that depend on chance are repeated many
 * times by Shares, which turns the outcomes into fractions to compare with the expected odds.
 * Those tests share one engine generator, which the FennikRandom fixture seeds again before each
 * test, so no result depends on test order. The shuffle tests bring their own generators instead,
 * one of which counts its draws. The arithmetic and geometry tests use fixed inputs, with edge
 * cases such as overflow, NaN, zero radii and zero-length segments.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <limits>
#include <cmath>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <vector>

#include "engine/random.h"
#include "util/fps_display.h"
#include "util/math_utils.h"
#include "util/random_extension.h"

namespace {

using engine::Rect;
using engine::Vec2;
using engine::Vec3;
using fennik::MathUtils;
using fennik::RandomExtension;

// Large enough for the 0.01 tolerances below: at a true share of 0.5 the standard deviation is
// sqrt(0.25 / 200000), about 0.0011, so the tolerance is roughly nine deviations wide.
constexpr int kDraws = 200000;

// Share of draws that gave each outcome.
template <class F>
std::map<int, double> Shares(F draw, int n = kDraws) {
    // An outcome that was never drawn gets no key at all, so a caller reading it with at() gets an
    // exception rather than a share of 0.
    std::map<int, int> counts;
    for (int i = 0; i < n; ++i) ++counts[draw()];
    std::map<int, double> shares;
    for (auto [k, c] : counts) shares[k] = double(c) / n;
    return shares;
}

// The fixed seed makes each test see the same sequence on every run, whatever ran before it.
class FennikRandom : public ::testing::Test {
protected:
    void SetUp() override { engine::random::Seed(12345); }
};

// ---- Random draws ----

TEST_F(FennikRandom, IntegerRangeIncludesBothEnds) {
    // The set comparison works both ways: a missing 5 fails it, and so does a stray 2 or 6. With
    // three values, 1000 draws leave practically no chance of missing one.
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) seen.insert(MathUtils::random(3, 5));
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5}));
    EXPECT_EQ(MathUtils::random(7, 7), 7);
    // With INT_MAX as the inclusive upper end, forming max + 1 in an int would overflow. A result
    // that wrapped to a negative number would fail this check.
    for (int i = 0; i < 100; ++i) EXPECT_GE(MathUtils::random(INT_MAX - 1, INT_MAX), INT_MAX - 1);
}

// One draw from four elements misses a given one with probability 3/4, so 1000 draws cover the
// list for practical purposes. The one-element list leaves a single possible answer.
TEST_F(FennikRandom, ListPickCoversEveryElement) {
    const std::vector<char> list = {'a', 'b', 'c', 'd'};
    std::set<char> seen;
    for (int i = 0; i < 1000; ++i) seen.insert(MathUtils::random(list));
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(MathUtils::random(std::vector<int>{42}), 42);
    EXPECT_EQ(MathUtils::random(std::vector<int>{}), 0) << "an empty list gives the default, no crash";
}

// The bool results are cast to int, so key 1 holds the share of draws that came out true. The last
// two checks need only one draw each, because 3 in 3 has to succeed and 0 in 3 has to fail.
TEST_F(FennikRandom, ChancesHaveTheirRatio) {
    const auto coin = Shares([] { return int(MathUtils::randomChance(1, 2)); });
    EXPECT_NEAR(coin.at(1), 0.5, 0.01) << "1 in 2 is a coin toss";
    const auto quarter = Shares([] { return int(MathUtils::randomChance(1, 4)); });
    EXPECT_NEAR(quarter.at(1), 0.25, 0.01);
    const auto floatChance = Shares([] { return int(MathUtils::randomChance(0.3f, 1.0f)); });
    EXPECT_NEAR(floatChance.at(1), 0.3, 0.01);
    const auto boolean = Shares([] { return int(MathUtils::randomBoolean()); });
    EXPECT_NEAR(boolean.at(1), 0.5, 0.01);
    EXPECT_TRUE(MathUtils::randomChance(3, 3));
    EXPECT_FALSE(MathUtils::randomChance(0, 3));
}

TEST_F(FennikRandom, PercentageDrawEnds) {
    // No draw is made at the ends: the generator state stays where it was.
    engine::random::Seed(99);
    // Plain auto takes a copy of the generator, even from a returned reference. The comparison
    // further down is therefore between the old state and the current one, not of an object with
    // itself.
    const auto before = engine::random::Generator();
    EXPECT_TRUE(RandomExtension::RandomPercentage(100.0f));
    EXPECT_TRUE(RandomExtension::RandomPercentage(150.0f));
    EXPECT_FALSE(RandomExtension::RandomPercentage(0.0f));
    EXPECT_FALSE(RandomExtension::RandomPercentage(-5.0f));
    EXPECT_TRUE(before == engine::random::Generator());
    const auto shares = Shares([] { return int(RandomExtension::RandomPercentage(30.0f)); });
    EXPECT_NEAR(shares.at(1), 0.3, 0.01);
}

// A single weight is read as a percentage: 30 gives outcome 0 in 30 % of the draws and outcome 1
// in the rest. This numbering differs from that of several weights, where outcomes count from 1
// and 0 means nothing was picked.
TEST_F(FennikRandom, WeightedPickOfOneWeight) {
    const float weights[] = {30.0f};
    const auto shares = Shares([&] { return RandomExtension::RandomPercentage(weights); });
    EXPECT_NEAR(shares.at(0), 0.3, 0.01);
    EXPECT_NEAR(shares.at(1), 0.7, 0.01);
    EXPECT_EQ(shares.size(), 2u);
}

TEST_F(FennikRandom, WeightedPickOfSeveralWeights) {
    struct Case {
        std::vector<float> weights;
        std::vector<double> expected;  // share of outcome 1, 2, ...
    };
    // Weights count relative to their sum, which need not be 100: {3, 1, 0} sums to 4, so the
    // shares are 3/4, 1/4 and 0. Zero weights stand first, in the middle and last, to show that
    // none of those places is picked by accident.
    const Case cases[] = {
        {{50, 20, 20, 10}, {0.5, 0.2, 0.2, 0.1}},
        {{1, 1}, {0.5, 0.5}},
        {{0, 5, 0, 5}, {0.0, 0.5, 0.0, 0.5}},
        {{3, 1, 0}, {0.75, 0.25, 0.0}},
    };
    for (const Case& c : cases) {
        const auto shares = Shares([&] { return RandomExtension::RandomPercentage(std::span<const float>(c.weights)); });
        EXPECT_EQ(shares.count(0), 0u) << "non-negative weights always pick something";
        for (size_t i = 0; i < c.expected.size(); ++i) {
            // An outcome of weight 0 is expected to have no key, so its absence is read as a share
            // of 0 instead of calling at().
            const double got = shares.count(int(i) + 1) ? shares.at(int(i) + 1) : 0.0;
            EXPECT_NEAR(got, c.expected[i], 0.01) << "outcome " << i + 1 << " of case " << c.weights.size();
        }
    }
    // Without a usable weight the result is 0, both for an empty list and for one with only
    // negative weights.
    EXPECT_EQ(RandomExtension::RandomPercentage(std::span<const float>{}), 0);
    EXPECT_EQ(RandomExtension::RandomPercentage({-1.0f, -2.0f}), 0);
}

// ---- Shuffles ----

// A generator object with next(n), as the caller hands it in, counting its draws.
struct CountingGenerator {
    // Seeded with a constant, so each test that creates one sees the same numbers.
    std::mt19937 rng{7};
    int draws = 0;
    // Returns 0 to n - 1, so n must be at least 1; the distribution has no valid range for less.
    int next(int n) {
        ++draws;
        return std::uniform_int_distribution<int>(0, n - 1)(rng);
    }
};

// Four elements have 4! = 24 orders, so 48000 rounds give about 2000 each, and the tolerance is
// 200. The array is rebuilt each round so that every count starts from the same order. The draw
// count also matters: three draws with 4, 3 and 2 choices give exactly 24 equally likely paths.
TEST(FennikShuffle, EveryOrderIsEquallyLikely) {
    CountingGenerator g;
    std::map<std::array<int, 4>, int> counts;
    const int rounds = 48000;
    for (int r = 0; r < rounds; ++r) {
        std::array<int, 4> a = {0, 1, 2, 3};
        RandomExtension::Shuffle(g, std::span<int>(a));
        ++counts[a];
    }
    ASSERT_EQ(counts.size(), 24u);
    for (const auto& [order, n] : counts) EXPECT_NEAR(n, rounds / 24, rounds / 24 * 0.1);
    EXPECT_EQ(g.draws, rounds * 3) << "one draw per element but the last";
}

TEST(FennikShuffle, KeepsTheElements) {
    // Shuffle accepts three kinds of generator: an object with next(n), a standard engine as here,
    // and a plain callable taking n as below.
    std::mt19937_64 rng(3);
    std::vector<int> list(50);
    std::iota(list.begin(), list.end(), 0);
    RandomExtension::Shuffle(rng, list);
    std::vector<int> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 50; ++i) EXPECT_EQ(sorted[size_t(i)], i);
    // Staying sorted would be one order out of 50!, and the seed is fixed, so this check does not
    // fail by bad luck.
    EXPECT_FALSE(std::is_sorted(list.begin(), list.end()));

    int array[] = {5, 6, 7};
    auto byCall = [](int n) { return n - 1; };  // each element swapped with itself
    RandomExtension::Shuffle(byCall, array);
    EXPECT_EQ(std::vector<int>(array, array + 3), (std::vector<int>{5, 6, 7}));
}

// A list of none or one has nothing to swap. Leaving the generator untouched keeps the later draws
// of a caller's sequence the same.
TEST(FennikShuffle, ShortListsDrawNothing) {
    CountingGenerator g;
    std::vector<int> empty, one = {9};
    RandomExtension::Shuffle(g, empty);
    RandomExtension::Shuffle(g, one);
    EXPECT_EQ(g.draws, 0);
    EXPECT_EQ(one, std::vector<int>{9});
}

// For a list of three, n + 5 is beyond the last index whatever n is asked for, 8 when n is 3. Such
// an index must be dropped, which leaves the list as it was.
TEST(FennikShuffle, AGeneratorOutOfRangeNeverReachesOutsideTheList) {
    std::vector<int> list = {1, 2, 3};
    auto broken = [](int n) { return n + 5; };
    RandomExtension::Shuffle(broken, list);
    EXPECT_EQ(list, (std::vector<int>{1, 2, 3}));
}

// ---- Arithmetic ----

TEST(FennikMath, RoundHalvesToEven) {
    struct Case {
        float in;
        int decimals;
        float out;
    };
    // Halves that a float holds exactly go to the even neighbour: 0.125 is 12.5 hundredths and
    // gives 0.12, 0.375 is 37.5 and gives 0.38. The nearest float to 1.005 lies slightly below it,
    // so it is no half and rounds down to 1.0. The last two cases ask for more decimals than the
    // value has, or use a huge value, and must come back unchanged.
    const Case cases[] = {
        {2.5f, 0, 2.0f},  {3.5f, 0, 4.0f},   {-2.5f, 0, -2.0f}, {1.005f, 2, 1.0f},
        {0.125f, 2, 0.12f}, {0.375f, 2, 0.38f}, {1.23456f, 3, 1.235f}, {7.0f, 20, 7.0f},
        {1e30f, 5, 1e30f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(MathUtils::round(c.in, c.decimals), c.out) << c.in << " " << c.decimals;
    // The vector overload writes its result into the argument as well as returning it, so callers
    // who still need the unrounded vector must copy it first.
    Vec3 v{1.26f, -0.5f, 2.5f};
    const Vec3 r = MathUtils::round(v, 1);
    EXPECT_FLOAT_EQ(v.x, 1.3f);
    EXPECT_FLOAT_EQ(v.y, -0.5f);
    EXPECT_EQ(r, v) << "the vector passed in holds the result";
}

// The positive counterpart of INT_MIN would be 2147483648, one more than INT_MAX, so the value
// comes back still negative. Code that relies on a result of at least 0 has to rule this input
// out.
TEST(FennikMath, AbsWrapsTheMostNegativeValue) {
    EXPECT_EQ(MathUtils::abs(-5), 5);
    EXPECT_EQ(MathUtils::abs(INT_MIN), INT_MIN);
    EXPECT_EQ(MathUtils::abs(INT64_MIN), INT64_MIN);
    EXPECT_EQ(MathUtils::abs(int64_t(-9)), 9);
    EXPECT_FLOAT_EQ(MathUtils::abs(-1.5f), 1.5f);
}

TEST(FennikMath, ComparisonsAndConversions) {
    EXPECT_EQ(MathUtils::min(3, -2), -2);
    EXPECT_EQ(MathUtils::max(int64_t(3), int64_t(9)), 9);
    EXPECT_FLOAT_EQ(MathUtils::max(1.5f, -1.0f), 1.5f);
    EXPECT_EQ(MathUtils::floorToInt(-1.5f), -2);
    EXPECT_EQ(MathUtils::ceilToInt(-1.5f), -1);
    // Out-of-range values are clamped and NaN has a fixed result, whereas a bare cast of either to
    // int is undefined behaviour in C++.
    EXPECT_EQ(MathUtils::floorToInt(1e20f), INT_MAX);
    EXPECT_EQ(MathUtils::floorToInt(NAN), INT_MIN);
    EXPECT_NEAR(MathUtils::degToRad(180), 3.14159265f, 1e-5f);
    EXPECT_NEAR(MathUtils::radToDeg(3.14159265f), 180.0f, 1e-3f);
    // The first argument is y and the second x: y = 1, x = -1 points up and left, at 135 degrees.
    EXPECT_NEAR(MathUtils::atanDeg(1, -1), 135.0f, 1e-4f);
    // Only x and y count: from (1, 1) to (1, 3) is straight up, 90 degrees, although z differs by
    // 10.
    EXPECT_NEAR(MathUtils::angleDeg({1, 1, 5}, {1, 3, -5}), 90.0f, 1e-4f);
    EXPECT_FLOAT_EQ(MathUtils::distance({0, 0, 0}, {2, 3, 6}), 7.0f);
    const float values[] = {1.5f, 2.5f, -1.0f};
    EXPECT_FLOAT_EQ(MathUtils::Sum(values), 3.0f);
}

TEST(FennikMath, Approximately) {
    EXPECT_TRUE(MathUtils::approximately(1.0f, 1.0f + 5e-7f));
    EXPECT_FALSE(MathUtils::approximately(1.0f, 1.00001f));
    EXPECT_TRUE(MathUtils::approximately(0.0f, 0.0f));
    // At zero a tolerance relative to the values would vanish, so a tiny absolute bound takes
    // over. Seven smallest floats pass and eight do not.
    EXPECT_TRUE(MathUtils::approximately(0.0f, 7 * std::numeric_limits<float>::denorm_min()));
    EXPECT_FALSE(MathUtils::approximately(0.0f, 8 * std::numeric_limits<float>::denorm_min()))
        << "strictly less than the bound of 8 smallest floats";
    // Vectors match only when all components do; a y that is off by 0.1 is enough to fail.
    EXPECT_TRUE(MathUtils::approximately(Vec3{1, 2, 3}, Vec3{1, 2, 3.000001f}));
    EXPECT_FALSE(MathUtils::approximately(Vec3{1, 2, 3}, Vec3{1, 2.1f, 3}));
}

// ---- Geometry ----

TEST(FennikGeometry, PointInsideEllipse) {
    // With radii 2 and 1, the point (1, 0) gives (1/2)² = 0.25, below 1 and so inside, while (2,
    // 0) gives exactly 1. A zero or negative radius contains nothing, not even the centre.
    EXPECT_TRUE(MathUtils::isPointInsideEllipse({1, 0}, {0, 0}, 2, 1));
    EXPECT_FALSE(MathUtils::isPointInsideEllipse({2, 0}, {0, 0}, 2, 1)) << "the outline is outside";
    EXPECT_FALSE(MathUtils::isPointInsideEllipse({0, 1.5f}, {0, 0}, Vec2{2, 1}));
    EXPECT_FALSE(MathUtils::isPointInsideEllipse({0, 0}, {0, 0}, 0, 1));
    EXPECT_FALSE(MathUtils::isPointInsideEllipse({0, 0}, {0, 0}, 1, -1));
}

TEST(FennikGeometry, SegmentsMeet) {
    EXPECT_TRUE(MathUtils::lineLine(0, 0, 2, 2, 0, 2, 2, 0));
    EXPECT_TRUE(MathUtils::lineLine(0, 0, 1, 1, 1, 1, 2, 0)) << "a shared end counts";
    // The lines through these segments would meet at (1.5, 1.5), beyond the ends of both, so the
    // segments themselves do not.
    EXPECT_FALSE(MathUtils::lineLine(0, 0, 1, 1, 3, 0, 2, 1));
    EXPECT_FALSE(MathUtils::lineLine(0, 0, 1, 0, 0, 1, 1, 1)) << "parallel";
    EXPECT_FALSE(MathUtils::lineLine(0, 0, 2, 0, 1, 0, 3, 0)) << "overlapping on one line still counts as parallel";

    // A Rect is x, y, width, height, so this one spans 0 to 2 and 0 to 1. The check is against its
    // four edges, which is why a segment lying inside does not count.
    const Rect r{0, 0, 2, 1};
    EXPECT_TRUE(MathUtils::checkLineIntersect({-1, 0.5f}, {1, 0.5f}, r));
    EXPECT_TRUE(MathUtils::checkLineIntersect({1, -1}, {1, 2}, r));
    EXPECT_FALSE(MathUtils::checkLineIntersect({0.5f, 0.5f}, {1.5f, 0.5f}, r)) << "wholly inside";
    EXPECT_FALSE(MathUtils::checkLineIntersect({-1, -1}, {-1, 5}, r));
}

TEST(FennikGeometry, SegmentAgainstEllipse) {
    struct Case {
        Vec2 a1, a2;
        int expected;
    };
    const int OUT = MathUtils::Intersection_OUT_SIDE, IN = MathUtils::Intersection_IN_SIDE,
              CUT = MathUtils::Intersection_CUT;
    // Cases with two equal ends have no direction, so only the place of the point decides.
    // Touching the outline counts as a cut.
    const Case cases[] = {
        {{0, 0}, {3, 0}, CUT},            // from the centre out
        {{-0.5f, 0}, {0.5f, 0}, IN},      // wholly inside
        {{2, 2}, {3, 3}, OUT},            // the line passes the circle beyond the segment's ends
        {{-3, 2}, {3, 2}, OUT},           // the line misses
        {{-3, 1}, {3, 1}, CUT},           // tangent
        {{-3, 0}, {3, 0}, CUT},           // crosses twice
        {{0.2f, 0.2f}, {0.2f, 0.2f}, IN}, // a point inside
        {{5, 5}, {5, 5}, OUT},            // a point outside
    };
    for (const Case& c : cases)
        EXPECT_EQ(MathUtils::intersectEllipseLine({0, 0}, 1, 1, c.a1, c.a2), c.expected)
            << c.a1.x << "," << c.a1.y << " - " << c.a2.x << "," << c.a2.y;
    // The ellipse spans x from 6 to 14, so both ends, 6.5 and 13.5, lie within it.
    EXPECT_EQ(MathUtils::intersectEllipseLine({10, 0}, 4, 1, {6.5f, 0}, {13.5f, 0}), IN) << "offset, stretched";
    EXPECT_EQ(MathUtils::intersectEllipseLine({0, 0}, 0, 1, {0, 0}, {1, 0}), OUT) << "no ellipse";
}

TEST(FennikGeometry, RectangleAgainstEllipse) {
    const Vec2 c{0, 0};
    // The inner rectangle's corners are about 0.35 from the centre. The crossing one spans x from
    // 0.5 to 1.5 and so has corners on both sides of the outline. The intersect test is false for
    // the inner one, so a caller who wants any overlap needs both functions.
    const Rect inside{-0.25f, -0.25f, 0.5f, 0.5f}, crossing{0.5f, -0.25f, 1.0f, 0.5f}, outside{3, 3, 1, 1};
    EXPECT_TRUE(MathUtils::rectInsideEllipse(c, 1, 1, inside));
    EXPECT_FALSE(MathUtils::rectInsideEllipse(c, 1, 1, crossing));
    EXPECT_FALSE(MathUtils::intersectEllipseRectangle(c, 1, 1, inside));
    EXPECT_TRUE(MathUtils::intersectEllipseRectangle(c, 1, 1, crossing));
    EXPECT_FALSE(MathUtils::intersectEllipseRectangle(c, 1, 1, outside));
}

TEST(FennikGeometry, AngleRange) {
    // The angle is measured from the first point to the second: (1, 1) lies at 45 degrees and (-1,
    // 1) at 135.
    EXPECT_TRUE(MathUtils::inAngle({0, 0}, {1, 1}, 0, 90));
    EXPECT_FALSE(MathUtils::inAngle({0, 0}, {-1, 1}, 0, 90));
    EXPECT_TRUE(MathUtils::inAngle({0, 0}, {1, -1}, 270, 360)) << "-45 is also 315";
    EXPECT_TRUE(MathUtils::inAngle({5, 5}, {6, 5}, 0, 0)) << "ends included";
}

TEST(FennikGeometry, RectangleAgainstAPartOfTheEllipse) {
    const Vec2 c{0, 0};
    // Seen from the centre, its corners lie between about 11 and 63 degrees, well within 0 to 90.
    // Being wholly inside counts here, unlike in intersectEllipseRectangle.
    const Rect insideRight{0.2f, 0.1f, 0.3f, 0.3f};   // inside, up and to the right
    const Rect crossingLeft{-1.5f, -0.25f, 1.0f, 0.5f};
    EXPECT_TRUE(MathUtils::intersectOrOverlapEllipseRectangle(c, 1, 1, insideRight, 0, 90, true))
        << "wholly inside and within the range";
    EXPECT_FALSE(MathUtils::intersectOrOverlapEllipseRectangle(c, 1, 1, insideRight, 180, 270, true))
        << "outside the angle range";
    EXPECT_FALSE(MathUtils::intersectOrOverlapEllipseRectangle(c, 1, 1, crossingLeft, -90, 90, true))
        << "on the wrong side";
    EXPECT_TRUE(MathUtils::intersectOrOverlapEllipseRectangle(c, 1, 1, crossingLeft, -90, 90, false))
        << "the left side turns the range by 180";
    EXPECT_TRUE(MathUtils::intersectOrOverlapEllipseRectangle(c, 1, 1, crossingLeft, 0, 360, true))
        << "a full turn tests neither side nor corners";
    // A full turn lifts the angle limits only; the rectangle still has to touch or lie in the
    // ellipse.
    EXPECT_FALSE(MathUtils::intersectOrOverlapEllipseRectangle(c, 1, 1, Rect{3, 3, 1, 1}, 0, 360, true));
}

// ---- Frame-time overlay ----

TEST(FennikFps, SmoothsTheFrameTime) {
    // Smoothing starts from zero, and the text before the first update must cope with that instead
    // of dividing by it. Each update closes a tenth of the gap, so after 300 frames only 0.9^300
    // of it is left, far below the tolerance.
    fennik::FPSDisplay fps;
    EXPECT_EQ(fps.Text(), "0.0 ms (0 fps)");
    for (int i = 0; i < 300; ++i) fps.Update(1.0f / 60.0f);
    EXPECT_NEAR(fps.deltaTime, 1.0f / 60.0f, 1e-5f);
    EXPECT_EQ(fps.Text(), "16.7 ms (60 fps)");
    fps.Update(1.0f);  // one long frame moves a tenth of the way
    EXPECT_NEAR(fps.deltaTime, 1.0f / 60.0f + (1.0f - 1.0f / 60.0f) * 0.1f, 1e-5f);
    EXPECT_EQ(fennik::FPSDisplay::LabelRect(1080, 1920), (Rect{0, 0, 1080, 38}));
    EXPECT_EQ(fennik::FPSDisplay::FontSize(1920), 38);
}

}  // namespace
