#pragma once
// Plain descriptions and enumerations of the GPU layer, shaped after Direct3D 11.
#include <cstdint>

namespace gpu {

// Result codes with the sign rule of HRESULT: 0 success, negative failure. A class so that
// the compiler warns where a result is dropped; it converts to and from the 32-bit code.
struct [[nodiscard]] HResult {
  std::int32_t code = 0;
  constexpr HResult() = default;
  constexpr HResult(std::int32_t value) : code(value) {}  // NOLINT(google-explicit-constructor)
  constexpr operator std::int32_t() const { return code; }  // NOLINT(google-explicit-constructor)
};
inline constexpr HResult S_Ok{0};
inline constexpr HResult E_Fail{static_cast<std::int32_t>(0x80004005u)};
inline constexpr HResult E_InvalidArg{static_cast<std::int32_t>(0x80070057u)};
inline constexpr HResult E_OutOfMemory{static_cast<std::int32_t>(0x8007000Eu)};
inline constexpr bool Succeeded(HResult r) { return r.code >= 0; }
inline constexpr bool Failed(HResult r) { return r.code < 0; }

// Drops a result where the caller goes on whatever it is; say why at the call.
inline constexpr void IgnoreResult(HResult) {}

enum class Format {
  Unknown,
  R32G32B32A32_Float,
  R32G32B32_Float,
  R32G32_Float,
  R32_Float,
  R32_UInt,
  R16_UInt,
  R8G8B8A8_UNorm,
  D24_UNorm_S8_UInt,
  D32_Float,
};

enum class Topology { Undefined, TriangleList, TriangleStrip, LineList, LineStrip, PointList };

enum class Usage { Default, Immutable, Dynamic };

enum BindFlag : unsigned {
  BindVertexBuffer = 0x1,
  BindIndexBuffer = 0x2,
  BindConstantBuffer = 0x4,
  BindShaderResource = 0x8,
  BindRenderTarget = 0x20,
  BindDepthStencil = 0x40,
};

struct BufferDesc {
  std::uint64_t byteWidth = 0;
  Usage usage = Usage::Default;
  unsigned bindFlags = 0;
};

// One element of an input layout: semantic name and index, format, byte offset, input slot.
struct InputElementDesc {
  const char* semanticName = nullptr;
  unsigned semanticIndex = 0;
  Format format = Format::Unknown;
  unsigned inputSlot = 0;
  unsigned alignedByteOffset = 0;
};

enum class FillMode { Wireframe, Solid };
enum class CullMode { None, Front, Back };

struct RasterizerDesc {
  FillMode fillMode = FillMode::Solid;
  CullMode cullMode = CullMode::Back;
  bool frontCounterClockwise = false;
  int depthBias = 0;
  float depthBiasClamp = 0.0f;
  float slopeScaledDepthBias = 0.0f;
  bool depthClipEnable = true;
  bool scissorEnable = false;
  bool multisampleEnable = false;
  bool antialiasedLineEnable = false;
};

enum class Blend {
  Zero, One, SrcColor, InvSrcColor, SrcAlpha, InvSrcAlpha, DestAlpha, InvDestAlpha,
  DestColor, InvDestColor, SrcAlphaSat, BlendFactor, InvBlendFactor,
};
enum class BlendOp { Add, Subtract, RevSubtract, Min, Max };

enum ColorWriteMask : std::uint8_t {
  ColorWriteRed = 1, ColorWriteGreen = 2, ColorWriteBlue = 4, ColorWriteAlpha = 8, ColorWriteAll = 15,
};

struct RenderTargetBlendDesc {
  bool blendEnable = false;
  Blend srcBlend = Blend::One;
  Blend destBlend = Blend::Zero;
  BlendOp blendOp = BlendOp::Add;
  Blend srcBlendAlpha = Blend::One;
  Blend destBlendAlpha = Blend::Zero;
  BlendOp blendOpAlpha = BlendOp::Add;
  std::uint8_t renderTargetWriteMask = ColorWriteAll;
};

// Only render target 0 exists in this layer.
struct BlendDesc {
  bool alphaToCoverageEnable = false;
  bool independentBlendEnable = false;
  RenderTargetBlendDesc renderTarget[1];
};

enum class DepthWriteMask { Zero, All };
enum class ComparisonFunc { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };

struct DepthStencilDesc {
  bool depthEnable = true;
  DepthWriteMask depthWriteMask = DepthWriteMask::All;
  ComparisonFunc depthFunc = ComparisonFunc::Less;
  bool stencilEnable = false;
};

// Pixel rectangle with the origin at the top left of the render target.
struct Rect {
  long left = 0, top = 0, right = 0, bottom = 0;
};

struct Viewport {
  float topLeftX = 0, topLeftY = 0, width = 0, height = 0, minDepth = 0, maxDepth = 1;
};

enum ClearFlag : unsigned { ClearDepth = 0x1, ClearStencil = 0x2 };

struct SampleDesc {
  unsigned count = 1;
  unsigned quality = 0;
};

struct Texture2DDesc {
  unsigned width = 0, height = 0;
  unsigned mipLevels = 1;  // 0: the full chain
  Format format = Format::R8G8B8A8_UNorm;
  SampleDesc sampleDesc;
  unsigned bindFlags = BindShaderResource;
};

}  // namespace gpu
