/*
 * Destructors that return each object's GL names, plus the fixed semantic-to-location table and
 * the program's uniform lookups. Each destructor picks the texture or renderbuffer delete by the
 * object's kind, and the views delete only what they own.
 */
#include "platform/gpu/Resources.h"

#include <epoxy/gl.h>

namespace gpu {

// Names must match exactly, upper case. COLOR1 gives 3 and TEXCOORD7 gives 11, while TEXCOORD8 or
// POSITION1 give -1.
int SemanticLocation(const std::string& semanticName, unsigned semanticIndex) {
  if (semanticName == "POSITION") return semanticIndex == 0 ? 0 : -1;
  if (semanticName == "NORMAL") return semanticIndex == 0 ? 1 : -1;
  if (semanticName == "COLOR") return semanticIndex <= 1 ? 2 + static_cast<int>(semanticIndex) : -1;
  if (semanticName == "TEXCOORD") return semanticIndex <= 7 ? 4 + static_cast<int>(semanticIndex) : -1;
  return -1;
}

Buffer::~Buffer() { glDeleteBuffers(1, &mName); }

Texture2D::~Texture2D() {
  if (mRenderbuffer)
    glDeleteRenderbuffers(1, &mName);
  else
    glDeleteTextures(1, &mName);
}

// The view owns its texture, whose destructor then frees the GL name.
ShaderResourceView::~ShaderResourceView() { delete mTexture; }

RenderTargetView::~RenderTargetView() {
  // A view over a texture it does not own, such as a swap chain's back buffer, leaves the deletion
  // to that owner.
  if (!mOwnsColor) return;
  if (mRenderbuffer)
    glDeleteRenderbuffers(1, &mColorName);
  else
    glDeleteTextures(1, &mColorName);
}

DepthStencilView::~DepthStencilView() {
  if (!mOwnsDepth) return;
  if (mRenderbuffer)
    glDeleteRenderbuffers(1, &mDepthName);
  else
    glDeleteTextures(1, &mDepthName);
}

ShaderProgram::~ShaderProgram() { glDeleteProgram(mName); }

// Linear search by name where the first match wins. The pointer stays valid while the program
// lives, since its vector never changes after construction.
const UniformInfo* ShaderProgram::FindUniform(const std::string& name) const {
  for (const UniformInfo& uniform : mUniforms)
    if (uniform.name == name) return &uniform;
  return nullptr;
}

const UniformBlockInfo* ShaderProgram::FindUniformBlock(const std::string& name) const {
  for (const UniformBlockInfo& block : mBlocks)
    if (block.name == name) return &block;
  return nullptr;
}

}  // namespace gpu
