#pragma once
// A popup progress bar with a caption. Its owner moves the bar while it keeps
// the thread busy; the bar repaints itself, at most every few tens of
// milliseconds and only when what it shows changes (its caption too), without
// running other events. One window can serve task after task: restarted, it
// takes the next caption without being made and mapped again. Destroyed by its
// owner.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QProgressBar;
class QWidget;

namespace win {

struct ProgressDesc {
  std::wstring caption;
  int x = 0, y = 0;                // outer top-left, screen coordinates
  int width = 350, height = 50;    // outer size
  // What the bar starts with, set before it is first shown and painted.
  int minimum = 0, maximum = 100;
  int step = 10;
  std::optional<std::uint32_t> barColour;  // 0x00BBGGRR; the style's colour without it
};

class ProgressWindow {
 public:
  // Shown at once; null without a session.
  static std::unique_ptr<ProgressWindow> Create(const ProgressDesc& desc);
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;
  ~ProgressWindow();

  // The next task: the description's caption, place, size, range, step and colour,
  // the position back at the start; shown again if hidden.
  void Restart(const ProgressDesc& desc);
  void Hide();
  // Hidden when the event loop next runs, unless restarted before.
  void HideLater();

  // The position is kept within the range. Each returns the previous position.
  int SetRange(int minimum, int maximum);
  int SetPos(int position);
  int StepIt();  // past the maximum it starts again from the minimum
  void SetStep(int step);
  void SetBarColour(std::uint32_t colour);  // 0x00BBGGRR

  int Pos() const { return mPosition; }
  int Minimum() const { return mMinimum; }
  int Maximum() const { return mMaximum; }
  std::wstring Caption() const;
  // What the window shows now (they may lag Caption and Pos until the next repaint).
  std::wstring DisplayedCaption() const;
  int DisplayedPos() const;
  QWidget* Widget() const;

 private:
  ProgressWindow() = default;
  void Apply(const ProgressDesc& desc);
  void Show();
  void Refresh(bool force, bool barMoved);
  bool BarChanged() const;
  void ShowCaption();
  void PaintBar();
  void ApplyBarColour(std::optional<std::uint32_t> colour);

  std::unique_ptr<QWidget> mWidget;
  QProgressBar* mBar = nullptr;
  std::wstring mCaption;
  bool mRecaptioned = false;  // the caption changed since the window last showed it
  int mMinimum = 0, mMaximum = 100, mStep = 10, mPosition = 0;
  bool mPlaced = false;
  int mX = 0, mY = 0, mWidth = 0, mHeight = 0;
  std::optional<std::uint32_t> mBarColour;
  bool mRestyled = false;  // colour or range changed since the last paint
  std::int64_t mLastCaption = 0, mLastBar = 0;  // when each last went to the screen
  bool mRefreshQueued = false;
  bool mHidePending = false;
  bool mHideQueued = false;
};

}  // namespace win
