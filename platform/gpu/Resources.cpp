#include "platform/gpu/Resources.h"

#include <epoxy/gl.h>

namespace gpu {

int SemanticLocation(const std::string& semanticName, unsigned semanticIndex) {
  if (semanticName == "POSITION") return semanticIndex == 0 ? 0 : -1;
  if (semanticName == "NORMAL") return semanticIndex == 0 ? 1 : -1;
  if (semanticName == "COLOR") return semanticIndex <= 1 ? 2 + static_cast<int>(semanticIndex) : -1;
  if (semanticName == "TEXCOORD") return semanticIndex <= 7 ? 4 + static_cast<int>(semanticIndex) : -1;
  return -1;
}

Buffer::~Buffer() { glDeleteBuffers(1, &name_); }

Texture2D::~Texture2D() {
  if (renderbuffer_)
    glDeleteRenderbuffers(1, &name_);
  else
    glDeleteTextures(1, &name_);
}

ShaderResourceView::~ShaderResourceView() { delete texture_; }

RenderTargetView::~RenderTargetView() {
  if (!ownsColor_) return;
  if (renderbuffer_)
    glDeleteRenderbuffers(1, &colorName_);
  else
    glDeleteTextures(1, &colorName_);
}

DepthStencilView::~DepthStencilView() {
  if (!ownsDepth_) return;
  if (renderbuffer_)
    glDeleteRenderbuffers(1, &depthName_);
  else
    glDeleteTextures(1, &depthName_);
}

ShaderProgram::~ShaderProgram() { glDeleteProgram(name_); }

const UniformInfo* ShaderProgram::FindUniform(const std::string& name) const {
  for (const UniformInfo& uniform : uniforms_)
    if (uniform.name == name) return &uniform;
  return nullptr;
}

const UniformBlockInfo* ShaderProgram::FindUniformBlock(const std::string& name) const {
  for (const UniformBlockInfo& block : blocks_)
    if (block.name == name) return &block;
  return nullptr;
}

}  // namespace gpu
