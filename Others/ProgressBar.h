#pragma once
// The popup progress bar of long loads and saves, seen by the scene as its
// ProgressWindow. Destroying the object closes the popup.
#include <memory>

#include "platform/win/ProgressWindow.h"
#include "scene/ProgressWindow.h"

class ProgressBar final : public ProgressWindow {
 public:
  // Null when the popup cannot be made (no window session).
  static std::unique_ptr<ProgressBar> Create(const win::ProgressDesc& desc);

  // Position in the range of the bar (0 to 10000 as the frame sets it up).
  void SetPosition(int position) override;

  win::ProgressWindow& Window() { return *mWindow; }
  const win::ProgressWindow& Window() const { return *mWindow; }

 private:
  explicit ProgressBar(std::unique_ptr<win::ProgressWindow> window) : mWindow(std::move(window)) {}
  std::unique_ptr<win::ProgressWindow> mWindow;
};
