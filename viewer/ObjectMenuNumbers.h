#pragma once
// Command numbers of the object menus. Kind k (1 to 6) owns the item numbers
// 50001 + 1000k to 51000 + 1000k; an item's transparency command is its number
// + 10000. Each kind popup starts with the fixed commands "All" and "None".
#include <cstdint>
#include <optional>

namespace objectmenu {

inline constexpr std::uint32_t KindCount = 6;
inline constexpr std::uint32_t NumbersPerKind = 1000;
inline constexpr std::uint32_t ItemNumberBase = 50001;
inline constexpr std::uint32_t TransparencyNumberBase = 60001;
inline constexpr std::uint32_t TransparencyOffset = 10000;
inline constexpr std::uint32_t VisibleAllBase = 50000;
inline constexpr std::uint32_t TransparentAllBase = 60000;

constexpr bool IsKind(std::uint64_t kind) { return kind >= 1 && kind <= KindCount; }

// The numbers kind k hands out to its items.
constexpr std::uint32_t FirstItemNumber(std::uint32_t kind) { return ItemNumberBase + NumbersPerKind * kind; }
constexpr std::uint32_t LastItemNumber(std::uint32_t kind) { return FirstItemNumber(kind) + NumbersPerKind - 1; }

// The kind of an item number or of a transparency number, on the unsigned 64-bit
// difference: a number below the base gives a huge value that is no kind.
constexpr std::uint64_t KindOfItemNumber(std::uint32_t number) {
  return (std::uint64_t{number} - ItemNumberBase) / NumbersPerKind;
}
constexpr std::uint64_t KindOfTransparencyNumber(std::uint32_t number) {
  return (std::uint64_t{number} - TransparencyNumberBase) / NumbersPerKind;
}

// "All" of kind k in the visible (base 50000) or transparent (base 60000) menu; "None" is All + 1.
constexpr std::uint32_t AllCommand(std::uint32_t base, std::uint32_t kind) { return base + 2 * (kind - 1); }

// A fixed "All" or "None" command decoded against its menu's base.
struct FixedCommand {
  std::uint32_t kind;
  bool all;
};
constexpr std::optional<FixedCommand> FixedCommandOf(std::uint32_t command, std::uint32_t base) {
  if (command < base || command >= base + 2 * KindCount) return std::nullopt;
  return FixedCommand{(command - base) / 2 + 1, (command - base) % 2 == 0};
}

}  // namespace objectmenu
