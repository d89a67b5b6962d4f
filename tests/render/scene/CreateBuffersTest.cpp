// Chunk plans of the real sizes, through CreateBuffers on the headless device.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <memory>

#include "tests/support/scene/SceneRenderFixture.h"
#include "scene/Effects.h"
#include "scene/ZuBlocks.h"
#include "scene/ZuDHoles.h"
#include "scene/ZuLines.h"
#include "scene/ZuPoints.h"
#include "scene/ZuSurfaces.h"
#include "scene/ZuTriangles.h"

namespace scene_test {
namespace {

using CreateBuffersTest = SceneRenderFixture;

struct Range {
  // A half-open range of positions: first is included and end is not.
  std::int32_t first, end;
};

void ExpectChunks(const ZuGeometryObject& object, const std::vector<Range>& expected, unsigned stride) {
  ASSERT_EQ(object.mChunks.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const VertexChunk& chunk = object.mChunks[i];
    EXPECT_EQ(chunk.firstVertex, expected[i].first) << "chunk " << i;
    EXPECT_EQ(chunk.endVertex, expected[i].end) << "chunk " << i;
    // Every plan checked here takes vertices as they lie, so none of its chunks owns a local index
    // buffer.
    EXPECT_EQ(chunk.localIndexBuffer, nullptr);
    const auto count = static_cast<std::uint64_t>(expected[i].end - expected[i].first);
    // A chunk with no vertices has no vertex buffer. Only the empty points object below produces
    // one.
    if (count == 0) {
      EXPECT_EQ(chunk.vertexBuffer, nullptr) << "chunk " << i;
      continue;
    }
    ASSERT_NE(chunk.vertexBuffer, nullptr) << "chunk " << i;
    // The buffer holds exactly the chunk's vertices. The stride is 28 for position-colour, 40 for
    // position-normal-colour and 48 for vertices that also carry a texture coordinate.
    EXPECT_EQ(chunk.vertexBuffer->Desc().byteWidth, count * stride);
    EXPECT_EQ(chunk.vertexBuffer->Desc().usage, gpu::Usage::Immutable);
    EXPECT_EQ(chunk.vertexBuffer->Desc().bindFlags, gpu::BindVertexBuffer);
  }
}

template <class Object, class Vertex>
std::unique_ptr<Object> Filled(std::size_t n, void (ZuGeometryObject::*set)(const std::vector<Vertex>&)) {
  auto object = std::make_unique<Object>();
  (object.get()->*set)(std::vector<Vertex>(n));
  // Identity indices make each index position name the vertex at that position.
  object->mIndices = IdentityIndices(n);
  return object;
}

TEST_F(CreateBuffersTest, TechniqueAndLayoutFollowTheKind) {
  EXPECT_EQ(ZuTriangles().mTechnique, MainEffect->Light3PNCT);
  EXPECT_EQ(ZuTriangles().mInputLayout, InputLayoutPNCT.get());
  EXPECT_EQ(ZuBlocks().mTechnique, MainEffect->Light3PNC);
  EXPECT_EQ(ZuBlocks().mInputLayout, InputLayoutPNC.get());
  for (const std::unique_ptr<ZuGeometryObject>& object :
       {std::unique_ptr<ZuGeometryObject>(new ZuLines), std::unique_ptr<ZuGeometryObject>(new ZuSurfaces),
        std::unique_ptr<ZuGeometryObject>(new ZuPoints), std::unique_ptr<ZuGeometryObject>(new ZuDHoles)}) {
    EXPECT_EQ(object->mTechnique, MainEffect->Light3PC);
    EXPECT_EQ(object->mInputLayout, InputLayoutPC.get());
  }
}

TEST_F(CreateBuffersTest, SegmentObjectsSplitAfterTwoAndAHalfMillionVertices) {
  auto full = Filled<ZuLines, VertexPC>(2'500'000, &ZuGeometryObject::SetVerticesPC);
  EXPECT_EQ(full->CreateBuffers(GetDevice()), gpu::S_Ok);
  // Exactly 2,500,000 vertices still fit one chunk.
  ExpectChunks(*full, {{0, 2'500'000}}, 28);
  ASSERT_NE(full->mIndexBuffer, nullptr);
  // The index buffer covers the whole object at 4 bytes per index, whatever the chunking.
  EXPECT_EQ(full->mIndexBuffer->Desc().byteWidth, 4u * 2'500'000);
  EXPECT_EQ(full->mIndexBuffer->Desc().bindFlags, gpu::BindIndexBuffer);
  EXPECT_EQ(full->mIndexBuffer->Desc().usage, gpu::Usage::Immutable);

  auto over = Filled<ZuDHoles, VertexPC>(2'500'001, &ZuGeometryObject::SetVerticesPC);
  gpu::IgnoreResult(over->CreateBuffers(GetDevice()));
  // One vertex more splits off a chunk holding only that vertex, since segments may split at any
  // vertex.
  ExpectChunks(*over, {{0, 2'500'000}, {2'500'000, 2'500'001}}, 28);
  EXPECT_EQ(over->mIndexBuffer->Desc().byteWidth, 4u * 2'500'001);
}

TEST_F(CreateBuffersTest, TrianglesSplitOnTriangleBoundaries) {
  auto full = Filled<ZuTriangles, VertexPNCT>(2'499'999, &ZuGeometryObject::SetVerticesPNCT);
  gpu::IgnoreResult(full->CreateBuffers(GetDevice()));
  ExpectChunks(*full, {{0, 2'499'999}}, 48);
  // 2,499,999 is the largest multiple of 3 not over 2,500,000, so no triangle is cut. 2,499,999 ×
  // 48 = 119,999,952 bytes.
  EXPECT_EQ(full->mChunks[0].vertexBuffer->Desc().byteWidth, 119'999'952u);

  auto over = Filled<ZuTriangles, VertexPNCT>(2'500'002, &ZuGeometryObject::SetVerticesPNCT);
  gpu::IgnoreResult(over->CreateBuffers(GetDevice()));
  // The second chunk holds the remaining three vertices, 2,499,999 to 2,500,002.
  ExpectChunks(*over, {{0, 2'499'999}, {2'499'999, 2'500'002}}, 48);
}

TEST_F(CreateBuffersTest, BlocksSplitOnBlockBoundaries) {
  auto over = Filled<ZuBlocks, VertexPNC>(2'499'984 + 36, &ZuGeometryObject::SetVerticesPNC);
  gpu::IgnoreResult(over->CreateBuffers(GetDevice()));
  // Blocks of 36 vertices: 69,444 × 36 = 2,499,984, and one more block would reach 2,500,020,
  // which is over the limit. 2,499,984 × 40 = 99,999,360 bytes.
  ExpectChunks(*over, {{0, 2'499'984}, {2'499'984, 2'500'020}}, 40);
  EXPECT_EQ(over->mChunks[0].vertexBuffer->Desc().byteWidth, 99'999'360u);
}

TEST_F(CreateBuffersTest, PointsShareTheirChunksEqually) {
  auto points = Filled<ZuPoints, VertexPC>(2'500'001, &ZuGeometryObject::SetVerticesPC);
  gpu::IgnoreResult(points->CreateBuffers(GetDevice()));
  // Points are shared out rather than filled up. 2,500,001 points make two chunks of 1,250,000 and
  // 1,250,001 instead of 2,500,000 and 1.
  ExpectChunks(*points, {{0, 1'250'000}, {1'250'000, 2'500'001}}, 28);

  auto few = Filled<ZuPoints, VertexPC>(7, &ZuGeometryObject::SetVerticesPC);
  gpu::IgnoreResult(few->CreateBuffers(GetDevice()));
  ExpectChunks(*few, {{0, 7}}, 28);
}

TEST_F(CreateBuffersTest, ThirtyMillionTriangleVerticesBuildTheirBuffers) {
  const std::size_t n = 30'000'000;
  auto triangles = Filled<ZuTriangles, VertexPNCT>(n, &ZuGeometryObject::SetVerticesPNCT);
  EXPECT_EQ(triangles->CreateBuffers(GetDevice()), gpu::S_Ok);
  // 12 × 2,499,999 = 29,999,988, which leaves 12 vertices for the last chunk.
  ASSERT_EQ(triangles->mChunks.size(), 13u);  // 12 full chunks and the rest
  for (const VertexChunk& chunk : triangles->mChunks) ASSERT_NE(chunk.vertexBuffer, nullptr);
  EXPECT_EQ(triangles->mChunks.back().firstVertex, 12 * 2'499'999);
  EXPECT_EQ(triangles->mChunks.back().endVertex, 30'000'000);
  EXPECT_EQ(triangles->mChunks.back().vertexBuffer->Desc().byteWidth, 12u * 48);
  EXPECT_EQ(triangles->mIndexBuffer->Desc().byteWidth, 4u * n);
}

TEST_F(CreateBuffersTest, NoVerticesMakeNoBuffers) {
  std::vector<std::unique_ptr<ZuGeometryObject>> objects;
  objects.push_back(std::make_unique<ZuTriangles>());
  objects.push_back(std::make_unique<ZuLines>());
  objects.push_back(std::make_unique<ZuSurfaces>());
  objects.push_back(std::make_unique<ZuBlocks>());
  objects.push_back(std::make_unique<ZuDHoles>());
  for (const auto& object : objects) {
    EXPECT_EQ(object->CreateBuffers(GetDevice()), gpu::S_Ok);
    // These kinds make no chunk and no index buffer when they have no vertices.
    EXPECT_TRUE(object->mChunks.empty()) << object->mKind;
    EXPECT_EQ(object->mIndexBuffer, nullptr);
  }
  ZuPoints points;
  gpu::IgnoreResult(points.CreateBuffers(GetDevice()));
  // Points instead keep one empty chunk, 0 to 0, with no vertex buffer.
  ExpectChunks(points, {{0, 0}}, 28);
  EXPECT_EQ(points.mIndexBuffer, nullptr);
}

TEST_F(CreateBuffersTest, RebuildingReplacesTheBuffersAndClearReleasesThem) {
  ZuLines lines;
  lines.AddItem(std::make_unique<GeometryItem>());
  math::float3 max{}, min{};
  // Each segment adds two vertices, so two segments give 4 vertices and an index buffer of 16
  // bytes.
  lines.AddSegment({0, 0, 0}, {1, 1, 1}, {1, 1, 1, 1}, false, max, min);
  gpu::IgnoreResult(lines.CreateBuffers(GetDevice()));
  lines.AddSegment({0, 0, 0}, {1, 1, 1}, {1, 1, 1, 1}, false, max, min);
  // The second build must cover both segments and replace the first build's buffers.
  gpu::IgnoreResult(lines.CreateBuffers(GetDevice()));
  ExpectChunks(lines, {{0, 4}}, 28);
  EXPECT_EQ(lines.mIndexBuffer->Desc().byteWidth, 16u);
  lines.Clear();
  EXPECT_TRUE(lines.mChunks.empty());
  EXPECT_EQ(lines.mIndexBuffer, nullptr);
}

TEST_F(CreateBuffersTest, SharedVerticesThatFitOneBufferMakeOneChunkOverAllIndices) {
  ZuTriangles mesh;
  mesh.SetVerticesPNCT(std::vector<VertexPNCT>(4));
  // Vertices are shared between triangles: 4 vertices, 9 indices.
  mesh.mIndices = {0, 1, 2, 0, 2, 3, 3, 2, 1};
  gpu::IgnoreResult(mesh.CreateBuffers(GetDevice()));
  ASSERT_EQ(mesh.mChunks.size(), 1u);
  EXPECT_EQ(mesh.mChunks[0].firstVertex, 0);
  // For a mesh that fits one buffer, the chunk's range counts index positions, not vertices, while
  // its buffer holds all 4 vertices.
  EXPECT_EQ(mesh.mChunks[0].endVertex, 9);  // index positions: every index is drawn
  EXPECT_EQ(mesh.mChunks[0].vertexBuffer->Desc().byteWidth, 4u * 48);
  EXPECT_EQ(mesh.mChunks[0].localIndexBuffer, nullptr);
}

TEST_F(CreateBuffersTest, SharedVerticesBeyondOneBufferAreCutIntoRunsOfIndices) {
  const std::size_t vertexCount = 2'600'000;
  const std::size_t indexCount = 3'000'000;
  ZuTriangles mesh;
  mesh.SetVerticesPNCT(std::vector<VertexPNCT>(vertexCount));
  mesh.mIndices.resize(indexCount);
  // Multiplying by 7919 and taking the remainder scatters the indices across all 2,600,000
  // vertices, so each run refers to vertices throughout the mesh.
  for (std::size_t p = 0; p < indexCount; ++p) mesh.mIndices[p] = static_cast<std::uint32_t>(p * 7919 % vertexCount);
  gpu::IgnoreResult(mesh.CreateBuffers(GetDevice()));
  ASSERT_EQ(mesh.mChunks.size(), 2u);
  EXPECT_EQ(mesh.mChunks[0].firstVertex, 0);
  // Runs are cut at 2,499,999 index positions, a whole number of triangles. The rest, 500,001
  // positions, forms the second run.
  EXPECT_EQ(mesh.mChunks[0].endVertex, 2'499'999);
  EXPECT_EQ(mesh.mChunks[1].firstVertex, 2'499'999);
  EXPECT_EQ(mesh.mChunks[1].endVertex, 3'000'000);
  for (const VertexChunk& chunk : mesh.mChunks) {
    ASSERT_NE(chunk.vertexBuffer, nullptr);
    ASSERT_NE(chunk.localIndexBuffer, nullptr);
    const auto run = static_cast<std::uint64_t>(chunk.endVertex - chunk.firstVertex);
    // Each run has its own index buffer with one entry per index position in the run.
    EXPECT_EQ(chunk.localIndexBuffer->Desc().byteWidth, 4 * run);
    // A run's vertex buffer holds at most one vertex per index position. Repeated vertices can
    // make it smaller.
    EXPECT_LE(chunk.vertexBuffer->Desc().byteWidth, 48 * run);
  }
  ASSERT_NE(mesh.mIndexBuffer, nullptr);
  EXPECT_EQ(mesh.mIndexBuffer->Desc().byteWidth, 4u * indexCount);
}

// The contents of a buffer, read back from the device.
template <class T>
std::vector<T> ReadBack(const gpu::Buffer& buffer) {
  // The element count comes from the byte width, so any trailing partial element is not read.
  std::vector<T> contents(buffer.Desc().byteWidth / sizeof(T));
  // The buffer is bound to the copy-read target only for the read and unbound afterwards, so no
  // other binding is disturbed.
  glBindBuffer(GL_COPY_READ_BUFFER, buffer.GlName());
  glGetBufferSubData(GL_COPY_READ_BUFFER, 0, static_cast<GLsizeiptr>(contents.size() * sizeof(T)), contents.data());
  glBindBuffer(GL_COPY_READ_BUFFER, 0);
  return contents;
}

// Every index position of the chunks reaches, through the chunk's own indices
// and vertex buffer, the vertex the object's index names (each vertex carries
// its own number in x), or a zero vertex for an index past the vertices.
void ExpectEveryIndexReachesItsVertex(const ZuTriangles& mesh) {
  const std::size_t vertexCount = mesh.VerticesPNCT().size();
  // Mismatches are counted rather than asserted one by one, which keeps millions of positions from
  // producing millions of failures.
  std::size_t wrong = 0;
  for (const VertexChunk& chunk : mesh.mChunks) {
    ASSERT_TRUE(chunk.ownIndices);
    ASSERT_NE(chunk.vertexBuffer, nullptr);
    ASSERT_NE(chunk.localIndexBuffer, nullptr);
    const std::vector<VertexPNCT> local = ReadBack<VertexPNCT>(*chunk.vertexBuffer);
    const std::vector<std::uint32_t> localIndices = ReadBack<std::uint32_t>(*chunk.localIndexBuffer);
    ASSERT_EQ(localIndices.size(), static_cast<std::size_t>(chunk.endVertex - chunk.firstVertex));
    for (std::size_t k = 0; k < localIndices.size(); ++k) {
      const std::uint32_t vertex = mesh.mIndices[static_cast<std::size_t>(chunk.firstVertex) + k];
      const float expected = vertex < vertexCount ? static_cast<float>(vertex) : 0.0f;
      // A local index outside the chunk's vertex buffer also counts as wrong.
      if (localIndices[k] >= local.size() || local[localIndices[k]].position.x != expected) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0u);
}

std::unique_ptr<ZuTriangles> NumberedVertices(std::size_t vertexCount) {
  std::vector<VertexPNCT> vertices(vertexCount);
  // Float holds every integer up to 2^24 exactly, so x identifies each of these vertices without
  // rounding.
  for (std::size_t v = 0; v < vertexCount; ++v) vertices[v].position.x = static_cast<float>(v);
  auto mesh = std::make_unique<ZuTriangles>();
  mesh->SetVerticesPNCT(vertices);
  return mesh;
}

TEST_F(CreateBuffersTest, EveryIndexPositionOfASplitSharedVertexMeshReachesItsVertex) {
  // Most vertices are used by both runs.
  const auto mesh = NumberedVertices(2'600'000);
  mesh->mIndices.resize(5'000'000);
  for (std::size_t p = 0; p < mesh->mIndices.size(); ++p) {
    mesh->mIndices[p] = static_cast<std::uint32_t>(p * 7919 % 2'600'000);
  }
  gpu::IgnoreResult(mesh->CreateBuffers(GetDevice()));
  // 5,000,000 positions make two runs of 2,499,999 positions and a last run of 2.
  ASSERT_EQ(mesh->mChunks.size(), 3u);
  ExpectEveryIndexReachesItsVertex(*mesh);
}

TEST_F(CreateBuffersTest, RunsOfVerticesInTheirOrderOfUseReachTheirVertices) {
  // As a joined import lays them out: each corner a new vertex or one used just
  // before. The first and the third run refer to consecutive vertices and their
  // buffers are taken from them as they lie; the second begins with vertices of
  // the first and holds an index past the vertices (a zero vertex), so it is
  // gathered.
  const std::size_t vertexCount = 5'000'000;
  const auto mesh = NumberedVertices(vertexCount);
  std::uint32_t next = 0;
  for (std::size_t p = 0; p < 6'000'000; ++p) {
    // Every sixth position reuses the previous vertex, so 6,000,000 positions use exactly
    // 5,000,000 vertices.
    const bool again = p % 6 == 5 && next > 0;
    mesh->mIndices.push_back(again ? next - 1 : next++);
  }
  // Position 2,499,999 is the first of the second run. It and the next index point back into the
  // first run, and the third points one past the last vertex.
  mesh->mIndices[2'499'999] = 7;
  mesh->mIndices[2'500'000] = 8;
  mesh->mIndices[2'500'001] = static_cast<std::uint32_t>(vertexCount);
  gpu::IgnoreResult(mesh->CreateBuffers(GetDevice()));
  ASSERT_EQ(mesh->mChunks.size(), 3u);
  ExpectEveryIndexReachesItsVertex(*mesh);
}

TEST_F(CreateBuffersTest, SharedVerticesSplitFromTwoAndAHalfMillionVertices) {
  // The most vertices one buffer holds make one chunk over the indices; one more splits.
  const struct {
    std::size_t vertices;
    bool split;
  } cases[] = {{2'499'999, false}, {2'500'000, true}};
  for (const auto& c : cases) {
    ZuTriangles mesh;
    mesh.SetVerticesPNCT(std::vector<VertexPNCT>(c.vertices));
    const auto last = static_cast<std::uint32_t>(c.vertices - 1);
    // Six indices over three distinct vertices, so each case has a single run.
    mesh.mIndices = {last, 0, 1, 1, 0, last};
    gpu::IgnoreResult(mesh.CreateBuffers(GetDevice()));
    ASSERT_EQ(mesh.mChunks.size(), 1u) << c.vertices;
    const VertexChunk& chunk = mesh.mChunks[0];
    EXPECT_EQ(chunk.ownIndices, c.split) << c.vertices;
    EXPECT_EQ(chunk.localIndexBuffer != nullptr, c.split) << c.vertices;
    ASSERT_NE(chunk.vertexBuffer, nullptr);
    // One buffer of every vertex, or only the three vertices the run refers to.
    EXPECT_EQ(chunk.vertexBuffer->Desc().byteWidth, (c.split ? 3 : c.vertices) * sizeof(VertexPNCT)) << c.vertices;
  }
}

}  // namespace
}  // namespace scene_test
