#pragma once
// The editor with a small project loaded, and the mouse and keys driven the way
// the window delivers them.
#include <QWidget>

#include <vector>

#include "VelmoraFixture.h"
#include "platform/gpu/Context.h"
#include "scene/GeometryKind.h"

namespace velmora_test {

struct ScreenPoint {
  int x = 0;
  int y = 0;
};

class PickingApp : public VelmoraApp {
 protected:
  // Model 1: a 100 x 100 square of two triangles and, beside it, two lines.
  void SetUp() override;

  // The client pixel under which the model point appears.
  ScreenPoint ScreenOf(math::float3 point) const;
  // The model position of vertex k of the object.
  math::float3 VertexOf(std::uint32_t model, std::uint32_t object, std::uint32_t vertex) const;
  const ZuGeometryObject* ObjectOfKind(std::uint32_t model, std::uint32_t kind) const;

  void Command(std::uint32_t command);
  void MoveTo(ScreenPoint point, std::uint32_t buttons = 0);
  void Click(ScreenPoint point, std::uint32_t buttons = win::MK_LBUTTON);
  void MoveAndClick(math::float3 point);
  // A frame drawn as DrawFrame draws it, with every draw call it made.
  gpu::Image DrawFrameRecording(std::vector<gpu::DrawCall>& calls);
  void Key(int qtKey, bool down, Qt::KeyboardModifiers modifiers = Qt::NoModifier, unsigned nativeKey = 0);

  static constexpr std::uint32_t TrianglesObject = 0;
  static constexpr std::uint32_t LinesObject = 1;
};

}  // namespace velmora_test
