/*
 * Gives the base geometry object its default behaviour and the bounds helpers the kinds share. The
 * constructor resolves the effect technique and input layout once, from the kind, through the two
 * lookup helpers. The vertex accessors return an empty array, and most other virtual operations do
 * nothing until a kind overrides them. Clear empties the items, the index list and the GPU
 * buffers. WidenBounds and WidenBoundsByBox grow a running min/max box axis by axis.
 */
#include "scene/ZuGeometryObject.h"

#include <cstdint>
#include <istream>

namespace {

// Technique and input layout of the kind; none for a kind outside 1 to 6 and
// none while the effect does not exist.
fx::Technique* TechniqueOfKind(std::uint32_t kind) {
  // Without MainEffect the object keeps a null technique, and DrawChunks then draws without
  // applying any pass.
  if (!MainEffect) return nullptr;
  // Triangles take the textured PNCT technique and blocks take PNC. Lines, surfaces, points and
  // drill holes share the PC technique.
  switch (kind) {
    case KindTriangles: return MainEffect->Light3PNCT;
    case KindBlocks: return MainEffect->Light3PNC;
    case KindLines:
    case KindSurfaces:
    case KindPoints:
    case KindDHoles: return MainEffect->Light3PC;
    default: return nullptr;
  }
}

// This mapping must stay in step with TechniqueOfKind so that technique and layout agree on the
// vertex format. A global layout not yet made gives null.
const gpu::InputLayout* InputLayoutOfKind(std::uint32_t kind) {
  switch (kind) {
    case KindTriangles: return InputLayoutPNCT.get();
    case KindBlocks: return InputLayoutPNC.get();
    case KindLines:
    case KindSurfaces:
    case KindPoints:
    case KindDHoles: return InputLayoutPC.get();
    default: return nullptr;
  }
}

}  // namespace

// Technique and layout are looked up only here, so an object built before MainEffect exists keeps
// a null technique even after the effect is created.
ZuGeometryObject::ZuGeometryObject(std::uint32_t kind)
    : mKind(kind),
      mTechnique(TechniqueOfKind(kind)),
      mInputLayout(InputLayoutOfKind(kind)),
      mMaterial{{0.4f, 0.4f, 0.4f, 1.0f}, {0.8f, 0.8f, 0.8f, 0.5f}, {0.5f, 0.5f, 0.5f, 10.0f}, {0.0f, 0.0f, 0.0f, 0.0f}} {}

ZuGeometryObject::~ZuGeometryObject() = default;

// The static empty array outlives the call. This matters in the editor build, where the result is
// a reference to it.
VertexArrayResult<VertexPC> ZuGeometryObject::VerticesPC() const {
  static const std::vector<VertexPC> none;
  return none;
}

VertexArrayResult<VertexPNC> ZuGeometryObject::VerticesPNC() const {
  static const std::vector<VertexPNC> none;
  return none;
}

VertexArrayResult<VertexPNCT> ZuGeometryObject::VerticesPNCT() const {
  static const std::vector<VertexPNCT> none;
  return none;
}

bool ZuGeometryObject::IsSmoothed() const { return false; }
void ZuGeometryObject::SetVerticesPNCT(const std::vector<VertexPNCT>& /*vertices*/) {}
void ZuGeometryObject::SetVerticesPNC(const std::vector<VertexPNC>& /*vertices*/) {}
void ZuGeometryObject::SetVerticesPC(const std::vector<VertexPC>& /*vertices*/) {}

// The colour part is always reset to 0.8 grey, so only the caller's alpha survives a call.
void ZuGeometryObject::SetAlpha(float alpha) { mMaterial.diffuse = {0.8f, 0.8f, 0.8f, alpha}; }

void ZuGeometryObject::ReadTexturedRecord(ProjectTokenSource& /*tokens*/, const std::string& /*directory*/,
                                          std::int32_t /*count*/, bool /*boundsFixed*/, math::float3& /*boundsMax*/,
                                          math::float3& /*boundsMin*/, ProgressWindow* /*progress*/,
                                          std::int32_t /*fileSize*/, gpu::Device& /*device*/) {}

void ZuGeometryObject::Unused() {}

void ZuGeometryObject::ImportMesh(const aiMesh& /*mesh*/, std::span<aiMaterial* const> /*materials*/,
                                  const std::string& /*extension*/, math::float3& /*boundsMax*/,
                                  math::float3& /*boundsMin*/, gpu::Device& /*device*/) {}

void ZuGeometryObject::SetLastTriangleUVs(math::float2 /*first*/, math::float2 /*second*/, math::float2 /*third*/) {}

void ZuGeometryObject::ReadNamesRecord(ProjectTokenSource& /*tokens*/, std::int32_t /*tokensToSkip*/,
                                       std::int32_t /*count*/, std::optional<std::string>& nextToken) {
  // The base reads no tokens, so it hands back no read-ahead token.
  nextToken.reset();
}

// mItemCount is zeroed along with mItems to keep the two equal. shrink_to_fit returns the index
// list's memory, not just its size.
void ZuGeometryObject::Clear() {
  mItemCount = 0;
  mItems.clear();
  ReleaseBuffers();
  mIndices.clear();
  mIndices.shrink_to_fit();
}

void ZuGeometryObject::BeginSmoothing() {}
void ZuGeometryObject::KeepNormal(std::uint32_t /*vertex*/) {}
void ZuGeometryObject::SetSmoothedNormal(std::uint32_t /*vertex*/, math::float3 /*normal*/) {}
void ZuGeometryObject::SwapNormals() {}

// Each axis is compared on its own. For example, bounds max (1,1,1) widened by box max (2,0,3)
// becomes (2,1,3).
void WidenBoundsByBox(math::float3 boxMax, math::float3 boxMin, math::float3& boundsMax, math::float3& boundsMin) {
  if (boxMax.x > boundsMax.x) boundsMax.x = boxMax.x;
  if (boxMax.y > boundsMax.y) boundsMax.y = boxMax.y;
  if (boxMax.z > boundsMax.z) boundsMax.z = boxMax.z;
  if (boxMin.x < boundsMin.x) boundsMin.x = boxMin.x;
  if (boxMin.y < boundsMin.y) boundsMin.y = boxMin.y;
  if (boxMin.z < boundsMin.z) boundsMin.z = boxMin.z;
}

// A point is a box whose maximum and minimum coincide.
void WidenBounds(math::float3 point, math::float3& boundsMax, math::float3& boundsMin) {
  WidenBoundsByBox(point, point, boundsMax, boundsMin);
}
