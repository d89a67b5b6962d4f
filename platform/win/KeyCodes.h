#pragma once
// Qt keys to virtual-key codes, and the key-state table kept from key events.
#include <QKeyEvent>
#include <cstdint>

namespace win::detail {

std::uint32_t VirtualKeyOf(const QKeyEvent& event);
void NoteKey(const QKeyEvent& event, bool down);
void NoteModifiers(Qt::KeyboardModifiers modifiers);

}  // namespace win::detail
