#pragma once
// The command numbers of the per-object menu items. Object k's visibility item
// is 5000 + 2k up to object 2499 and the odd 5001 + 2(k - 2500) from object
// 2500 on; its transparency item is 10000 + 2k. No two items share a number.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace pentaro {

inline constexpr std::uint32_t FirstObjectCommand = 5000;
inline constexpr std::uint32_t FirstTransparencyCommand = 10000;
// The first object whose visibility item takes an odd number.
inline constexpr std::size_t FirstOddVisibilityObject = (FirstTransparencyCommand - FirstObjectCommand) / 2;

constexpr std::uint32_t VisibilityCommandOf(std::size_t object) {
  if (object < FirstOddVisibilityObject) return static_cast<std::uint32_t>(FirstObjectCommand + 2 * object);
  return static_cast<std::uint32_t>(FirstObjectCommand + 1 + 2 * (object - FirstOddVisibilityObject));
}

constexpr std::uint32_t TransparencyCommandOf(std::size_t object) {
  return static_cast<std::uint32_t>(FirstTransparencyCommand + 2 * object);
}

// The object whose visibility item carries the command; none for any other number.
constexpr std::optional<std::size_t> ObjectOfVisibilityCommand(std::uint32_t command) {
  if (command < FirstObjectCommand) return std::nullopt;
  if (command % 2 == 1) return FirstOddVisibilityObject + (command - FirstObjectCommand - 1) / 2;
  if (command < FirstTransparencyCommand) return (command - FirstObjectCommand) / 2;
  return std::nullopt;
}

// The object whose transparency item carries the command; none for any other number.
constexpr std::optional<std::size_t> ObjectOfTransparencyCommand(std::uint32_t command) {
  if (command < FirstTransparencyCommand || command % 2 == 1) return std::nullopt;
  return (command - FirstTransparencyCommand) / 2;
}

// The number of objects the items up to the next command number stand for.
constexpr std::size_t ObjectsBeforeVisibilityCommand(std::uint32_t nextCommand) {
  return ObjectOfVisibilityCommand(nextCommand).value_or(0);
}

}  // namespace pentaro
