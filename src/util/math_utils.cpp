/*
 * Supplies random draws, trigonometry, saturating and decimal rounding, tolerant comparison, and
 * tests between segments, ellipses and rectangles. The functions keep no state of their own; the
 * draws use the engine's random generator. The ellipse tests build up in layers:
 * intersectEllipseLine classes one segment as outside, cutting or inside, and the rectangle tests
 * combine its answers for four edges, with inAngle narrowing the last one to a sector. Rectangles
 * start at their lower left corner, with y growing upward.
 */
#include "util/math_utils.h"

#include <array>
#include <cfenv>
#include <cmath>
#include <limits>

namespace fennik {
namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

// The four edges in the order the ellipse tests walk them: top, left, bottom, right.
std::array<std::array<engine::Vec2, 2>, 4> EllipseTestEdges(const engine::Rect& r) {
    const engine::Vec2 bl{r.x, r.y}, br{r.x + r.w, r.y}, tl{r.x, r.y + r.h}, tr{r.x + r.w, r.y + r.h};
    return {{{tl, tr}, {tl, bl}, {bl, br}, {br, tr}}};
}

}  // namespace

// ---- Random draws ----------------------------------------------------------------------

int MathUtils::random(int pStart, int pEnd) {
    // The end is included; widened so that pEnd = INT_MAX does not wrap.
    if (pEnd < pStart) return pStart;
    if (pEnd == std::numeric_limits<int>::max()) {
        // With the full int range pStart - 1 would overflow too, so a raw generator value is
        // converted instead.
        if (pStart == std::numeric_limits<int>::min()) return int(engine::random::Generator()());
        // Range leaves out its end, so the draw is shifted down by one and back: 5 to INT_MAX
        // draws 4 to INT_MAX - 1, then adds 1.
        return engine::random::Range(pStart - 1, pEnd) + 1;
    }
    return engine::random::Range(pStart, pEnd + 1);
}

float MathUtils::random(float pStart, float pEnd) { return engine::random::Range(pStart, pEnd); }

bool MathUtils::randomBoolean() { return engine::random::Range(0, 2) == 1; }

bool MathUtils::randomChance(int pRatio, int pTotalRatio) {
    // A draw from all pTotalRatio outcomes 0 .. pTotalRatio - 1, so that 1 in 2 is a coin toss.
    return engine::random::Range(0, pTotalRatio) < pRatio;
}

bool MathUtils::randomChance(float pRatio, float pTotalRatio) {
    return engine::random::Range(0.0f, pTotalRatio) < pRatio;
}

// ---- Arithmetic and angles -------------------------------------------------------------

float MathUtils::sinRad(float pRad) { return std::sin(pRad); }
float MathUtils::cosRad(float pRad) { return std::cos(pRad); }
float MathUtils::sinDeg(float pDeg) { return std::sin(pDeg * kDegToRad); }
float MathUtils::cosDeg(float pDeg) { return std::cos(pDeg * kDegToRad); }
float MathUtils::tanDeg(float pDeg) { return std::tan(pDeg * kDegToRad); }
float MathUtils::degToRad(float pDeg) { return pDeg * kDegToRad; }
float MathUtils::radToDeg(float pRad) { return pRad * kRadToDeg; }
float MathUtils::atanRad(float dy, float dx) { return std::atan2(dy, dx); }
float MathUtils::atanDeg(float dy, float dx) { return std::atan2(dy, dx) * kRadToDeg; }

// Direction from pFrom to pTo in the x-y plane, from -180 to 180; z is ignored. From (0,0) to
// (0,1) gives 90.
float MathUtils::angleDeg(engine::Vec3 pFrom, engine::Vec3 pTo) { return atanDeg(pTo.y - pFrom.y, pTo.x - pFrom.x); }

float MathUtils::distance(engine::Vec3 pFrom, engine::Vec3 pTo) { return (pTo - pFrom).Length(); }

float MathUtils::abs(float pValue) { return std::fabs(pValue); }

int64_t MathUtils::abs(int64_t pValue) {
    // Negation through unsigned: defined wrap-around for the most negative value.
    return pValue < 0 ? int64_t(uint64_t(0) - uint64_t(pValue)) : pValue;
}

int MathUtils::abs(int pValue) { return pValue < 0 ? int(0u - unsigned(pValue)) : pValue; }

double MathUtils::pow(double f, double p) { return std::pow(f, p); }
float MathUtils::pow(float f, float p) { return std::pow(f, p); }
float MathUtils::sqrt(float f) { return std::sqrt(f); }

int MathUtils::floorToInt(float f) {
    // Compared as double, which holds both int limits exactly; a float would round INT_MAX up to
    // 2147483648.
    const double v = std::floor(double(f));
    // Out of range or NaN has no int; saturate instead of undefined conversion.
    if (!(v >= double(std::numeric_limits<int>::min()))) return std::numeric_limits<int>::min();
    if (v > double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return int(v);
}

int MathUtils::ceilToInt(float f) {
    const double v = std::ceil(double(f));
    // Written as a negated test so that NaN, which fails every ordered comparison, also yields the
    // smallest int.
    if (!(v >= double(std::numeric_limits<int>::min()))) return std::numeric_limits<int>::min();
    if (v > double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return int(v);
}

float MathUtils::round(float pValue, int pDecimal) {
    if (pDecimal < 0 || pDecimal > 15) {
        engine::log::Err("fennik", "MathUtils::round: {} decimals is outside 0..15; clamped", pDecimal);
        pDecimal = pDecimal < 0 ? 0 : 15;
    }
    const double v = double(pValue);
    if (!std::isfinite(v)) return pValue;
    // 0.125 with 2 decimals scales to 12.5, goes to the even 12 and returns 0.12.
    const double scale = std::pow(10.0, pDecimal);
    const double scaled = v * scale;
    // Past 2^52 a double has no fraction left to round.
    if (std::fabs(scaled) >= 4503599627370496.0) return pValue;
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return float(std::nearbyint(scaled) / scale);
}

engine::Vec3 MathUtils::round(engine::Vec3& pVector, int pDecimal) {
    pVector = {round(pVector.x, pDecimal), round(pVector.y, pDecimal), round(pVector.z, pDecimal)};
    return pVector;
}

engine::Vec2 MathUtils::round(engine::Vec2& pVector, int pDecimal) {
    pVector = {round(pVector.x, pDecimal), round(pVector.y, pDecimal)};
    return pVector;
}

bool MathUtils::approximately(float pValue, float pRefValue) {
    const float eps = std::numeric_limits<float>::denorm_min();
    // The tolerance is a millionth of the larger magnitude: 1000 and 1000.0005 match, 1 and
    // 1.00001 do not. The tiny floor lets two zeros pass the strict comparison.
    const float bound = std::max(0.000001f * std::max(std::fabs(pValue), std::fabs(pRefValue)), eps * 8.0f);
    return std::fabs(pRefValue - pValue) < bound;
}

bool MathUtils::approximately(engine::Vec3 pValue, engine::Vec3 pRefValue) {
    return approximately(pValue.x, pRefValue.x) && approximately(pValue.y, pRefValue.y) &&
           approximately(pValue.z, pRefValue.z);
}

float MathUtils::Sum(std::span<const float> array) {
    float sum = 0;
    for (float v : array) sum += v;
    return sum;
}

// ---- Geometry --------------------------------------------------------------------------

bool MathUtils::isPointInsideEllipse(engine::Vec2 pointToCheck, engine::Vec2 ellipsePos, engine::Vec2 ellipseSize) {
    return isPointInsideEllipse(pointToCheck, ellipsePos, ellipseSize.x, ellipseSize.y);
}

bool MathUtils::isPointInsideEllipse(engine::Vec2 pointToCheck, engine::Vec2 ellipsePos, float ellipseWidth,
                                     float ellipseHeight) {
    if (!(ellipseWidth > 0) || !(ellipseHeight > 0)) return false;
    // The sizes divide the offset without halving, so they act as half-axes: a width of 4 reaches
    // 4 units to either side. Points on the outline count as outside.
    const float dx = (pointToCheck.x - ellipsePos.x) / ellipseWidth;
    const float dy = (pointToCheck.y - ellipsePos.y) / ellipseHeight;
    return dx * dx + dy * dy < 1.0f;
}

bool MathUtils::lineLine(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4) {
    const float d = (x2 - x1) * (y4 - y3) - (y2 - y1) * (x4 - x3);
    // Parallel (or degenerate) segments never count as meeting.
    if (d == 0.0f) return false;
    // uA and uB are the places of the crossing along each segment, 0 at its start and 1 at its
    // end. For (0,0)-(2,2) and (0,2)-(2,0), d is -8 and both are 0.5, so they meet. End points
    // count.
    const float uA = ((x4 - x3) * (y1 - y3) - (y4 - y3) * (x1 - x3)) / d;
    const float uB = ((x2 - x1) * (y1 - y3) - (y2 - y1) * (x1 - x3)) / d;
    return uA >= 0 && uA <= 1 && uB >= 0 && uB <= 1;
}

bool MathUtils::checkLineIntersect(engine::Vec2 s, engine::Vec2 e, engine::Rect r) {
    const bool left = lineLine(s.x, s.y, e.x, e.y, r.x, r.y, r.x, r.y + r.h);
    const bool right = lineLine(s.x, s.y, e.x, e.y, r.x + r.w, r.y, r.x + r.w, r.y + r.h);
    const bool top = lineLine(s.x, s.y, e.x, e.y, r.x, r.y + r.h, r.x + r.w, r.y + r.h);
    const bool bottom = lineLine(s.x, s.y, e.x, e.y, r.x, r.y, r.x + r.w, r.y);
    return left || right || top || bottom;
}

int MathUtils::intersectEllipseLine(engine::Vec2 center, float rx, float ry, engine::Vec2 a1, engine::Vec2 a2) {
    if (!(rx > 0) || !(ry > 0)) return Intersection_OUT_SIDE;
    const engine::Vec2 d = a2 - a1, o = a1 - center;
    const float rx2 = rx * rx, ry2 = ry * ry;
    // Putting a1 + t * d into the ellipse equation gives A*t*t + 2*B*t + C = 0, with t from 0 to 1
    // on the segment. On a circle of radius 1 at the origin, (-2,0) to (2,0) gives A 16, B -8 and
    // C 3, so delta is 16 and t is 0.25 and 0.75: a cut.
    const float A = d.x * d.x / rx2 + d.y * d.y / ry2;
    const float B = d.x * o.x / rx2 + d.y * o.y / ry2;
    const float C = o.x * o.x / rx2 + o.y * o.y / ry2 - 1.0f;
    if (A == 0.0f) {
        // A zero-length segment is a point: inside, on the outline, or outside.
        if (C < 0) return Intersection_IN_SIDE;
        return C == 0 ? Intersection_CUT : Intersection_OUT_SIDE;
    }
    const float delta = B * B - A * C;
    if (delta < 0) return Intersection_OUT_SIDE;
    if (delta == 0) {
        const float t = -B / A;
        return t >= 0 && t <= 1 ? Intersection_CUT : Intersection_OUT_SIDE;
    }
    const float root = std::sqrt(delta);
    const float t1 = (-B - root) / A;
    const float t2 = (-B + root) / A;
    // The last return relies on these two tests: with no root on the segment and the roots not
    // both on one side of it, the whole segment lies between them, inside the ellipse.
    if ((t1 >= 0 && t1 <= 1) || (t2 >= 0 && t2 <= 1)) return Intersection_CUT;
    if ((t1 < 0 && t2 < 0) || (t1 > 1 && t2 > 1)) return Intersection_OUT_SIDE;
    return Intersection_IN_SIDE;
}

// Reports cuts of the outline only; a rectangle wholly inside the ellipse gives false here and
// true in rectInsideEllipse.
bool MathUtils::intersectEllipseRectangle(engine::Vec2 c, float rx, float ry, engine::Rect pRect) {
    for (const auto& edge : EllipseTestEdges(pRect))
        if (intersectEllipseLine(c, rx, ry, edge[0], edge[1]) == Intersection_CUT) return true;
    return false;
}

bool MathUtils::rectInsideEllipse(engine::Vec2 c, float rx, float ry, engine::Rect pRect) {
    for (const auto& edge : EllipseTestEdges(pRect))
        if (intersectEllipseLine(c, rx, ry, edge[0], edge[1]) != Intersection_IN_SIDE) return false;
    return true;
}

bool MathUtils::inAngle(engine::Vec2 v1, engine::Vec2 v2, float pFromDeg, float pToDeg) {
    const float a = atanDeg(v2.y - v1.y, v2.x - v1.x);
    // atanDeg gives -180 to 180, so the angle is tried again one turn higher: with a range of 150
    // to 210, a direction of -160 is taken as 200 and fits.
    return (pFromDeg <= a && a <= pToDeg) || (pFromDeg <= a + 360.0f && a + 360.0f <= pToDeg);
}

bool MathUtils::intersectOrOverlapEllipseRectangle(engine::Vec2 c, float rx, float ry, engine::Rect r,
                                                   float pFromAngle, float pToAngle, bool pRightSide,
                                                   bool /*drawBox*/) {
    float from = pFromAngle, to = pToAngle;
    // The left side turns the range by half a turn: -30 to 30 becomes 150 to 210.
    if (!pRightSide) {
        from += 180.0f;
        to += 180.0f;
    }
    // A full turn skips the direction tests. Otherwise the rectangle must reach past the centre on
    // the chosen side and have at least one corner within the range.
    if (to - from != 360.0f) {
        if (pRightSide ? !(r.x + r.w > c.x) : !(r.x < c.x)) return false;
        const engine::Vec2 corners[4] = {{r.x, r.y + r.h}, {r.x + r.w, r.y + r.h}, {r.x, r.y}, {r.x + r.w, r.y}};
        bool anyCorner = false;
        for (const engine::Vec2& corner : corners) {
            if (inAngle(c, corner, from, to)) {
                anyCorner = true;
                break;
            }
        }
        if (!anyCorner) return false;
    }
    // Inside counts as well as cut here, so a rectangle fully within the ellipse is a hit.
    for (const auto& edge : EllipseTestEdges(r))
        if (intersectEllipseLine(c, rx, ry, edge[0], edge[1]) != Intersection_OUT_SIDE) return true;
    return false;
}

}  // namespace fennik
