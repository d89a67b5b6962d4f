#pragma once
// The scene's render fixture with model 0 and the application's running scene
// bounds and named-item counter.
#include <cfloat>

#include "scene/Model.h"
#include "tests/support/scene/SceneRenderFixture.h"

namespace editing_test {

class EditingRenderFixture : public scene_test::SceneRenderFixture {
 protected:
  void TearDown() override;

  void DrawOpaque(ZuGeometryObject& object);

  Model model0;
  math::float3 sceneMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  math::float3 sceneMin{FLT_MAX, FLT_MAX, FLT_MAX};
  int namedItemCount = 0;
};

// The bytes of the first chunk's vertex buffer; 0 when there is none.
std::uint64_t FirstChunkBytes(const ZuGeometryObject& object);

}  // namespace editing_test
