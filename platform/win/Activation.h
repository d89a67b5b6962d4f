#pragma once
// Which window is active after a modal window ends, decided here as the window system
// decides it, so that no window manager need do it.
class QWidget;

namespace win::detail {

// Raises the top-level window and asks for its activation. Until another is asked for, it is
// the window that activation goes to, also before the window system has reported it.
void Activate(QWidget* window);

// The window that a modal window about to open gives the activation back to when it ends:
// its owner; without one, the active window, else the one last asked for (a dialog that has
// just closed handed it back, and the window system has not reported it yet). Null for none.
QWidget* ActivationReturnTarget(QWidget* owner);

}  // namespace win::detail
