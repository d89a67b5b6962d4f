/*
 * Wraps a platform progress window for the scene: Create builds no wrapper without a window, and
 * SetPosition forwards each position to it.
 */
#include "Others/ProgressBar.h"

std::unique_ptr<ProgressBar> ProgressBar::Create(const win::ProgressDesc& desc) {
  std::unique_ptr<win::ProgressWindow> window = win::ProgressWindow::Create(desc);
  if (!window) return nullptr;
  return std::unique_ptr<ProgressBar>(new ProgressBar(std::move(window)));
}

void ProgressBar::SetPosition(int position) { mWindow->SetPos(position); }
