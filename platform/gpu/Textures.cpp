/*
 * Creates the device's 2D resources and their views on GL. CreateTexture2D validates the
 * description and sends multisampled or target-only requests to CreateRenderbuffer; otherwise it
 * allocates every mip level of a GL texture. Both creators clear GL's error flag first and delete
 * the new object if GL then reports an error. A shader-resource view takes ownership of its
 * texture, while render-target and depth-stencil views receive only the GL name, size and sample
 * count.
 */
#include <epoxy/gl.h>

#include <algorithm>

#include "platform/gpu/Device.h"
#include "platform/gpu/GlFormats.h"

namespace gpu {
namespace {

struct PixelTransfer {
  GLenum format;
  GLenum type;
};

// Client format and type used to upload initial data; any format not listed uploads as four
// unsigned bytes per pixel.
PixelTransfer TransferOf(Format format) {
  switch (format) {
    case Format::R32G32B32A32_Float: return {GL_RGBA, GL_FLOAT};
    case Format::D24_UNorm_S8_UInt: return {GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8};
    case Format::D32_Float: return {GL_DEPTH_COMPONENT, GL_FLOAT};
    default: return {GL_RGBA, GL_UNSIGNED_BYTE};
  }
}

// Counts levels until the larger side reaches 1. For example, 256x64 steps through 256, 128, 64,
// 32, 16, 8, 4, 2 and 1, giving 9 levels.
unsigned FullMipChain(unsigned width, unsigned height) {
  unsigned levels = 1;
  for (unsigned size = std::max(width, height); size > 1; size /= 2) ++levels;
  return levels;
}

HResult ResultOf(GLenum error) { return error == GL_OUT_OF_MEMORY ? E_OutOfMemory : E_Fail; }

}  // namespace

HResult Device::CreateTexture2D(const Texture2DDesc& desc, const void* initialData, std::unique_ptr<Texture2D>& out) {
  // Emptied first, so out is null after every failure.
  out.reset();
  const GLenum internalFormat = gl::InternalFormatOf(desc.format);
  if (internalFormat == 0 || desc.width == 0 || desc.height == 0 ||
      desc.width > static_cast<unsigned>(mMaxTextureSize) || desc.height > static_cast<unsigned>(mMaxTextureSize))
    return E_InvalidArg;
  const bool targetOnly =
      (desc.bindFlags & BindShaderResource) == 0 && (desc.bindFlags & (BindRenderTarget | BindDepthStencil)) != 0;
  // Sample counts above 1, and resources bound as a target but not as a shader resource, become
  // renderbuffers, which take no initial data.
  if (desc.sampleDesc.count > 1 || targetOnly) {
    if (initialData != nullptr) return E_InvalidArg;
    return CreateRenderbuffer(desc, out);
  }

  Texture2DDesc made = desc;
  // Only counts of 0 and 1 reach this point; the stored description reads {1, 0} for both.
  made.sampleDesc = {1, 0};
  const unsigned fullChain = FullMipChain(desc.width, desc.height);
  // Depth textures get one level and 0 asks for the full chain. Larger requests are clamped: 20
  // levels on 256x64 become 9.
  made.mipLevels = gl::IsDepthFormat(desc.format) ? 1 : desc.mipLevels == 0 ? fullChain
                                                                            : std::min(desc.mipLevels, fullChain);
  const PixelTransfer transfer = TransferOf(desc.format);

  // Clears any earlier GL error so that the check after creation sees only errors from this
  // texture.
  gl::TakeError();
  GLuint name = 0;
  glGenTextures(1, &name);
  // Binding on the scratch unit leaves the textures bound on other units untouched.
  glActiveTexture(GL_TEXTURE0 + gl::ScratchTextureUnit);
  glBindTexture(GL_TEXTURE_2D, name);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // Rows go up top row first: GL row 0 is the top, so texture coordinates keep the D3D meaning.
  for (unsigned level = 0; level < made.mipLevels; ++level) {
    // Each level halves both sides but never goes below 1. Only level 0 receives initialData; the
    // other levels are allocated empty.
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(internalFormat),
                 static_cast<GLsizei>(std::max(1u, desc.width >> level)),
                 static_cast<GLsizei>(std::max(1u, desc.height >> level)), 0, transfer.format, transfer.type,
                 level == 0 ? initialData : nullptr);
  }
  const bool mipmapped = made.mipLevels > 1;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  // The maximum level matches the levels allocated, so sampling never reaches a level that was
  // never defined.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(made.mipLevels - 1));
  if (gl::IsDepthFormat(desc.format)) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  } else {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Lower levels are generated from level 0 only when data was given; otherwise they stay
    // undefined until written.
    if (mipmapped && initialData != nullptr) glGenerateMipmap(GL_TEXTURE_2D);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  if (const GLenum error = gl::TakeError(); error != GL_NO_ERROR) {
    glDeleteTextures(1, &name);
    return ResultOf(error);
  }
  // Stores made rather than desc, so Desc() reports the resolved mip count and sample description.
  out.reset(new Texture2D(name, made, false));
  return S_Ok;
}

HResult Device::CreateRenderbuffer(const Texture2DDesc& desc, std::unique_ptr<Texture2D>& out) {
  // A count of 0 is treated as 1. The limit is at least 1 even when mMaxSamples is 0 or negative.
  const unsigned samples = std::max(1u, desc.sampleDesc.count);
  if (samples > static_cast<unsigned>(std::max(1, mMaxSamples))) return E_InvalidArg;
  Texture2DDesc made = desc;
  made.mipLevels = 1;
  made.sampleDesc = {samples, 0};
  gl::TakeError();
  GLuint name = 0;
  glGenRenderbuffers(1, &name);
  glBindRenderbuffer(GL_RENDERBUFFER, name);
  // GL takes 0 samples for single-sampled storage. Format and size were checked by CreateTexture2D
  // before it called here.
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? static_cast<GLsizei>(samples) : 0,
                                   gl::InternalFormatOf(desc.format), static_cast<GLsizei>(desc.width),
                                   static_cast<GLsizei>(desc.height));
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  if (const GLenum error = gl::TakeError(); error != GL_NO_ERROR) {
    glDeleteRenderbuffers(1, &name);
    return ResultOf(error);
  }
  out.reset(new Texture2D(name, made, true));
  return S_Ok;
}

HResult Device::CreateShaderResourceView(std::unique_ptr<Texture2D> texture, std::unique_ptr<ShaderResourceView>& out) {
  out.reset();
  // The texture is taken by value, so a rejected texture is destroyed when this returns.
  if (!texture || texture->IsRenderbuffer() || gl::IsDepthFormat(texture->Desc().format)) return E_InvalidArg;
  out.reset(new ShaderResourceView(texture.release()));
  return S_Ok;
}

HResult Device::CreateRenderTargetView(Texture2D* texture, std::unique_ptr<RenderTargetView>& out) {
  out.reset();
  if (texture == nullptr || gl::IsDepthFormat(texture->Desc().format)) return E_InvalidArg;
  const Texture2DDesc& desc = texture->Desc();
  // The view receives the GL name and size rather than the texture itself; a sample count of 0 is
  // passed as 1.
  out.reset(new RenderTargetView(texture->GlName(), texture->IsRenderbuffer(), false, desc.width, desc.height,
                                 std::max(1u, desc.sampleDesc.count)));
  return S_Ok;
}

HResult Device::CreateDepthStencilView(Texture2D* texture, std::unique_ptr<DepthStencilView>& out) {
  out.reset();
  if (texture == nullptr || !gl::IsDepthFormat(texture->Desc().format)) return E_InvalidArg;
  const Texture2DDesc& desc = texture->Desc();
  out.reset(new DepthStencilView(texture->GlName(), texture->IsRenderbuffer(), false, desc.format, desc.width,
                                 desc.height, std::max(1u, desc.sampleDesc.count)));
  return S_Ok;
}

}  // namespace gpu
