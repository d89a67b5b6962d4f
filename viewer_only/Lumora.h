#pragma once
// The viewer's application class: on top of the application core, the axis
// toggle, the drill-hole names as text layouts and the start-up step. Nothing is
// edited or saved.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Matrix.h"
#include "platform/text/TextLayout.h"
#include "scene/Model.h"
#include "viewer/SceneViewApp.h"

inline constexpr wchar_t LumoraCaption[] = L"Lumora 2014";
// Size and box of a drill-hole name.
inline constexpr float LabelFontSize = 12.5f;
inline constexpr float LabelBoxSize = 100.0f;

class Lumora : public SceneViewApp {
 public:
  explicit Lumora(InstanceHandle instance);
  ~Lumora() override;

  // Settings, main window and device (false at the first that fails), then the
  // effect, input layouts, render states, fonts and the names' text format, then
  // New with the command line.
  bool StartUp(const std::string& commandLine);

  void DrawScene() override;

  // One name, its text laid out in a 100 x 100 box with the top left at (x, y).
  void DrawLabel(float x, float y, std::uint32_t colour, const std::wstring& text);

  // Read access for tests.
  std::vector<Model*> Models() const;

 protected:
  void DrawCollarNames(const ZuDHoles& holes, const math::float4x4& viewProj) override;

  std::shared_ptr<text::LayoutFactory> mDWriteFactory;
  std::unique_ptr<text::TextFormat> LabelTextFormat;
};

// The viewer's program: Lumora::StartUp, then the message loop; StartUpFailureExitCode,
// as in the editor, when start-up failed.
int RunLumora(const std::string& commandLine);
