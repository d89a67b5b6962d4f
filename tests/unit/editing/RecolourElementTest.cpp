// Recolouring one element: exactly its vertices change.
#include <gtest/gtest.h>

#include "EditingTestSupport.h"
#include "scene/ZuBlocks.h"
#include "scene/ZuDHoles.h"
#include "scene/ZuLines.h"
#include "scene/ZuPoints.h"
#include "scene/ZuSurfaces.h"
#include "scene/ZuTriangles.h"

namespace editing_test {
namespace {

// No vertex that WithItems makes has this colour (they are all kYellow), so equality with it marks
// exactly the vertices a call recoloured.
constexpr math::float4 kBlueHalf{0, 0, 1, 0.5f};

template <class Vertex>
std::vector<bool> Recoloured(const std::vector<Vertex>& vertices) {
  std::vector<bool> changed;
  for (const Vertex& v : vertices) changed.push_back(v.colour == kBlueHalf);
  return changed;
}

// In each kind the pick's element is read as an index position: element 2 of item 0 covers
// vertices 2 and 3, the second segment of item 0, and leaves the lone segment of item 1 (vertices
// 4 and 5) untouched.
TEST(RecolourElementTest, ASegmentGetsTheColourOnItsTwoVertices) {
  std::vector<std::unique_ptr<ZuGeometryObject>> objects;
  objects.push_back(WithItems<ZuLines>({2, 1}));
  objects.push_back(WithItems<ZuSurfaces>({2, 1}));
  objects.push_back(WithItems<ZuDHoles>({2, 1}));
  for (const auto& object : objects) {
    object->SetElementColour(Pick(0, 2), kBlueHalf);
    EXPECT_EQ(Recoloured(object->VerticesPC()), (std::vector<bool>{false, false, true, true, false, false}))
        << object->mKind;
    // The indices stay 0..5, so these vertices are recoloured in place and not copied.
    EXPECT_EQ(object->mIndices, Iota(6));
  }
}

TEST(RecolourElementTest, ATriangleGetsTheColourOnItsThreeVertices) {
  auto triangles = WithItems<ZuTriangles>({3});
  // Element 6 is the index position of the third triangle, whose corners are vertices 6, 7 and 8.
  triangles->SetElementColour(Pick(0, 6), kBlueHalf);
  EXPECT_EQ(Recoloured(triangles->mVertices),
            (std::vector<bool>{false, false, false, false, false, false, true, true, true}));
  EXPECT_EQ(triangles->mVertices.size(), 9u);
}

TEST(RecolourElementTest, AnElementPastTheVerticesAndKindsWithoutColouringChangeNothing) {
  auto lines = WithItems<ZuLines>({2});
  lines->SetElementColour(Pick(0, 3), kBlueHalf);  // would reach vertex 4
  // The largest 32-bit element, for which element + 1 wraps to 0.
  lines->SetElementColour(Pick(0, 0xffffffffu), kBlueHalf);
  EXPECT_EQ(Recoloured(lines->mVertices), (std::vector<bool>(4, false)));

  // Points are a kind whose elements this call does not recolour.
  auto points = WithItems<ZuPoints>({1});
  points->SetElementColour(Pick(0, 0), kBlueHalf);
  EXPECT_EQ(Recoloured(points->mVertices), (std::vector<bool>{false}));
}

}  // namespace
}  // namespace editing_test
