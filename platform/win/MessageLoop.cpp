/*
 * Holds the one shared UiState and a queue of posted messages that PeekMessage takes from the
 * front. Objects retired while a dispatch runs are deleted only after no dispatch is under way.
 * ProcessPendingEvents runs Qt's events and deletes retired objects before and after.
 */
#include "platform/win/MessageLoop.h"

#include <QCoreApplication>

#include "platform/win/UiState.h"
#include "platform/win/Window.h"

namespace win {

namespace detail {

UiState& State() {
  // A function-local static, built on first use.
  static UiState state;
  return state;
}

MessageResult Dispatch(const Message& message) { return message.window ? message.window->Send(message) : 0; }

void ForgetWindow(Window* window) {
  auto& state = State();
  if (state.capture == window) state.capture = nullptr;
  if (state.lastMouseWindow == window) state.lastMouseWindow = nullptr;
  // The window's queued messages are dropped, except WM_QUIT.
  std::erase_if(state.posted, [window](const Message& m) { return m.window == window && m.kind != WM_QUIT; });
}

void Retire(QObject* object) {
  // A QPointer turns null if the object is deleted elsewhere first, and deleting null does
  // nothing.
  if (object) State().retired.emplace_back(object);
}

void DeleteRetired() {
  auto& state = State();
  // While any dispatch is under way, the list is kept, so objects used by a running handler
  // survive.
  if (state.dispatchDepth > 0) return;
  // The list is moved out first, so objects retired during these deletions go to a fresh list
  // instead of the one being walked.
  std::vector<QPointer<QObject>> retired = std::move(state.retired);
  state.retired.clear();
  for (const QPointer<QObject>& object : retired) delete object.data();
}

}  // namespace detail

namespace {

bool TakePosted(Message& message) {
  auto& posted = detail::State().posted;
  if (posted.empty()) return false;
  message = posted.front();
  posted.pop_front();
  return true;
}

}  // namespace

bool PeekMessage(Message& message) {
  if (TakePosted(message)) return true;
  const std::uint64_t before = detail::State().dispatchedCount;
  ProcessPendingEvents();
  if (TakePosted(message)) return true;
  // A changed count means events reached the handlers. WM_NULL then reports that something ran
  // even though no message waits.
  if (detail::State().dispatchedCount != before) {
    message = Message{};
    return true;
  }
  return false;
}

void DispatchMessage(const Message& message) {
  // WM_QUIT is for the caller's loop to end on, not for any window.
  if (message.kind == WM_NULL || message.kind == WM_QUIT) return;
  detail::Dispatch(message);
}

void PostQuitMessage(int exitCode) {
  Message message;
  message.kind = WM_QUIT;
  message.exitCode = exitCode;
  detail::State().posted.push_back(message);
}

void ProcessPendingEvents() {
  if (!QCoreApplication::instance()) return;
  detail::DeleteRetired();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // deleteLater requests are flushed here, since processEvents alone does not run them.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  detail::DeleteRetired();
}

}  // namespace win
