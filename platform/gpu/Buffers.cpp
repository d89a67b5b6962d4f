/*
 * Creates OpenGL buffer objects for the device, mapping usage to GL hints and GL errors to HResult
 * codes.
 */
#include <epoxy/gl.h>

#include <cstddef>
#include <limits>

#include "platform/gpu/Device.h"
#include "platform/gpu/GlFormats.h"

namespace gpu {
namespace {

// Immutable maps to static draw and Dynamic to stream draw; Default, like any unlisted value,
// falls through to dynamic draw.
GLenum UsageHint(Usage usage) {
  switch (usage) {
    case Usage::Immutable: return GL_STATIC_DRAW;
    case Usage::Dynamic: return GL_STREAM_DRAW;
    case Usage::Default: break;
  }
  return GL_DYNAMIC_DRAW;
}

}  // namespace

HResult Device::CreateBuffer(const BufferDesc& desc, const void* initialData, std::unique_ptr<Buffer>& out) {
  out.reset();
  // A zero-size buffer is refused, and so is an immutable one without data, since
  // UpdateSubresource and WriteDiscard never write immutable buffers later.
  if (desc.byteWidth == 0 || (desc.usage == Usage::Immutable && initialData == nullptr)) return E_InvalidArg;
  if (desc.byteWidth > static_cast<std::uint64_t>(std::numeric_limits<GLsizeiptr>::max())) return E_OutOfMemory;
  // Drains any earlier pending error so that the check below sees only errors from this creation.
  gl::TakeError();
  GLuint name = 0;
  glGenBuffers(1, &name);
  // The copy target leaves the vertex array's element buffer and the uniform bindings alone.
  glBindBuffer(GL_COPY_WRITE_BUFFER, name);
  glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(desc.byteWidth), initialData, UsageHint(desc.usage));
  glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
  if (const GLenum error = gl::TakeError(); error != GL_NO_ERROR) {
    glDeleteBuffers(1, &name);
    return error == GL_OUT_OF_MEMORY ? E_OutOfMemory : E_Fail;
  }
  out.reset(new Buffer(name, desc));
  return S_Ok;
}

}  // namespace gpu
