/*
 * Runs tables of rays through math::BoundingBoxIntersects and math::TriangleIntersects and expects
 * a hit flag and a distance along the normalised direction. The box is given as a centre and then
 * half extents, so {0, 0, 0} with {1, 1, 1} spans -1 to 1. A miss must write a distance of 0, so
 * distance starts at -1 to show that it was set.
 */
#include "platform/math/Collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using math::float3;

struct RayCase {
  const char* name;
  float3 origin;
  float3 direction;  // normalised by the test
  bool hit;
  float distance;
};

TEST(MathCollision, BoundingBoxIntersects) {
  const float s2 = std::sqrt(2.0f);
  // The diagonal hit meets the corner (-1, -1) after 4√2. On the diagonal miss, the line y = x +
  // 2.5 is already at y = 1.5 at x = -1, so its x and y spans never overlap. A ray lying in a face
  // plane counts as a hit, and an origin inside or on the box gives distance 0.
  const RayCase cases[] = {
      {"straight hit", {-5, 0, 0}, {1, 0, 0}, true, 4.0f},
      {"hit from the far side", {0, 0, 7}, {0, 0, -1}, true, 6.0f},
      {"diagonal hit", {-5, -5, 0}, {1, 1, 0}, true, 4.0f * s2},
      {"diagonal miss", {-5, -2.5f, 0}, {1, 1, 0}, false, 0.0f},
      {"parallel outside a slab", {-5, 2, 0}, {1, 0, 0}, false, 0.0f},
      {"parallel on a face plane", {-5, 1, 0}, {1, 0, 0}, true, 4.0f},
      {"origin inside", {0.5f, 0.2f, -0.3f}, {0, 1, 0}, true, 0.0f},
      {"origin on a face, leaving", {1, 0, 0}, {1, 0, 0}, true, 0.0f},
      {"box behind the origin", {5, 0, 0}, {1, 0, 0}, false, 0.0f},
      {"pointing away diagonally", {3, 3, 3}, {1, 1, 1}, false, 0.0f},
  };
  for (const RayCase& c : cases) {
    SCOPED_TRACE(c.name);
    float distance = -1.0f;
    EXPECT_EQ(math::BoundingBoxIntersects({0, 0, 0}, {1, 1, 1}, c.origin,
                                          math::Normalize(c.direction), distance),
              c.hit);
    EXPECT_NEAR(distance, c.distance, 1e-5f);
  }
}

TEST(MathCollision, BoundingBoxOffCentreAndFlat) {
  float distance = 0.0f;
  // The box centred at x = 10 with half extent 1 starts at x = 9. y = 1.5 and z = -2.5 lie within
  // ±2 and ±3, but y = 2.5 does not.
  EXPECT_TRUE(math::BoundingBoxIntersects({10, 0, 0}, {1, 2, 3}, {0, 1.5f, -2.5f}, {1, 0, 0},
                                          distance));
  EXPECT_FLOAT_EQ(distance, 9.0f);
  EXPECT_FALSE(math::BoundingBoxIntersects({10, 0, 0}, {1, 2, 3}, {0, 2.5f, 0}, {1, 0, 0},
                                           distance));
  // A flat box (no height) is still hit from above.
  EXPECT_TRUE(math::BoundingBoxIntersects({0, 0, 0}, {4, 0, 4}, {1, 10, 1}, {0, -1, 0},
                                          distance));
  EXPECT_FLOAT_EQ(distance, 10.0f);
  // The box of a model without vertices has infinite negative extents: empty.
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(math::BoundingBoxIntersects({0, 0, 0}, {-inf, -inf, -inf}, {-5, 0, 0}, {1, 0, 0},
                                           distance));
  // A negative half extent on any one axis also counts as an empty box.
  EXPECT_FALSE(math::BoundingBoxIntersects({0, 0, 0}, {1, -1, 1}, {-5, 0, 0}, {1, 0, 0},
                                           distance));
}

TEST(MathCollision, TriangleIntersects) {
  const float3 v0{0, 0, 0};
  const float3 v1{1, 0, 0};
  const float3 v2{0, 1, 0};
  // Both faces, the edges and the corners all count as hits. On the oblique case, the ray meets z
  // = 0 at (0.25, 0.25) after √(0.0625 + 0.0625 + 4) = √4.125.
  const RayCase cases[] = {
      {"front face", {0.25f, 0.25f, -1}, {0, 0, 1}, true, 1.0f},
      {"back face", {0.25f, 0.25f, 2}, {0, 0, -1}, true, 2.0f},
      {"oblique", {0, 0, -2}, {0.25f, 0.25f, 2}, true, std::sqrt(4.125f)},
      {"behind the origin", {0.25f, 0.25f, 1}, {0, 0, 1}, false, 0.0f},
      {"outside the corners", {2, 2, -1}, {0, 0, 1}, false, 0.0f},
      {"beyond the long edge", {0.6f, 0.6f, -1}, {0, 0, 1}, false, 0.0f},
      {"on the long edge", {0.5f, 0.5f, -1}, {0, 0, 1}, true, 1.0f},
      {"on a short edge", {0.5f, 0, -1}, {0, 0, 1}, true, 1.0f},
      {"at a corner", {0, 1, -3}, {0, 0, 1}, true, 3.0f},
      {"just outside a short edge", {0.5f, -1e-4f, -1}, {0, 0, 1}, false, 0.0f},
      {"parallel above", {0.25f, 0.25f, 1}, {1, 0, 0}, false, 0.0f},
      {"in the plane", {-1, 0.25f, 0}, {1, 0, 0}, false, 0.0f},
      {"origin on the triangle", {0.25f, 0.25f, 0}, {0, 0, 1}, true, 0.0f},
  };
  for (const RayCase& c : cases) {
    SCOPED_TRACE(c.name);
    float distance = -1.0f;
    EXPECT_EQ(math::TriangleIntersects(c.origin, math::Normalize(c.direction), v0, v1, v2,
                                       distance),
              c.hit);
    EXPECT_NEAR(distance, c.distance, 1e-5f);
  }
}

TEST(MathCollision, DegenerateTrianglesMiss) {
  float distance = -1.0f;
  // Collinear vertices span no plane, so the ray misses and distance is set to 0.
  EXPECT_FALSE(math::TriangleIntersects({0, 0, -1}, {0, 0, 1}, {0, 0, 0}, {1, 1, 0}, {2, 2, 0},
                                        distance));
  EXPECT_EQ(distance, 0.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(math::TriangleIntersects({0, 0, -1}, {0, 0, 1}, {nan, 0, 0}, {1, 0, 0}, {0, 1, 0},
                                        distance));
}

}  // namespace
