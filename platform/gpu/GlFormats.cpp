/*
 * Translates the layer's format, topology, blend, comparison and index enumerations into GL enums
 * through plain switches, with a fixed fallback for anything unlisted. It also wraps two small GL
 * chores: draining the error queue and attaching an image to a framebuffer. The functions keep no
 * state. Callers must test the zero or invalid results (an invalid VertexFormat, a zero index size
 * or internal format) before passing them to GL.
 */
#include "platform/gpu/GlFormats.h"

namespace gpu::gl {

// The fields are components, GL type, normalized, integer and valid. Only R8G8B8A8_UNorm is
// normalized (bytes read as 0..1), and only the two unsigned-integer formats are marked integer.
// Any other format yields a default with valid false.
VertexFormat VertexFormatOf(Format format) {
  switch (format) {
    case Format::R32G32B32A32_Float: return {4, GL_FLOAT, false, false, true};
    case Format::R32G32B32_Float: return {3, GL_FLOAT, false, false, true};
    case Format::R32G32_Float: return {2, GL_FLOAT, false, false, true};
    case Format::R32_Float: return {1, GL_FLOAT, false, false, true};
    case Format::R32_UInt: return {1, GL_UNSIGNED_INT, false, true, true};
    case Format::R16_UInt: return {1, GL_UNSIGNED_SHORT, false, true, true};
    case Format::R8G8B8A8_UNorm: return {4, GL_UNSIGNED_BYTE, true, false, true};
    default: return {};
  }
}

// Undefined, and any value outside the enumeration, falls through to GL_NONE.
GLenum PrimitiveOf(Topology topology) {
  switch (topology) {
    case Topology::TriangleList: return GL_TRIANGLES;
    case Topology::TriangleStrip: return GL_TRIANGLE_STRIP;
    case Topology::LineList: return GL_LINES;
    case Topology::LineStrip: return GL_LINE_STRIP;
    case Topology::PointList: return GL_POINTS;
    case Topology::Undefined: break;
  }
  return GL_NONE;
}

unsigned IndexSizeOf(Format format) {
  switch (format) {
    case Format::R32_UInt: return 4;
    case Format::R16_UInt: return 2;
    default: return 0;
  }
}

// Any format other than R16_UInt gives GL_UNSIGNED_INT, including formats that are not index
// formats, so check IndexSizeOf first.
GLenum IndexTypeOf(Format format) { return format == Format::R16_UInt ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT; }

GLenum BlendFactorOf(Blend blend) {
  switch (blend) {
    case Blend::Zero: return GL_ZERO;
    case Blend::One: return GL_ONE;
    case Blend::SrcColor: return GL_SRC_COLOR;
    case Blend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case Blend::SrcAlpha: return GL_SRC_ALPHA;
    case Blend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case Blend::DestAlpha: return GL_DST_ALPHA;
    case Blend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case Blend::DestColor: return GL_DST_COLOR;
    case Blend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
    case Blend::SrcAlphaSat: return GL_SRC_ALPHA_SATURATE;
    case Blend::BlendFactor: return GL_CONSTANT_COLOR;
    case Blend::InvBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
  }
  return GL_ONE;
}

GLenum BlendEquationOf(BlendOp op) {
  switch (op) {
    case BlendOp::Add: return GL_FUNC_ADD;
    case BlendOp::Subtract: return GL_FUNC_SUBTRACT;
    case BlendOp::RevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOp::Min: return GL_MIN;
    case BlendOp::Max: return GL_MAX;
  }
  return GL_FUNC_ADD;
}

GLenum ComparisonOf(ComparisonFunc func) {
  switch (func) {
    case ComparisonFunc::Never: return GL_NEVER;
    case ComparisonFunc::Less: return GL_LESS;
    case ComparisonFunc::Equal: return GL_EQUAL;
    case ComparisonFunc::LessEqual: return GL_LEQUAL;
    case ComparisonFunc::Greater: return GL_GREATER;
    case ComparisonFunc::NotEqual: return GL_NOTEQUAL;
    case ComparisonFunc::GreaterEqual: return GL_GEQUAL;
    case ComparisonFunc::Always: return GL_ALWAYS;
  }
  return GL_LESS;
}

// Only these four formats can back a texture or renderbuffer; returning 0 lets callers refuse the
// rest.
GLenum InternalFormatOf(Format format) {
  switch (format) {
    case Format::R8G8B8A8_UNorm: return GL_RGBA8;
    case Format::R32G32B32A32_Float: return GL_RGBA32F;
    case Format::D24_UNorm_S8_UInt: return GL_DEPTH24_STENCIL8;
    case Format::D32_Float: return GL_DEPTH_COMPONENT32F;
    default: return 0;
  }
}

bool IsDepthFormat(Format format) {
  return format == Format::D24_UNorm_S8_UInt || format == Format::D32_Float;
}

// GL can hold several error flags at once. After keeping the first, the loop reads up to 16 more
// so the next check starts clean, and the bound caps that work.
GLenum TakeError() {
  const GLenum first = glGetError();
  if (first != GL_NO_ERROR) {
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
  }
  return first;
}

}  // namespace gpu::gl

namespace gpu::gl {

void Attach(GLenum target, GLenum attachment, unsigned name, bool renderbuffer) {
  // A zero name always goes through the renderbuffer call, which clears the attachment point
  // whatever was attached there. Textures attach at mip level 0.
  if (name == 0 || renderbuffer)
    glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, name);
  else
    glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, name, 0);
}

}  // namespace gpu::gl
