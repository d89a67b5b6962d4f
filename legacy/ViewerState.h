#pragma once
// The one program-state record of Pentaro. Every part of the viewer reads and
// changes it; it lives from program start to program end.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "legacy/ObjectCommands.h"
#include "legacy/ViewerWindow.h"
#include "platform/gpu/Types.h"
#include "platform/math/Matrix.h"
#include "platform/math/Vector.h"

namespace win {
class Menu;
}

namespace pentaro {

using gpu::HResult;

// Position, normal and colour: the one vertex format of the viewer (40 bytes).
struct VertexPNC {
  math::float3 position;
  math::float3 normal;
  math::float4 colour;
};
static_assert(sizeof(VertexPNC) == 40);

// Indices of kindObjectCounts.
enum ObjectKind : int { KindTriangles = 0, KindLines, KindSurfaces, KindBlocks, KindPoints, KindDrillHoles };
inline constexpr int ObjectKindCount = 6;

inline constexpr float EmptyBoundsMin = 1e12f;
inline constexpr float EmptyBoundsMax = -1e12f;

enum class DriverType { Unknown, Hardware, Reference };

// Work arrays of the normal smoothing, kept between its calls.
struct VertexSortArrays {
  std::vector<float> sortKeys;
  std::vector<std::int32_t> sortVertexNumbers;
  std::vector<std::uint32_t> groupStates;  // 0 free, 2 in the group being formed, 1 done
};

// The GPU objects of the renderer; it makes them and gives the deleter.
struct DeviceObjects;
using DeviceObjectsPtr = std::unique_ptr<DeviceObjects, void (*)(DeviceObjects*)>;

inline constexpr std::size_t MenuCaptionCount = 28;

struct ViewerState {
  // Program, window and settings.
  void* instanceHandle = nullptr;        // the program module; no window call of ours needs it
  ViewerWindow* windowHandle = nullptr;  // the main window, not owned
  std::wstring commandLine;
  std::string startDirectory;
  std::string configFileName = "config.cfg";
  std::vector<std::string> configLines;
  std::map<std::string, std::string> configValues;
  std::string currentLine;
  std::uint32_t windowWidth = 0, windowHeight = 0;
  std::uint32_t windowPosX = 0, windowPosY = 0;
  WindowRect windowRect;
  std::uint32_t language = 1;  // 1 Spanish, anything else English
  math::float3 backgroundColour{0.0f, 0.0f, 0.0f};
  std::array<std::uint32_t, 16> customColours{};
  std::array<std::wstring, MenuCaptionCount> menuCaptions;
  win::Menu* menuBar = nullptr;
  win::Menu* menuFile = nullptr;
  win::Menu* menuObjects = nullptr;
  win::Menu* menuKindTriangles = nullptr;
  win::Menu* menuKindBlocks = nullptr;
  win::Menu* menuKindSurfaces = nullptr;
  win::Menu* menuKindLines = nullptr;
  win::Menu* menuKindPoints = nullptr;
  win::Menu* menuKindDrillHoles = nullptr;
  win::Menu* menuView = nullptr;
  win::Menu* menuTransparent = nullptr;
  win::Menu* menuSetup = nullptr;
  win::Menu* menuLanguage = nullptr;
  win::Menu* menuHelp = nullptr;

  // Camera, light and view. Angles in degrees; cameraTarget in file axes (z up).
  float cameraElevation = 0.0f;
  float cameraAzimuth = 0.0f;
  float cameraDistance = 0.0f;
  math::float3 cameraTarget{0.0f, 0.0f, 0.0f};
  float cameraSpin = 0.0f;  // azimuth change per frame in units of 0.005 degree
  float lightElevation = 50.0f;
  float lightAzimuth = 240.0f;
  float lightSpin = 0.0f;
  float ambientLevel = 0.8f;
  float transparency = 0.4f;
  float sceneSize = 0.0f;
  std::int32_t farPlane = 0;
  math::float4x4 projectionMatrix{};
  math::float4x4 viewMatrix{};
  math::float4x4 worldMatrix{};

  // Mouse.
  std::int32_t lastMouseX = 0, lastMouseY = 0;
  std::int32_t dragThreshold = 1;
  bool dragRotate = false, dragSpin = false, dragLight = false;
  bool dragPan = false, dragSlowZoom = false, dragLightSpin = false;

  // Scene: objects back to back in one vertex array, in reading order.
  std::int32_t objectCount = 0;
  std::array<std::int32_t, ObjectKindCount> kindObjectCounts{};
  std::vector<VertexPNC> sceneVertices;
  std::int32_t vertexCount = 0;
  std::vector<std::int32_t> objectElementCounts;
  std::vector<std::int32_t> objectVertsPerElement;  // 3 T3, 2 LIN SUP SONKVX, 36 BLKKVX, 1 PTS
  std::vector<std::int32_t> objectFirstVertex;
  std::vector<bool> objectVisible;
  std::vector<bool> objectTransparent;
  std::vector<std::string> objectNames;
  std::uint32_t nextObjectCommand = FirstObjectCommand;
  std::uint32_t nextTransparencyCommand = FirstTransparencyCommand;
  math::float3 boundsMin{EmptyBoundsMin, EmptyBoundsMin, EmptyBoundsMin};  // file axes
  math::float3 boundsMax{EmptyBoundsMax, EmptyBoundsMax, EmptyBoundsMax};
  bool boundsFixed = false;
  bool smoothOnOpen = false;
  bool transparencyUsed = false;
  VertexSortArrays smoothingArrays;

  // Device state; the objects themselves are made by the renderer.
  DriverType driverType = DriverType::Unknown;
  gpu::RasterizerDesc opaqueRasterizerDesc{};
  gpu::RasterizerDesc transparentRasterizerDesc{};
  bool fullscreenState = false;
  DeviceObjectsPtr deviceObjects{nullptr, nullptr};
  std::unique_ptr<ProgressPopup> progressBar;  // the loading popup
};

}  // namespace pentaro
