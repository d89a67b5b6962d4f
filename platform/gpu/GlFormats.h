#pragma once
// Mapping of the layer's enumerations to GL enums (internal to the gpu layer).
#include <epoxy/gl.h>

#include "platform/gpu/Types.h"

namespace gpu::gl {

struct VertexFormat {
  GLint components = 0;
  GLenum type = 0;
  bool normalized = false;
  bool integer = false;
  bool valid = false;
};
VertexFormat VertexFormatOf(Format format);

GLenum PrimitiveOf(Topology topology);  // GL_POINTS for Undefined too: test the topology first
unsigned IndexSizeOf(Format format);     // 0 when not an index format
GLenum IndexTypeOf(Format format);
GLenum BlendFactorOf(Blend blend);
GLenum BlendEquationOf(BlendOp op);
GLenum ComparisonOf(ComparisonFunc func);

// GL internal format of a texture or renderbuffer; 0 when unsupported.
GLenum InternalFormatOf(Format format);
bool IsDepthFormat(Format format);

// Clears pending GL errors; returns the first one.
GLenum TakeError();

}  // namespace gpu::gl

namespace gpu::gl {
// Texture unit for uploads, above the units a context binds shader resources to.
inline constexpr unsigned ScratchTextureUnit = 15;

// Attaches a texture or renderbuffer (0 detaches) to a framebuffer attachment point.
void Attach(GLenum target, GLenum attachment, unsigned name, bool renderbuffer);
}  // namespace gpu::gl
