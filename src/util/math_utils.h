#pragma once
// fennik::MathUtils — random draws from the engine's global generator, angles, comparisons,
// rounding, and segment / rectangle / ellipse geometry. Angles in degrees unless named Rad.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/log.h"
#include "engine/math_types.h"
#include "engine/random.h"

namespace fennik {

class MathUtils {
public:
    MathUtils() = delete;

    // Results of intersectEllipseLine.
    static constexpr int Intersection_OUT_SIDE = 0;  // the segment misses the ellipse
    static constexpr int Intersection_IN_SIDE = 1;   // the segment lies inside it
    static constexpr int Intersection_CUT = 2;       // the segment crosses or touches the outline

    // ---- Random draws ----
    // A uniformly chosen element; an empty list logs and gives T{}.
    template <class T>
    static T random(const std::vector<T>& pList) {
        if (pList.empty()) {
            engine::log::Err("fennik", "MathUtils::random: empty list; default value used");
            return T{};
        }
        if (pList.size() > 1) return pList[size_t(random(0, int(pList.size()) - 1))];
        return pList[0];
    }
    // Uniform integer in [pStart, pEnd], both included.
    static int random(int pStart, int pEnd);
    // Uniform float in [pStart, pEnd], both included.
    static float random(float pStart, float pEnd);
    static bool randomBoolean();
    // True with chance pRatio / pTotalRatio.
    static bool randomChance(int pRatio, int pTotalRatio);
    static bool randomChance(float pRatio, float pTotalRatio);

    // ---- Arithmetic and angles ----
    static float sinRad(float pRad);
    static float cosRad(float pRad);
    static float sinDeg(float pDeg);
    static float cosDeg(float pDeg);
    static float tanDeg(float pDeg);
    static float degToRad(float pDeg);
    static float radToDeg(float pRad);
    // Two-argument arc tangent, -pi..pi.
    static float atanRad(float dy, float dx);
    static float atanDeg(float dy, float dx);
    // Direction from pFrom to pTo in degrees; z is ignored.
    static float angleDeg(engine::Vec3 pFrom, engine::Vec3 pTo);
    static float distance(engine::Vec3 pFrom, engine::Vec3 pTo);
    static int min(int p1, int p2) { return p1 < p2 ? p1 : p2; }
    static int64_t min(int64_t p1, int64_t p2) { return p1 < p2 ? p1 : p2; }
    static float min(float p1, float p2) { return p1 < p2 ? p1 : p2; }
    static int max(int p1, int p2) { return p2 < p1 ? p1 : p2; }
    static int64_t max(int64_t p1, int64_t p2) { return p2 < p1 ? p1 : p2; }
    static float max(float p1, float p2) { return p1 > p2 ? p1 : p2; }
    static float abs(float pValue);
    // The most negative value comes back unchanged (wrap-around), as in two's complement.
    static int64_t abs(int64_t pValue);
    static int abs(int pValue);
    static double pow(double f, double p);
    static float pow(float f, float p);
    static float sqrt(float f);
    static int floorToInt(float f);
    static int ceilToInt(float f);
    // pValue rounded to pDecimal (0..15) fractional digits, halves to the even digit.
    static float round(float pValue, int pDecimal);
    // Rounds each component; the vector is overwritten and returned.
    static engine::Vec3 round(engine::Vec3& pVector, int pDecimal);
    static engine::Vec2 round(engine::Vec2& pVector, int pDecimal);
    // Equal within a relative 1e-6 or a few smallest floats.
    static bool approximately(float pValue, float pRefValue);
    static bool approximately(engine::Vec3 pValue, engine::Vec3 pRefValue);
    static float Sum(std::span<const float> array);

    // ---- Geometry ----
    // Strictly inside the ellipse with centre ellipsePos and semi-axes ellipseSize.
    static bool isPointInsideEllipse(engine::Vec2 pointToCheck, engine::Vec2 ellipsePos, engine::Vec2 ellipseSize);
    static bool isPointInsideEllipse(engine::Vec2 pointToCheck, engine::Vec2 ellipsePos, float ellipseWidth,
                                     float ellipseHeight);
    // The segments (x1,y1)-(x2,y2) and (x3,y3)-(x4,y4) meet (parallel ones never do).
    static bool lineLine(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
    // The segment meets an edge of the rectangle.
    static bool checkLineIntersect(engine::Vec2 pLineStart, engine::Vec2 pLineEnd, engine::Rect pRect);
    // One of the Intersection_ values for segment a1-a2 and the axis-aligned ellipse.
    static int intersectEllipseLine(engine::Vec2 center, float rx, float ry, engine::Vec2 a1, engine::Vec2 a2);
    static bool intersectEllipseRectangle(engine::Vec2 c, float rx, float ry, engine::Rect pRect);
    static bool rectInsideEllipse(engine::Vec2 c, float rx, float ry, engine::Rect pRect);
    // The direction from v1 to v2 lies within [pFromDeg, pToDeg] (also one turn up).
    static bool inAngle(engine::Vec2 v1, engine::Vec2 v2, float pFromDeg, float pToDeg);
    // The rectangle touches the part of the ellipse within the angle range on the given side.
    static bool intersectOrOverlapEllipseRectangle(engine::Vec2 c, float rx, float ry, engine::Rect pRect,
                                                   float pFromAngle, float pToAngle, bool pRightSide,
                                                   bool drawBox = false);
};

}  // namespace fennik
