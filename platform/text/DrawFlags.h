#pragma once
// Flags of FontWrapper::DrawString and FontWrapper::DrawTextLayout.
namespace text {

enum DrawFlag : unsigned {
  DrawLeft = 0x0,
  DrawCenter = 0x1,
  DrawRight = 0x2,
  DrawTop = 0x0,
  DrawVCenter = 0x4,
  DrawBottom = 0x8,
  DrawAliased = 0x20,        // no anti-aliasing
  DrawRestoreState = 0x800,  // the context's bound state is put back afterwards
};

}  // namespace text
