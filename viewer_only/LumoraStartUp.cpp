/*
 * Start-up in order, stopping at the first failure, then the label text format and the first
 * document. RunLumora passes the start-up result to the loop.
 */
#include "viewer_only/Lumora.h"

namespace {

constexpr unsigned LabelFontWeight = 400;
constexpr unsigned LabelFontStretch = 5;

}  // namespace

bool Lumora::StartUp(const std::string& commandLine) {
  if (!LoadSettings() || !CreateMainWindow() || !InitDevice()) return false;
  if (!CreateSceneResources()) return false;
  // Without a font wrapper no format is made, and DrawLabel then draws nothing.
  if (mFontWrapper) mDWriteFactory = mFontWrapper->GetLayoutFactory();
  if (mDWriteFactory) {
    LabelTextFormat = mDWriteFactory->CreateTextFormat(FontFamilyName, LabelFontWeight, text::FontStyle::Normal,
                                                       LabelFontStretch, LabelFontSize, L"");
  }
  RunCommand([&] { New(commandLine); });
  return true;
}

int RunLumora(const std::string& commandLine) {
  Lumora app(nullptr);
  return app.RunAfterStartUp(app.StartUp(commandLine));
}
