/*
 * Helpers for the editing tests: tear-down resets model 0, an opaque draw sends the object's
 * material first, and a probe reads the size of the first chunk's vertex buffer.
 */
#include "EditingRenderFixture.h"

namespace editing_test {

// Model 0 is reset before the base fixture tears down.
void EditingRenderFixture::TearDown() {
  model0.Reset();
  SceneRenderFixture::TearDown();
}

void EditingRenderFixture::DrawOpaque(ZuGeometryObject& object) {
  SendMaterial(object);
  object.Draw(GetContext(), false);
}

std::uint64_t FirstChunkBytes(const ZuGeometryObject& object) {
  if (object.mChunks.empty() || !object.mChunks.front().vertexBuffer) return 0;
  return object.mChunks.front().vertexBuffer->Desc().byteWidth;
}

}  // namespace editing_test
