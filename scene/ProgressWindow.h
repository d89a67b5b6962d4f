#pragma once
// The progress bar shown while a file is read or written. The scene only moves
// it; the application owns the window behind it.

class ProgressWindow {
 public:
  virtual ~ProgressWindow() = default;
  // Position in the range 0 to 10000.
  virtual void SetPosition(int position) = 0;
};
