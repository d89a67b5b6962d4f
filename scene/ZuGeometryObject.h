#pragma once
// The abstract geometry object: one vertex array of one element kind, one index
// list, and named items that divide the index list into consecutive ranges.
// The arrays and items are the master copy; the GPU buffers mirror them.
//
// The viewer build (VIEWER_ONLY_BUILD) has neither the element bookkeeping nor
// the writing, adding, deleting and recolouring operations among the virtual
// ones; each kind's adding operation is a plain member there, and the vertex
// accessors return copies.
#include <algorithm>
#include <cstdint>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/fx/Effect.h"
#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Resources.h"
#include "platform/gpu/Types.h"
#include "platform/math/Vector.h"
#include "scene/ChunkPlan.h"
#include "scene/Effects.h"
#include "scene/GeometryItem.h"
#include "scene/GeometryKind.h"
#include "scene/ProgressWindow.h"
#include "scene/Vertex.h"
#include "scene/VertexChunk.h"

#ifndef VIEWER_ONLY_BUILD
#include "scene/PickRecord.h"
#endif

class ProjectTokenSource;
struct aiMesh;
struct aiMaterial;

// What the vertex accessors return: the array itself, or a copy in the viewer build.
#ifdef VIEWER_ONLY_BUILD
template <class Vertex>
using VertexArrayResult = std::vector<Vertex>;
#else
template <class Vertex>
using VertexArrayResult = const std::vector<Vertex>&;
#endif

// The adding operations override the base's in the editor build; in the viewer
// build they are plain members of the kinds.
#ifdef VIEWER_ONLY_BUILD
#define ADDING_OPERATION_OVERRIDE
#else
#define ADDING_OPERATION_OVERRIDE override
#endif

class ZuGeometryObject {
 public:
  explicit ZuGeometryObject(std::uint32_t kind);
  ZuGeometryObject(const ZuGeometryObject&) = delete;
  ZuGeometryObject& operator=(const ZuGeometryObject&) = delete;

  // The virtual operations, in their slot order; the blocks the viewer build
  // leaves out sit where the editor build has them.
  virtual ~ZuGeometryObject();
  virtual VertexArrayResult<VertexPC> VerticesPC() const;
  virtual VertexArrayResult<VertexPNC> VerticesPNC() const;
  virtual VertexArrayResult<VertexPNCT> VerticesPNCT() const;
  virtual bool IsSmoothed() const;
  virtual void SetVerticesPNCT(const std::vector<VertexPNCT>& vertices);
  virtual void SetVerticesPNC(const std::vector<VertexPNC>& vertices);
  virtual void SetVerticesPC(const std::vector<VertexPC>& vertices);
  // Diffuse colour (0.8, 0.8, 0.8, alpha).
  virtual void SetAlpha(float alpha);
  // Appends the item; the object owns it from then on.
  virtual void AddItem(std::unique_ptr<GeometryItem> item);
#ifndef VIEWER_ONLY_BUILD
  // Before the first item with the same first index, else at the end.
  virtual void InsertItem(std::unique_ptr<GeometryItem> item);
  virtual void RemoveItem(std::uint32_t itemIndex);
  // Removes every item without elements (counter - 1 for each), then sets every
  // item's first index to its first element start.
  virtual void PurgeEmptyItems(int& counter);
  // Records an element of count indices at the index position in the item that
  // contains the position.
  virtual void RegisterElement(std::uint32_t position, std::uint32_t count);
  virtual void RegisterElementIn(std::uint32_t itemIndex, std::uint32_t position, std::uint32_t count);
  // Removes the start at the list position (when the item has elements) and
  // shifts the starts from there on by delta.
  virtual void UnregisterElement(std::uint32_t itemIndex, std::uint32_t listPosition, std::int32_t delta);
  // Adds delta to the item's starts from the list position on and to every start
  // of every later item. First indices stay.
  virtual void ShiftStarts(std::uint32_t itemIndex, std::uint32_t listPosition, std::int32_t delta);
  virtual GeometryItem* FindItemByName(const std::string& name) const;
#endif
  virtual GeometryItem* FindItemByMenuId(std::uint32_t id) const;
  // Reads one record body of count data lines (counts below 1 read none) from
  // the tokens after its header; false when the record was refused. The bounds
  // are the model's, widened unless fixed.
  [[nodiscard]] virtual bool ReadRecord(ProjectTokenSource& tokens, std::int32_t count, bool boundsFixed,
                                        math::float3& boundsMax, math::float3& boundsMin, ProgressWindow* progress,
                                        std::int32_t fileSize) = 0;
  // directory: the project file's folder with its trailing separator, or empty.
  virtual void ReadTexturedRecord(ProjectTokenSource& tokens, const std::string& directory, std::int32_t count,
                                  bool boundsFixed, math::float3& boundsMax, math::float3& boundsMin,
                                  ProgressWindow* progress, std::int32_t fileSize, gpu::Device& device);
  // Empty in every class.
  virtual void Unused();
  virtual void ImportMesh(const aiMesh& mesh, std::span<aiMaterial* const> materials,
                          const std::string& extension, math::float3& boundsMax, math::float3& boundsMin,
                          gpu::Device& device);
#ifndef VIEWER_ONLY_BUILD
  virtual void WriteRecord(std::ostream& out, ProgressWindow* progress);
#endif
  // Texture coordinates of the last three vertices, in order.
  virtual void SetLastTriangleUVs(math::float2 first, math::float2 second, math::float2 third);
  // Reads drill-hole labels. The token read ahead after the last label is handed
  // back in nextToken (empty when none was read ahead); the tokens' ReachedEnd
  // tells whether that read reached the end of the file.
  virtual void ReadNamesRecord(ProjectTokenSource& tokens, std::int32_t tokensToSkip, std::int32_t count,
                               std::optional<std::string>& nextToken);
  // Rebuilds the chunk vertex buffers and the index buffer; returns the result of
  // the index buffer's creation.
  virtual gpu::HResult CreateBuffers(gpu::Device& device) = 0;
  // Draws the visible items of one pass (opaque or transparent).
  virtual void Draw(gpu::Context& context, bool transparentPass) = 0;
  // Empties items, arrays and buffers; kind, technique, layout and material stay.
  virtual void Clear();
  virtual void BeginSmoothing();
  virtual void KeepNormal(std::uint32_t vertex);
  virtual void SetSmoothedNormal(std::uint32_t vertex, math::float3 normal);
  virtual void SwapNormals();
#ifndef VIEWER_ONLY_BUILD
  // The adding operations append fresh vertices with identity indices, register
  // the element in the item that contains its start and widen the bounds unless
  // they are fixed.
  virtual void AddPoint(math::float3 position, math::float4 colour, bool boundsFixed, math::float3& boundsMax,
                        math::float3& boundsMin);
  virtual void AddSegment(math::float3 first, math::float3 second, math::float4 colour, bool boundsFixed,
                          math::float3& boundsMax, math::float3& boundsMin);
  virtual void AddTriangle(math::float3 first, math::float3 second, math::float3 third, math::float4 colour,
                           bool boundsFixed, math::float3& boundsMax, math::float3& boundsMin);
  virtual void AddBlock(math::float3 centre, math::float4 colour, bool boundsFixed, math::float3& boundsMax,
                        math::float3& boundsMin);
  virtual void DeletePoint(const PickRecord& pick, int& counter);
  virtual void DeleteTriangle(const PickRecord& pick, int& counter);
  virtual void DeleteSegment(const PickRecord& pick, int& counter);
  virtual void SetElementColour(const PickRecord& pick, math::float4 colour);
#endif

#ifdef VIEWER_ONLY_BUILD
  // Copies of the lists; the items stay owned by the object.
  std::uint32_t Kind() const { return mKind; }
  std::vector<GeometryItem*> Items() const {
    std::vector<GeometryItem*> items;
    items.reserve(mItems.size());
    for (const auto& item : mItems) items.push_back(item.get());
    return items;
  }
#endif

  std::uint32_t mItemCount = 0;  // kept equal to mItems.size()
  std::uint32_t mKind = 0;
  std::vector<std::unique_ptr<GeometryItem>> mItems;  // in index order
  std::vector<VertexChunk> mChunks;
  std::unique_ptr<gpu::Buffer> mIndexBuffer;
  std::vector<std::uint32_t> mIndices;
  fx::Technique* mTechnique = nullptr;  // of MainEffect, not owned
  const gpu::InputLayout* mInputLayout = nullptr;  // one of the global layouts, not owned
  Material mMaterial;

  // Whether the last CreateBuffers made every buffer: each chunk with vertices
  // has its vertex buffer (and its own index buffer where it has its own
  // indices), and the index list has its buffer. False mostly when GPU memory
  // ran out.
  bool BuffersComplete() const;

  // Held by a record reader while it adds the record's elements: items and
  // their first indices do not change meanwhile, so RegisterElement finds the
  // item for the end of the index list once instead of once per element. The
  // viewer build registers no elements, so there it holds nothing.
  class AppendingRecord {
   public:
#ifdef VIEWER_ONLY_BUILD
    explicit AppendingRecord(ZuGeometryObject& /*object*/) {}
#else
    explicit AppendingRecord(ZuGeometryObject& object);
    ~AppendingRecord();
#endif
    AppendingRecord(const AppendingRecord&) = delete;
    AppendingRecord& operator=(const AppendingRecord&) = delete;

#ifndef VIEWER_ONLY_BUILD
   private:
    ZuGeometryObject& mObject;
#endif
  };

 protected:
  // Shared bodies of the kinds' buffer creation and drawing.
  gpu::HResult BuildBuffers(gpu::Device& device, const void* vertices, std::size_t vertexCount, unsigned stride,
                            const ChunkPlan& plan);
  void DrawChunks(gpu::Context& context, bool transparentPass, gpu::Topology topology, unsigned stride,
                  bool setsTextures);
  void ReleaseBuffers();

#ifndef VIEWER_ONLY_BUILD
  // While an AppendingRecord is held: positions from this one on belong to the last item.
  std::optional<std::int64_t> mLastItemFrom;
#endif

  // Appends one element at the end of the index list: its fresh vertices, each
  // followed by its identity index; registers it in the item that contains its
  // start (editor build only) and widens the bounds by it unless they are fixed.
  template <class Vertex>
  void AppendElement(std::vector<Vertex>& vertices, std::span<const Vertex> added, bool boundsFixed,
                     math::float3& boundsMax, math::float3& boundsMin);
};

// Widens the bounds by the point, component by component.
void WidenBounds(math::float3 point, math::float3& boundsMax, math::float3& boundsMin);
// Widens the bounds by the box: the maximum by its maximum, the minimum by its minimum.
void WidenBoundsByBox(math::float3 boxMax, math::float3 boxMin, math::float3& boundsMax, math::float3& boundsMin);

template <class Vertex>
void ZuGeometryObject::AppendElement(std::vector<Vertex>& vertices, std::span<const Vertex> added, bool boundsFixed,
                                     math::float3& boundsMax, math::float3& boundsMin) {
  const std::size_t first = mIndices.size();
#ifndef VIEWER_ONLY_BUILD
  RegisterElement(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(added.size()));
#endif
  vertices.insert(vertices.end(), added.begin(), added.end());
  // Each index written once: no zeroes first.
  for (std::size_t i = 0; i < added.size(); ++i) mIndices.push_back(static_cast<std::uint32_t>(first + i));
  if (boundsFixed) return;
  math::float3 max = boundsMax;
  math::float3 min = boundsMin;
  for (const Vertex& vertex : added) WidenBounds(vertex.position, max, min);
  boundsMax = max;
  boundsMin = min;
}
