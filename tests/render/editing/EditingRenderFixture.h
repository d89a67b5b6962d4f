#pragma once
// A headless device with the effect and the input layouts that start-up makes,
// model 0 and the application's running scene bounds and named-item counter.
#include <cfloat>
#include <memory>

#include "scene/Model.h"
#include "tests/support/gpu/HeadlessFixture.h"

namespace editing_test {

class EditingRenderFixture : public gpu::test::HeadlessFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Identity transforms, one white ambient light, no culling: a triangle at
  // stored z 0.5 shows at its clip position in its colour times the ambient
  // colour of its material.
  void SetFrameState();
  void DrawOpaque(ZuGeometryObject& object);

  Model model0;
  math::float3 sceneMax{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  math::float3 sceneMin{FLT_MAX, FLT_MAX, FLT_MAX};
  int namedItemCount = 0;

 private:
  std::unique_ptr<gpu::RasterizerState> noCulling_;
};

// The bytes of the first chunk's vertex buffer; 0 when there is none.
std::uint64_t FirstChunkBytes(const ZuGeometryObject& object);

}  // namespace editing_test
