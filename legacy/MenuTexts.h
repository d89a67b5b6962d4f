#pragma once
// The menu captions in the chosen language, and the menu command numbers.
#include <cstdint>

#include "legacy/ViewerState.h"

namespace pentaro {

namespace cmd {
inline constexpr std::uint32_t New = 4000;
inline constexpr std::uint32_t Open = 4001;
inline constexpr std::uint32_t SmoothAtOpen = 4002;
inline constexpr std::uint32_t End = 16;
inline constexpr std::uint32_t SmoothActives = 4014;
inline constexpr std::uint32_t SolidFace = 4010;
inline constexpr std::uint32_t AutoTurn = 4060;
inline constexpr std::uint32_t FrontFace = 4012;
inline constexpr std::uint32_t BackFace = 4013;
inline constexpr std::uint32_t BackColor = 4020;
inline constexpr std::uint32_t Antialiased = 4021;
inline constexpr std::uint32_t Spanish = 4022;
inline constexpr std::uint32_t English = 4023;
inline constexpr std::uint32_t Help = 4030;
inline constexpr std::uint32_t About = 4031;
}  // namespace cmd

// Spanish captions for language 1, English for any other.
void SetMenuTexts(ViewerState& state);

}  // namespace pentaro
