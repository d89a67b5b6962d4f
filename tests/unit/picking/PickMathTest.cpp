/*
 * Tests for the picking helpers: record de-duplication, a 3x3 linear solve, segment-to-line
 * distance, ray-sphere hits, and the pick ray built from a camera and a pixel. The camera tests
 * share one fixed camera and check rays by projecting points back through world, view and
 * projection, so they hold however the ray is formed inside.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/Matrix.h"
#include "viewer/PickMath.h"

namespace {

constexpr float kTolerance = 1e-4f;

void ExpectNear(math::float3 actual, math::float3 expected, float tolerance = kTolerance) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(PickMath, AddPickIfNewKeepsOneOfEachRecordInClickOrder) {
  std::vector<PickRecord> picks;
  const PickRecord a{0, 1, 2, 3, 1, PickTriangle};
  PickRecord b = a;
  b.pickKind = PickVertex;  // one field differs
  // True when the record was appended; false, with the list unchanged, when an equal record is
  // already present.
  EXPECT_TRUE(AddPickIfNew(picks, a));
  EXPECT_TRUE(AddPickIfNew(picks, b));
  EXPECT_FALSE(AddPickIfNew(picks, a));
  ASSERT_EQ(picks.size(), 2u);
  EXPECT_EQ(picks[0], a);
  EXPECT_EQ(picks[1], b);
}

TEST(PickMath, SolveLinear3x3SolvesForTheColumns) {
  const math::float3 a{2, 0, 1}, b{1, 1, 0}, c{0, 3, 1};
  const math::float3 r{5, 11, 4};
  // The solution weights a, b and c as columns, a·s.x + b·s.y + c·s.z = r, so it is checked by
  // rebuilding r rather than against known numbers.
  const math::float3 s = SolveLinear3x3(a, b, c, r);
  ExpectNear(a * s.x + b * s.y + c * s.z, r);
  ExpectNear(SolveLinear3x3({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {7, -2, 3}), {7, -2, 3});
}

struct SegmentCase {
  const char* name;
  math::float3 segment[2];
  math::float3 line[2];
  float expected;  // NAN: not a number
};

TEST(PickMath, SegmentLineDistanceMeasuresBetweenTheLinesWithinTheSegmentOnly) {
  constexpr float threshold = 10.0f;
  // Worked cases: a segment at y = 2 crossing over the z axis gives 2; one at y = 500 gives 500,
  // so the threshold does not cap a distance found within the segment; when the segment's nearest
  // point falls past either end, threshold + 1 comes back; the line counts on both sides of its
  // start, so a segment at z = −5 still measures 1.
  const SegmentCase cases[] = {
      {"crossing above", {{-1, 2, 5}, {1, 2, 5}}, {{0, 0, 0}, {0, 0, 1}}, 2.0f},
      {"near the start", {{-0.5f, 0, 5}, {4, 0, 5}}, {{0, 3, 0}, {0, 3, 1}}, 3.0f},
      {"far but within", {{-1, 500, 5}, {1, 500, 5}}, {{0, 0, 0}, {0, 0, 1}}, 500.0f},
      {"beyond the end", {{1, 0, 5}, {2, 0, 5}}, {{0, 1, 0}, {0, 1, 1}}, threshold + 1.0f},
      {"before the start", {{2, 0, 5}, {1, 0, 5}}, {{3, 1, 0}, {3, 1, 1}}, threshold + 1.0f},
      {"behind the line's start", {{-1, 1, -5}, {1, 1, -5}}, {{0, 0, 0}, {0, 0, 1}}, 1.0f},
      {"zero length", {{1, 1, 1}, {1, 1, 1}}, {{0, 0, 0}, {0, 0, 1}}, NAN},
      {"parallel", {{1, 0, 0}, {1, 0, 4}}, {{0, 0, 0}, {0, 0, 1}}, NAN},
  };
  for (const SegmentCase& c : cases) {
    // Starting at −1 shows whether the call wrote a value at all.
    float distance = -1.0f;
    SegmentLineDistance(c.segment, c.line, distance, threshold);
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(distance)) << c.name << ": " << distance;
      // NaN compares false with anything, so a caller's distance < threshold check rejects
      // zero-length and parallel segments.
      EXPECT_FALSE(distance < threshold) << c.name;
    } else {
      EXPECT_NEAR(distance, c.expected, 1e-3f) << c.name;
    }
  }
}

TEST(PickMath, SegmentLineDistanceDividesTheAxesByTheirLengths) {
  // Dividing by a length and multiplying by its reciprocal differ in the last
  // bits of the distance for this pair.
  const math::float3 segment[2] = {{0, 0, 0}, {1, 3, 0}};
  const math::float3 line[2] = {{0.5f, 1, 1}, {0.5f, 2, 2}};
  // Rebuilds the distance by hand: with unit u along the segment, v along the line and n across
  // both, solving u·s − v·t + n·z = line start − segment start makes |z| the gap between the lines
  // along n.
  const auto solve = [&](bool divide) {
    math::float3 u = segment[1] - segment[0], v = line[1] - line[0];
    math::float3 n = math::Cross(u, v);
    const auto unit = [divide](math::float3 a) {
      const float length = math::Length(a);
      return divide ? math::float3{a.x / length, a.y / length, a.z / length} : a * (1.0f / length);
    };
    u = unit(u);
    v = unit(v);
    n = unit(n);
    return std::fabs(SolveLinear3x3(u, -v, n, line[0] - segment[0]).z);
  };
  float distance = 0.0f;
  SegmentLineDistance(segment, line, distance, 100.0f);
  // Equality with the dividing version and inequality with the reciprocal one pin down exactly how
  // SegmentLineDistance makes its unit vectors.
  EXPECT_EQ(distance, solve(true));
  EXPECT_NE(distance, solve(false));  // the case tells the two apart
}

struct SphereCase {
  const char* name;
  math::float3 origin;
  math::float3 centre;
  bool hit;
  float distance;
};

TEST(PickMath, RaySphereDistanceHitsTheNearSideOrTheFarSideFromInside) {
  const math::float3 down{0, 0, 1};
  const SphereCase cases[] = {
      {"ahead", {0, 0, 0}, {0, 0, 10}, true, 9.0f},
      {"grazing", {0, 0, 0}, {1, 0, 10}, true, 10.0f},
      {"beside", {0, 0, 0}, {1.01f, 0, 10}, false, 0},
      {"behind", {0, 0, 0}, {0, 0, -10}, false, 0},
      {"origin inside", {0, 0, 0}, {0, 0, 0.5f}, true, 1.5f},
  };
  for (const SphereCase& c : cases) {
    float distance = -1.0f;
    // Unit sphere, ray along +z from the origin: centre at 10 gives the near side at 9; centre 1
    // to the side is touched at 10; at 1.01 or behind the origin it misses; from inside, centre at
    // 0.5, the far side at 1.5 comes back.
    EXPECT_EQ(RaySphereDistance(c.origin, down, c.centre, 1.0f, distance), c.hit) << c.name;
    if (c.hit) {
      EXPECT_NEAR(distance, c.distance, kTolerance) << c.name;
    }
  }
}

// An 800x600 client area, eye at (0, 50, −100) looking at the origin; the world matrix lifts the
// model one unit in y, so the expected model-space eye is (0, 49, −100).
PickCamera LookingCamera(bool perspective) {
  PickCamera camera;
  camera.clientWidth = 800;
  camera.clientHeight = 600;
  // The orthographic volume is 200 by 150 units, so the corner pixel lies 100 and 75 units off the
  // centre.
  camera.projection = perspective ? math::MatrixPerspectiveFovLH(0.785398f, 800.0f / 600.0f, 1.0f, 1000.0f)
                                  : math::MatrixOrthographicLH(200.0f, 150.0f, 1.0f, 1000.0f);
  camera.view = math::MatrixLookAtLH({0, 50, -100}, {0, 0, 0}, {0, 1, 0});
  camera.world = math::MatrixTranslation(0.0f, 1.0f, 0.0f);
  camera.perspective = perspective;
  return camera;
}

TEST(PickMath, ThePerspectiveRayStartsAtTheEyeAndPassesUnderThePointer) {
  const PickCamera camera = LookingCamera(true);
  math::float4 origin, direction;
  // The centre pixel (400, 300) looks along the view axis from the eye toward the origin,
  // normalize(0, −50, 100).
  ComputePickRay(camera, 400, 300, origin, direction);
  // In model space the eye is one unit lower than in the world.
  ExpectNear(math::XYZ(origin), {0, 49, -100}, 1e-3f);
  EXPECT_FLOAT_EQ(origin.w, 1.0f);
  // w is 1 for the origin and 0 for the direction, so a matrix moves the first and only turns the
  // second.
  EXPECT_EQ(direction.w, 0.0f);
  EXPECT_NEAR(math::Length(math::XYZ(direction)), 1.0f, kTolerance);
  ExpectNear(math::XYZ(direction), math::Normalize({0, -50, 100}));

  // Any pixel: the model point on the ray projects back onto that pixel.
  const math::float4x4 worldViewProj = camera.world * camera.view * camera.projection;
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{799, 10}, std::pair{123, 456}}) {
    ComputePickRay(camera, x, y, origin, direction);
    // Any point along the ray, here 80 units out, must project onto the same pixel.
    const math::float3 p = math::XYZ(origin) + math::XYZ(direction) * 80.0f;
    const math::float3 clip = math::Vector3TransformCoord(p, worldViewProj);
    // Clip x and y in [−1, 1] map to (x + 1)·400 and (1 − y)·300, y flipped because pixel rows
    // grow downward; pixel x itself, not x + 0.5, must come back.
    EXPECT_NEAR((clip.x + 1.0f) * 400.0f, static_cast<float>(x), 0.05f);
    EXPECT_NEAR((1.0f - clip.y) * 300.0f, static_cast<float>(y), 0.05f);
  }
}

TEST(PickMath, OrthographicRaysAreParallelAndStartOnTheEyePlane) {
  const PickCamera camera = LookingCamera(false);
  math::float4 centreOrigin, centreDirection, cornerOrigin, cornerDirection;
  ComputePickRay(camera, 400, 300, centreOrigin, centreDirection);
  ComputePickRay(camera, 0, 0, cornerOrigin, cornerDirection);
  // Orthographic rays from the centre and from pixel (0, 0) share one direction.
  ExpectNear(math::XYZ(centreDirection), math::XYZ(cornerDirection));
  ExpectNear(math::XYZ(centreOrigin), {0, 49, -100}, 1e-3f);
  // The corner's origin lies on the eye plane, 100 x 75 units off the centre.
  const math::float3 offset = math::XYZ(cornerOrigin) - math::XYZ(centreOrigin);
  EXPECT_NEAR(math::Dot(offset, math::XYZ(centreDirection)), 0.0f, 1e-3f);
  // sqrt(100² + 75²) = sqrt(15625) = 125.
  EXPECT_NEAR(math::Length(offset), std::sqrt(100.0f * 100.0f + 75.0f * 75.0f), 1e-2f);
}

TEST(PickMath, TheMousePointLiesAtViewDepthOneOnTheRay) {
  const PickCamera camera = LookingCamera(true);
  math::float4 origin, direction;
  ComputePickRay(camera, 200, 100, origin, direction);
  // Compared with the ray origin below, so it is in the same model space.
  const math::float3 point = MousePointAtDepthOne(camera, 200, 100);
  const math::float3 along = point - math::XYZ(origin);
  // The point lies ahead on the ray, not behind its origin, since the normalized offset equals the
  // direction.
  ExpectNear(math::Normalize(along), math::XYZ(direction));
  // Depth 1 in view space: one unit along the viewing axis.
  EXPECT_NEAR(math::Dot(along, math::Normalize({0, -50, 100})), 1.0f, 1e-4f);
}

TEST(PickMath, AnEmptyClientAreaGivesNoDirection) {
  PickCamera camera = LookingCamera(true);
  camera.clientWidth = 0;
  math::float4 origin, direction;
  ComputePickRay(camera, 10, 10, origin, direction);
  // With zero width the pixel cannot become a direction; a zero direction comes back, which
  // PickTriangleAlong answers with no pick.
  EXPECT_EQ(math::XYZ(direction), (math::float3{0, 0, 0}));
}

}  // namespace
