/*
 * Implements the shared drawing helpers on the global MainEffect, its input layouts and its render
 * states. SetFrameVariables, SetMaterial and DrawLineList dereference MainEffect, so
 * CreateDrawingResources must have succeeded first; a variable or technique the effect lacks then
 * makes the helper do nothing. Results of effect calls are dropped through gpu::IgnoreResult.
 */
#include "viewer/SceneViewDraw.h"

#include <iostream>
#include <string>

#include "Others/RasterizerState.h"
#include "platform/text/Utf8.h"
#include "scene/RenderStateGlobals.h"
#include "scene/Vertex.h"
#include "viewer/RenderStates.h"
#include "viewer/SceneViewDocument.h"

namespace sceneview {

namespace {

// All three lights share these grey terms; only the direction differs.
DirectionalLight MakeLight(math::float3 direction) {
  DirectionalLight light;
  light.ambient = {0.3f, 0.3f, 0.3f, 1.0f};
  light.diffuse = {0.3f, 0.3f, 0.3f, 1.0f};
  light.specular = {0.5f, 0.5f, 0.5f, 1.0f};
  light.direction = direction;
  return light;
}

}  // namespace

std::array<DirectionalLight, 3> SceneLights() {
  // 3 × 0.57735² and 2 × 0.707² are both about 1, so each direction is of unit length, and all
  // three point down in y.
  return {MakeLight({0.57735f, -0.57735f, 0.57735f}), MakeLight({-0.57735f, -0.57735f, 0.57735f}),
          MakeLight({0.0f, -0.707f, -0.707f})};
}

// The frame draws on whatever the effect answers.
void SetMatrix(fx::MatrixVariable* variable, const math::float4x4& matrix) {
  // The 16 floats are passed from the first element; whatever SetMatrix returns is dropped.
  if (variable != nullptr) gpu::IgnoreResult(variable->SetMatrix(&matrix.m[0][0]));
}

void SetRaw(fx::Variable* variable, const void* data, unsigned bytes) {
  if (variable != nullptr) gpu::IgnoreResult(variable->SetRawValue(data, 0, bytes));
}

void ApplyPass0(fx::Technique* technique, gpu::Context& context) {
  if (technique == nullptr) return;
  if (fx::Pass* pass = technique->GetPassByIndex(0)) gpu::IgnoreResult(pass->Apply(0, context));
}

void ClearFrame(gpu::Context& context, const gpu::RenderTargetView* target, const gpu::DepthStencilView* depth,
                math::float4 background) {
  const float clear[4] = {background.x, background.y, background.z, background.w};
  context.ClearRenderTargetView(target, clear);
  context.ClearDepthStencilView(depth, gpu::ClearDepth | gpu::ClearStencil, 1.0f, 0);
}

void SetFrameVariables(const FrameVariables& variables) {
  // Uploads 3 × sizeof(DirectionalLight) bytes straight from the array, so the struct's layout
  // must match the effect's gDirLights.
  SetRaw(MainEffect->gDirLights, variables.lights.data(), sizeof(DirectionalLight) * variables.lights.size());
  SetRaw(MainEffect->gEyePosW, &variables.eye, sizeof(math::float3));
  SetMatrix(MainEffect->gWorld, variables.world);
  SetMatrix(MainEffect->gWorldInvTranspose, variables.worldInvTranspose);
  SetMatrix(MainEffect->gWorldViewProj, variables.worldViewProj);
  SetMatrix(MainEffect->gTexTransform, variables.texTransform);
}

// A raw byte copy: Material's layout must match gMaterial.
void SetMaterial(const Material& material) { SetRaw(MainEffect->gMaterial, &material, sizeof(Material)); }

void DrawLineList(gpu::Context& context, const gpu::Buffer* vertexBuffer, const gpu::Buffer* indexBuffer,
                  unsigned indexCount) {
  // Returns before touching the context, so no state changes without both buffers.
  if (vertexBuffer == nullptr || indexBuffer == nullptr) return;
  ApplyPass0(MainEffect->Light3PC, context);
  context.IASetPrimitiveTopology(gpu::Topology::LineList);
  context.IASetInputLayout(InputLayoutPC.get());
  context.IASetVertexBuffer(0, vertexBuffer, sizeof(VertexPC), 0);
  context.IASetIndexBuffer(indexBuffer, gpu::Format::R32_UInt, 0);
  // A line list takes two indices per line: six indices draw three lines.
  context.DrawIndexed(indexCount, 0, 0);
}

ClientPoint ProjectToClient(math::float3 position, const math::float4x4& viewProj, int clientWidth, int clientHeight) {
  const math::float4 p = math::Vector4Transform(math::Point(position), viewProj);
  const float x = p.x / p.w, y = p.y / p.w;
  // Maps NDC to pixels with y flipped: in an 800 × 600 client, (0, 0) lands at (400, 300) and (-1,
  // 1) at the top left (0, 0).
  return {(x + 1.0f) * static_cast<float>(clientWidth) * 0.5f, (y - 1.0f) * static_cast<float>(clientHeight) * -0.5f};
}

bool CreateDrawingResources(gpu::Device& device, gpu::Context& context) {
  std::string error;
  // Short-circuit: the input layouts are not tried when the effect fails, and error holds the
  // reason from whichever step failed.
  if (!CreateBasicEffect(device, &error) || !CreateInputLayouts(device, &error)) {
    // Without the effect nothing can be drawn: say why.
    std::cerr << error << '\n';
    ShowMessage(text::WidenUtf8(error));
    return false;
  }
  // Render states are only made after both steps succeed.
  CreateRenderStates(device);
  context.RSSetState(SceneRasterizerState.get());
  return true;
}

void ReleaseDrawingResources() {
  MainEffect.reset();
  InputLayoutPNC.reset();
  InputLayoutPNCT.reset();
  InputLayoutPC.reset();
  SceneRasterizerState.reset();
  AlphaToCoverageBlendState.reset();
  TransparentBlendState.reset();
  LessEqualDepthState.reset();
}

}  // namespace sceneview
