#pragma once
// The message loop primitives: the programs run their own loops with them.
#include "platform/win/Messages.h"

namespace win {

// Takes one waiting message without blocking; false when none waits. Window-system
// events are handed to the handlers while it runs (the message returned is then
// WM_NULL); posted messages, WM_QUIT among them, are returned for DispatchMessage.
bool PeekMessage(Message& message);
// Sends a message taken by PeekMessage to its window; WM_NULL and WM_QUIT go nowhere.
void DispatchMessage(const Message& message);
// Posts WM_QUIT with the exit code.
void PostQuitMessage(int exitCode);
// Runs every waiting window-system event (tests and modal waits).
void ProcessPendingEvents();

}  // namespace win
