// SmoothModels over the application's model list, with the GPU copy read back.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <vector>

#include "scene/Smoothing.h"
#include "scene/ZuLines.h"
#include "scene/ZuTriangles.h"
#include "tests/support/gpu/HeadlessFixture.h"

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
      for (const auto& object : model->objects) object->CreateBuffers(GetDevice());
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
  Triangles(2).CreateBuffers(GetDevice());

  SmoothModels(models, SmoothingWalk::Smooth, true, GetDevice());
  EXPECT_EQ(BufferedNormal(1, 1), flat);
  EXPECT_TRUE(Triangles(2).IsSmoothed());
  EXPECT_EQ(BufferedNormal(2, 1), mean);
  EXPECT_FALSE(Triangles(0).IsSmoothed());
}

}  // namespace
