/*
 * Numbers carried by WM_COMMAND for each menu item. The menu builder attaches them to items and
 * the message handler compares incoming commands against them, so the two must use the same
 * constants. Some groups are found by range or parity rather than one by one.
 */
#pragma once
// Command numbers of the main window's menu bars (resources 101 and 102).
#include <cstdint>

namespace cmd {

inline constexpr std::uint32_t New = 40008;
inline constexpr std::uint32_t Open = 40009;
inline constexpr std::uint32_t Save = 40248;
inline constexpr std::uint32_t Exit = 40014;
inline constexpr std::uint32_t ResetCamera = 40161;

// Visible Objects: All = VisibleAllFirst + 2k, None = All + 1 for kind popup k (0 to 5).
inline constexpr std::uint32_t VisibleAllFirst = 50000;
// Six kinds times two commands gives 50000 to 50011. The handler finds a command's partner by
// parity, so VisibleAllFirst must stay even.
inline constexpr std::uint32_t VisibleNoneLast = 50011;
inline constexpr std::uint32_t CollarNames = 40221;
inline constexpr std::uint32_t Axis = 40252;  // viewer only
// Transparent Objects: the same pairs, 10000 higher.
inline constexpr std::uint32_t TransparentAllFirst = 60000;
// Numbers that match no fixed command reach the handler's default case. That case splits them at
// 60000 between VisibilityCommand and TransparencyCommand.
inline constexpr std::uint32_t TransparentNoneLast = 60011;

// The handler's view table maps these seven to CameraView values. Checking one unchecks the other
// six.
inline constexpr std::uint32_t View3D = 40049;
inline constexpr std::uint32_t ViewNorth = 40094;
inline constexpr std::uint32_t ViewSouth = 40095;
inline constexpr std::uint32_t ViewWest = 40096;
inline constexpr std::uint32_t ViewEast = 40091;
inline constexpr std::uint32_t ViewTop = 40092;
inline constexpr std::uint32_t ViewBottom = 40093;

inline constexpr std::uint32_t Perspective = 40042;
inline constexpr std::uint32_t Orthogonal = 40041;
inline constexpr std::uint32_t Solid = 40017;
inline constexpr std::uint32_t Wire = 40018;
inline constexpr std::uint32_t FrontFaces = 40224;
inline constexpr std::uint32_t BackFaces = 40225;
inline constexpr std::uint32_t Smoothing = 40232;
inline constexpr std::uint32_t PitsSmoothing = 40235;
inline constexpr std::uint32_t Antialiased = 40229;

// These thirteen are not consecutive, so the handler looks them up in its mouse-mode table instead
// of testing a range.
inline constexpr std::uint32_t MouseCamera = 40067;
inline constexpr std::uint32_t PickTriangles = 40058;
inline constexpr std::uint32_t PickVertices = 40059;
inline constexpr std::uint32_t PickLines = 40062;
inline constexpr std::uint32_t DrawPoints = 40250;
inline constexpr std::uint32_t DrawLines = 40078;
inline constexpr std::uint32_t DrawSurfaces = 40217;
inline constexpr std::uint32_t DrawTriangles = 40081;
inline constexpr std::uint32_t DeletePoints = 40215;
inline constexpr std::uint32_t DeleteLines = 40100;
inline constexpr std::uint32_t DeleteTriangles = 40083;
inline constexpr std::uint32_t ChangeLinesColour = 40244;
inline constexpr std::uint32_t ChangeTrianglesColour = 40245;

// Each switches only while the other language is current, then reloads that language's menu bar.
inline constexpr std::uint32_t Spanish = 40011;
inline constexpr std::uint32_t English = 40012;
inline constexpr std::uint32_t BackgroundColour = 40219;
inline constexpr std::uint32_t About = 40013;

}  // namespace cmd
