/*
 * Implements the PickingApp fixture. It opens a project with one triangles record and one lines
 * record and drives the app through its own message and Qt key entry points. SetUp confirms that
 * model 1 holds one object of each kind, then draws a frame so the pick tolerance is set before
 * any test picks. ScreenOf and VertexOf turn stored vertices into client pixels, so tests aim at
 * geometry rather than fixed coordinates. DrawFrameRecording attaches a draw observer for one
 * frame only.
 */
#include "PickingSupport.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "platform/win/Messages.h"

namespace velmora_test {

void PickingApp::SetUp() {
  VelmoraApp::SetUp();
  // Two triangles that share the diagonal from (0,0,0) to (100,100,0), and two segments that meet
  // at (120,100,0).
  const std::string project =
      TrianglesRecord("Pit", {"0,0,0,100,0,0,100,100,0", "0,0,0,100,100,0,0,100,0"}, 0x808080) +
      LinesRecord("Roads", {"120,0,0,120,100,0", "120,100,0,160,100,0"}, 255);
  ASSERT_TRUE(app->New(WriteFile("pit.kvx", project)));
  ASSERT_EQ(app->mModels.size(), 2u);
  ASSERT_EQ(app->mModels[1]->objects.size(), 2u);
  // The object indices TrianglesObject and LinesObject depend on this record order.
  ASSERT_EQ(app->mModels[1]->objects[TrianglesObject]->mKind, KindTriangles);
  ASSERT_EQ(app->mModels[1]->objects[LinesObject]->mKind, KindLines);
  DrawFrame();  // the frame update computes the pick tolerance
  ASSERT_GT(app->mPickTolerance, 0.0f);
}

ScreenPoint PickingApp::ScreenOf(math::float3 point) const {
  // Vector3TransformCoord divides by w, giving normalised coordinates from -1 to 1. X maps onto 0
  // to width, and y is flipped because screen rows grow downwards. Adding 0.5 rounds, so on an
  // 800-pixel client x = 0 gives pixel 400.
  const math::float3 clip = math::Vector3TransformCoord(point, app->mWorld * app->mView * app->mProj);
  return {static_cast<int>((clip.x + 1.0f) * 0.5f * static_cast<float>(app->mClientWidth) + 0.5f),
          static_cast<int>((1.0f - clip.y) * 0.5f * static_cast<float>(app->mClientHeight) + 0.5f)};
}

math::float3 PickingApp::VertexOf(std::uint32_t model, std::uint32_t object, std::uint32_t vertex) const {
  const ZuGeometryObject& o = *app->mModels.at(model)->objects.at(object);
  // Triangle objects keep vertices in the PNCT layout and other kinds in PC. at() throws when the
  // index is out of range.
  if (o.mKind == KindTriangles) return o.VerticesPNCT().at(vertex).position;
  return o.VerticesPC().at(vertex).position;
}

// Returns the first object of that kind. It returns null when the model index is out of range or
// no object matches.
const ZuGeometryObject* PickingApp::ObjectOfKind(std::uint32_t model, std::uint32_t kind) const {
  if (model >= app->mModels.size()) return nullptr;
  for (const auto& object : app->mModels[model]->objects) {
    if (object->mKind == kind) return object.get();
  }
  return nullptr;
}

void PickingApp::Command(std::uint32_t command) {
  win::Message message;
  message.kind = win::WM_COMMAND;
  message.window = app->GetMainWindow();
  message.command = command;
  app->HandleMessage(message);
}

void PickingApp::MoveTo(ScreenPoint point, std::uint32_t buttons) {
  win::Message message;
  message.kind = win::WM_MOUSEMOVE;
  message.window = app->GetMainWindow();
  message.keyFlags = buttons;
  message.x = point.x;
  message.y = point.y;
  app->HandleMessage(message);
}

void PickingApp::Click(ScreenPoint point, std::uint32_t buttons) {
  win::Message message;
  message.window = app->GetMainWindow();
  message.keyFlags = buttons;
  message.x = point.x;
  message.y = point.y;
  // The message kind follows the first button flag found, checked left, then right; any other
  // flags give a middle click.
  message.kind = (buttons & win::MK_LBUTTON) ? win::WM_LBUTTONDOWN
                 : (buttons & win::MK_RBUTTON) ? win::WM_RBUTTONDOWN
                                                : win::WM_MBUTTONDOWN;
  app->HandleMessage(message);
  // No button is held after release, so the up message carries no flags.
  message.keyFlags = 0;
  message.kind = (buttons & win::MK_LBUTTON) ? win::WM_LBUTTONUP
                 : (buttons & win::MK_RBUTTON) ? win::WM_RBUTTONUP
                                                : win::WM_MBUTTONUP;
  app->HandleMessage(message);
}

void PickingApp::MoveAndClick(math::float3 point) {
  // Moving first updates the hover pick before the click, as a real pointer would.
  MoveTo(ScreenOf(point));
  Click(ScreenOf(point));
}

gpu::Image PickingApp::DrawFrameRecording(std::vector<gpu::DrawCall>& calls) {
  calls.clear();
  // The lambda captures calls by reference. It is removed right after the frame, so later draws
  // never write into the caller's vector.
  app->GetImmediateContext()->SetDrawObserver([&](const gpu::DrawCall& call) { calls.push_back(call); });
  const gpu::Image image = DrawFrame();
  app->GetImmediateContext()->SetDrawObserver(nullptr);
  return image;
}

void PickingApp::Key(int qtKey, bool down, Qt::KeyboardModifiers modifiers, unsigned nativeKey) {
  // nativeKey goes in as the native virtual key, with scan code and native modifiers 0. sendEvent
  // delivers the event synchronously to the client widget.
  QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, qtKey, modifiers, 0, nativeKey, 0);
  QCoreApplication::sendEvent(app->GetMainWindow()->ClientWidget(), &event);
}

}  // namespace velmora_test
