#pragma once
// Render fixture of the geometry objects: a headless device with the effect, the
// three input layouts and the transparent blend state that start-up creates.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/Context.h"
#include "scene/ZuGeometryObject.h"
#include "tests/support/gpu/HeadlessFixture.h"

namespace scene_test {

class SceneRenderFixture : public gpu::test::HeadlessFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Identity transforms, one white ambient light and no culling, so that a
  // surface shows its vertex colour times the material's ambient colour.
  void SetFrameState();
  // Sends the object's material as "gMaterial", as the scene drawing does.
  void SendMaterial(const ZuGeometryObject& object);
  // Draws one pass of the object and returns the draw calls it made.
  std::vector<gpu::DrawCall> RecordDraw(ZuGeometryObject& object, bool transparentPass);

 private:
  std::unique_ptr<gpu::RasterizerState> mNoCulling;
};

// Index positions 0, 1, ..., n - 1.
std::vector<std::uint32_t> IdentityIndices(std::size_t n);

}  // namespace scene_test
