/*
 * Opens the platform colour dialog, starting from black and sharing one custom-colour table, and
 * splits the packed result into three bytes scaled to 0..1.
 */
#include "Others/ColourDialog.h"

#include "platform/win/Dialogs.h"

namespace {

win::CustomColours& CustomColours() {
  static win::CustomColours colours{};  // all black at start
  return colours;
}

}  // namespace

bool ChooseColour(math::float4& colour, win::Window* owner) {
  const std::optional<std::uint32_t> chosen = win::ChooseColor(owner, 0x000000u, CustomColours(), true);
  if (!chosen) return false;
  const std::uint32_t c = *chosen;
  // The low byte becomes the first component: 0x00FF8000 gives (0, 128/255, 1, 1).
  colour = math::float4{static_cast<float>(c & 0xFFu) / 255.0f, static_cast<float>((c >> 8) & 0xFFu) / 255.0f,
                        static_cast<float>((c >> 16) & 0xFFu) / 255.0f, 1.0f};
  return true;
}
