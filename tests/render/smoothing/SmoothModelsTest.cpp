// SmoothModels over the application's model list, with the GPU copy read back.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <new>
#include <vector>

#include "scene/Smoothing.h"
#include "scene/ZuLines.h"
#include "scene/ZuTriangles.h"
#include "tests/support/gpu/HeadlessFixture.h"
#include "tests/support/memory/AllocationFailures.h"

namespace {

using math::float3;

// A model with one triangles object: two triangles of one item sharing an edge
// (vertices 1, 3 and 2, 4), and a lines object.
std::unique_ptr<Model> SharedEdgeModel() {
  auto model = std::make_unique<Model>();
  auto triangles = std::make_unique<ZuTriangles>();
  triangles->AddItem(std::make_unique<GeometryItem>());
  triangles->AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 1, 1, 1}, false, model->boundsMax, model->boundsMin);
  triangles->AddTriangle({1, 0, 0}, {0, 0, 1}, {1, 1, 1}, {1, 1, 1, 1}, false, model->boundsMax, model->boundsMin);
  model->AddObject(std::make_unique<ZuLines>());
  model->AddObject(std::move(triangles));
  return model;
}

class SmoothModelsTest : public gpu::test::HeadlessFixture {
 protected:
  void SetUp() override {
    HeadlessFixture::SetUp();
    models.push_back(SharedEdgeModel());  // model 0: the drawn elements
    models.push_back(SharedEdgeModel());
    for (const auto& model : models) {
      for (const auto& object : model->objects) gpu::IgnoreResult(object->CreateBuffers(GetDevice()));
    }
    flat = Triangles(1).mVertices[1].normal;
    mean = (Triangles(1).mVertices[0].normal + Triangles(1).mVertices[3].normal) * 0.5f;
  }
  ZuTriangles& Triangles(std::size_t model) { return static_cast<ZuTriangles&>(*models[model]->objects[1]); }

  // The normal of the vertex as the object's vertex buffer holds it.
  float3 BufferedNormal(std::size_t model, std::size_t vertex) {
    const VertexChunk& chunk = Triangles(model).mChunks.at(0);
    EXPECT_NE(chunk.vertexBuffer, nullptr);
    if (!chunk.vertexBuffer) return {};
    VertexPNCT read{};
    glBindBuffer(GL_ARRAY_BUFFER, chunk.vertexBuffer->GlName());
    glGetBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(vertex * sizeof(VertexPNCT)), sizeof(VertexPNCT),
                       &read);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return read.normal;
  }

  std::vector<std::unique_ptr<Model>> models;
  float3 flat, mean;
};

TEST_F(SmoothModelsTest, SmoothsEveryModelButTheFirstAndRebuildsTheBuffers) {
  SmoothModels(models, SmoothingWalk::Smooth, false, GetDevice());
  EXPECT_FALSE(Triangles(0).IsSmoothed());
  EXPECT_EQ(BufferedNormal(0, 1), flat);
  EXPECT_TRUE(Triangles(1).IsSmoothed());
  EXPECT_EQ(Triangles(1).mVertices[1].normal, mean);
  EXPECT_EQ(BufferedNormal(1, 1), mean);

  SmoothModels(models, SmoothingWalk::PitsSmooth, false, GetDevice());
  EXPECT_EQ(BufferedNormal(1, 1), flat);
}

TEST_F(SmoothModelsTest, ReapplySmoothsOnlyTheModelsNeverSmoothedAndSwapsNothing) {
  SmoothModels(models, SmoothingWalk::Smooth, false, GetDevice());
  SmoothModels(models, SmoothingWalk::Smooth, false, GetDevice());  // model 1 shows flat normals
  models.push_back(SharedEdgeModel());
  gpu::IgnoreResult(Triangles(2).CreateBuffers(GetDevice()));

  SmoothModels(models, SmoothingWalk::Smooth, true, GetDevice());
  EXPECT_EQ(BufferedNormal(1, 1), flat);
  EXPECT_TRUE(Triangles(2).IsSmoothed());
  EXPECT_EQ(BufferedNormal(2, 1), mean);
  EXPECT_FALSE(Triangles(0).IsSmoothed());
}

// The normals of the model's triangles object, and whether it counts as smoothed.
struct NormalsState {
  std::vector<float3> normals;
  bool smoothed = false;
  bool operator==(const NormalsState&) const = default;
};

TEST_F(SmoothModelsTest, ReapplyLeavesTheBuffersOfSmoothedObjects) {
  SmoothModels(models, SmoothingWalk::Smooth, false, GetDevice());
  const gpu::Buffer* before = Triangles(1).mChunks.at(0).vertexBuffer.get();
  models.push_back(SharedEdgeModel());
  SmoothModels(models, SmoothingWalk::Smooth, true, GetDevice());
  EXPECT_EQ(Triangles(1).mChunks.at(0).vertexBuffer.get(), before);
  EXPECT_EQ(BufferedNormal(1, 1), mean);
  EXPECT_EQ(BufferedNormal(2, 1), mean);
}

// Each allocation of a smoothing command failing in turn (the smoothing's lists,
// the backup, the buffers): every object keeps its normals, its smoothed state
// and buffers that show those normals. The first command that gets its memory
// smooths, the next one swaps, each under the same failures.
TEST_F(SmoothModelsTest, EveryAllocationOfTheCommandFailingInTurnLeavesTheNormalsAndBuffers) {
  models.push_back(SharedEdgeModel());
  for (const auto& object : models[2]->objects) gpu::IgnoreResult(object->CreateBuffers(GetDevice()));
  const auto stateOf = [this](std::size_t model) {
    NormalsState state;
    for (const VertexPNCT& vertex : Triangles(model).mVertices) state.normals.push_back(vertex.normal);
    state.smoothed = Triangles(model).IsSmoothed();
    return state;
  };
  for (const float3 expected : {mean, flat}) {
    int failures = 0;
    for (std::uint64_t n = 0;; ++n) {
      ASSERT_LT(n, 500u);
      const NormalsState first = stateOf(1);
      const NormalsState second = stateOf(2);
      bool failed = false;
      {
        const testmemory::AllocationFails failing(n);
        try {
          SmoothModels(models, SmoothingWalk::Smooth, false, GetDevice());
        } catch (const std::bad_alloc&) {
          failed = true;
        }
        EXPECT_EQ(failed, failing.Happened()) << "allocation " << n;
      }
      if (!failed) break;
      ++failures;
      SCOPED_TRACE(n);
      EXPECT_EQ(stateOf(1), first);
      EXPECT_EQ(stateOf(2), second);
      for (std::size_t model : {std::size_t{1}, std::size_t{2}}) {
        EXPECT_TRUE(Triangles(model).BuffersComplete());
        for (std::size_t v = 0; v < Triangles(model).mVertices.size(); ++v) {
          EXPECT_EQ(BufferedNormal(model, v), Triangles(model).mVertices[v].normal) << "model " << model << " " << v;
        }
      }
    }
    EXPECT_GT(failures, 2);
    EXPECT_TRUE(Triangles(1).IsSmoothed());
    EXPECT_EQ(Triangles(1).mVertices[1].normal, expected);
    EXPECT_EQ(BufferedNormal(1, 1), expected);
    EXPECT_EQ(BufferedNormal(2, 1), expected);
  }
}

}  // namespace
