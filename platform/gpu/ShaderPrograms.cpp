/*
 * Builds a linked GLSL program from vertex, optional geometry and fragment sources. When the GL
 * cannot clip depth to 0..1 itself, the source of the stage that feeds clipping is rewritten so
 * every output position is remapped to GL's -1..1. Each declared input is bound to its semantic's
 * fixed location before linking, and after linking every active input must have been declared.
 * Uniforms and blocks are then reflected, blocks get binding points equal to their index and
 * samplers consecutive units, and the context's program is bound again.
 */
#include <epoxy/gl.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/gpu/Context.h"
#include "platform/gpu/Device.h"
#include "platform/util/CharClasses.h"

namespace gpu {
namespace {

// Owns a shader name, so every error return of CreateShaderProgram deletes the shader.
struct ShaderObject {
  GLuint name = 0;
  ShaderObject() = default;
  ShaderObject(const ShaderObject&) = delete;
  ShaderObject& operator=(const ShaderObject&) = delete;
  ~ShaderObject() {
    if (name != 0) glDeleteShader(name);
  }
};

struct ProgramObject {
  GLuint name = 0;
  ProgramObject() = default;
  ProgramObject(const ProgramObject&) = delete;
  ProgramObject& operator=(const ProgramObject&) = delete;
  ~ProgramObject() {
    if (name != 0) glDeleteProgram(name);
  }
  // Hands the name to the caller and leaves 0 behind, so the destructor no longer deletes it.
  GLuint Release() { return std::exchange(name, 0u); }
};

// GL logs end in a terminating null and often a newline; both, and any trailing spaces, are
// dropped.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\0' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

std::string ShaderLog(GLuint shader) {
  GLint length = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // Sized to at least one character, so the buffer is writable and the size passed to GL is
  // positive even when the log length is 0.
  std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
  glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
  return Trimmed(std::move(log));
}

std::string ProgramLog(GLuint program) {
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
  glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
  return Trimmed(std::move(log));
}

// The errors pointer is optional. A later report replaces an earlier one, so only the last failure
// remains.
void Report(std::string* errors, const std::string& text) {
  if (errors != nullptr) *errors = text;
}

bool Compile(GLenum stage, const char* stageName, const std::string& source, ShaderObject& shader,
             std::string* errors) {
  // The name is stored before compiling so that ShaderObject also deletes it when compiling fails.
  shader.name = glCreateShader(stage);
  const char* text = source.c_str();
  const auto length = static_cast<GLint>(source.size());
  glShaderSource(shader.name, 1, &text, &length);
  glCompileShader(shader.name);
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader.name, GL_COMPILE_STATUS, &compiled);
  if (compiled == GL_TRUE) return true;
  // Produces, for example, "vertex shader: " followed by the trimmed compiler log.
  Report(errors, std::string(stageName) + " shader: " + ShaderLog(shader.name));
  return false;
}

// Clip z in 0..w becomes -w..w: z = 0 gives -w, z = w gives w, and z = 0.5w gives 0. x, y and w
// are untouched.
constexpr const char* kRemapDepth = "gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;";

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || util::IsDigit(c) || c == '_';
}

// The source with every call of `name` (the name starting a word, blanks allowed
// before the bracket) renamed to `replacement`; with `noArguments` only calls
// without arguments, and the whole call becomes `replacement`.
std::string ReplaceCalls(const std::string& source, std::string_view name, std::string_view replacement,
                         bool noArguments) {
  std::string result;
  std::size_t copied = 0;
  // Each occurrence is tested in turn. A word character just before the match skips it
  // ("domain("), and a word character just after it fails the bracket test ("mainly(").
  for (std::size_t at = source.find(name); at != std::string::npos; at = source.find(name, at + 1)) {
    if (at > 0 && IsWordChar(source[at - 1])) continue;
    std::size_t next = util::SkipCSpaces(source, at + name.size());
    // Only a name followed, after blanks, by an opening bracket counts. This also matches a
    // definition such as "void main()".
    if (next >= source.size() || source[next] != '(') continue;
    std::size_t end = at + name.size();
    // With noArguments the match runs through the closing bracket, so "EmitVertex ( )" is replaced
    // whole, while "EmitVertex(x)" is left alone.
    if (noArguments) {
      next = util::SkipCSpaces(source, next + 1);
      if (next >= source.size() || source[next] != ')') continue;
      end = next + 1;
    }
    // Copies the untouched text since the last match and then the replacement. Setting at to end -
    // 1 makes the next find start right after the replaced call.
    result.append(source, copied, at - copied).append(replacement);
    copied = end;
    at = end - 1;
  }
  // Appends the rest after the last match; with no match, this is the whole source.
  return result.append(source, copied);
}

// Clip depth 0..1 to GL's -1..1 for a vertex shader: the shader's main runs first.
std::string RemapDepthInVertexShader(const std::string& source) {
  // The user's main, definition included, becomes gpuUserMain. The new main, appended after all
  // user code, calls it and then remaps depth, so gpuUserMain is already defined when called.
  return ReplaceCalls(source, "main", "gpuUserMain", false) + "\nvoid main() {\n  gpuUserMain();\n  " +
         kRemapDepth + "\n}\n";
}

// The same for a geometry shader: every emitted vertex is remapped.
std::string RemapDepthInGeometryShader(const std::string& source) {
  // Calls become gpuEmitVertex(), which remaps and then emits. The helper's own EmitVertex() is
  // added after this rewrite, so it is not renamed.
  std::string body = ReplaceCalls(source, "EmitVertex", "gpuEmitVertex()", true);
  // After the leading #version and #extension lines.
  std::size_t insertAt = 0;
  // GLSL needs #version before any other code, so the helper goes after the run of leading
  // preprocessor lines. Blank lines are stepped over, and the first other line ends the scan. For
  // "#version 330\n\n#extension X : enable\nlayout...", the helper goes after the extension line.
  for (std::size_t pos = 0; pos < body.size();) {
    std::size_t end = body.find('\n', pos);
    end = end == std::string::npos ? body.size() : end + 1;
    // On a blank or spaces-only line, first lands on the newline or, at the end of the text, is
    // npos; neither stops the scan.
    const std::size_t first = body.find_first_not_of(" \t", pos);
    if (first < end && body[first] == '#') {
      insertAt = end;
    } else if (first < end && body[first] != '\n' && body[first] != '\r') {
      break;
    }
    pos = end;
  }
  // The helper precedes all user code, so every rewritten call sees its definition.
  return body.substr(0, insertAt) + "void gpuEmitVertex() { " + kRemapDepth + " EmitVertex(); }\n" +
         body.substr(insertAt);
}

std::string Upper(std::string text) {
  // The cast keeps bytes above 127 from reaching toupper as negative values.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// Only these types are told apart; any other type, such as a 3x3 matrix or an integer vector, is
// Other.
UniformType UniformTypeOf(GLenum type) {
  switch (type) {
    case GL_FLOAT: return UniformType::Float;
    case GL_FLOAT_VEC2: return UniformType::Float2;
    case GL_FLOAT_VEC3: return UniformType::Float3;
    case GL_FLOAT_VEC4: return UniformType::Float4;
    case GL_INT: return UniformType::Int;
    case GL_BOOL: return UniformType::Bool;
    case GL_FLOAT_MAT4: return UniformType::Float4x4;
    case GL_SAMPLER_2D: return UniformType::Sampler2D;
    default: return UniformType::Other;
  }
}

// Returns a zero-filled buffer big enough for the longest active name, terminator included. It has
// at least one character, so GL always gets a positive size.
std::string ActiveName(GLuint program, GLenum maxLengthQuery) {
  GLint maxLength = 0;
  glGetProgramiv(program, maxLengthQuery, &maxLength);
  return std::string(static_cast<std::size_t>(std::max(maxLength, 1)), '\0');
}

std::vector<UniformInfo> ReflectUniforms(GLuint program) {
  std::vector<UniformInfo> uniforms;
  GLint count = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  std::string buffer = ActiveName(program, GL_ACTIVE_UNIFORM_MAX_LENGTH);
  for (GLuint i = 0; i < static_cast<GLuint>(count); ++i) {
    GLint blockIndex = -1;
    glGetActiveUniformsiv(program, 1, &i, GL_UNIFORM_BLOCK_INDEX, &blockIndex);
    // Members of uniform blocks are set through the block's buffer rather than by location, so
    // only default-block uniforms are listed.
    if (blockIndex != -1) continue;  // a member of a uniform block
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program, i, static_cast<GLsizei>(buffer.size()), &length, &size, &type, buffer.data());
    std::string name(buffer.data(), static_cast<std::size_t>(length));
    UniformInfo info;
    // The location is queried with the name GL reports, before "[0]" is stripped. For "lights[0]"
    // with size 4, the entry becomes "lights" with arraySize 4 and the first element's location.
    info.location = glGetUniformLocation(program, name.c_str());
    if (name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0) name.resize(name.size() - 3);
    info.name = std::move(name);
    info.type = UniformTypeOf(type);
    info.arraySize = size;
    uniforms.push_back(std::move(info));
  }
  return uniforms;
}

std::vector<UniformBlockInfo> ReflectBlocks(GLuint program) {
  std::vector<UniformBlockInfo> blocks;
  GLint count = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &count);
  std::string buffer = ActiveName(program, GL_ACTIVE_UNIFORM_BLOCK_MAX_NAME_LENGTH);
  for (GLuint i = 0; i < static_cast<GLuint>(count); ++i) {
    GLsizei length = 0;
    glGetActiveUniformBlockName(program, i, static_cast<GLsizei>(buffer.size()), &length, buffer.data());
    GLint dataSize = 0;
    glGetActiveUniformBlockiv(program, i, GL_UNIFORM_BLOCK_DATA_SIZE, &dataSize);
    // Block i gets binding point i, and dataSize is the byte size GL reports for the block's
    // buffer.
    glUniformBlockBinding(program, i, i);
    UniformBlockInfo info;
    info.name.assign(buffer.data(), static_cast<std::size_t>(length));
    info.index = i;
    info.binding = i;
    info.dataSize = static_cast<unsigned>(dataSize);
    blocks.push_back(std::move(info));
  }
  return blocks;
}

// Samplers start on units 0, 1, ... in the order GL lists them.
void AssignSamplerUnits(GLuint program, const std::vector<UniformInfo>& uniforms) {
  GLint unit = 0;
  // glUniform1iv writes to the program in use, so this program is bound here; CreateShaderProgram
  // binds the context's program back afterwards.
  glUseProgram(program);
  for (const UniformInfo& uniform : uniforms) {
    // Samplers without a location are skipped and take no unit.
    if (uniform.type != UniformType::Sampler2D || uniform.location < 0) continue;
    std::vector<GLint> units(static_cast<std::size_t>(uniform.arraySize));
    // A sampler "a" followed by a sampler array "b" of two takes unit 0, then units 1 and 2.
    for (GLint& u : units) u = unit++;
    glUniform1iv(uniform.location, uniform.arraySize, units.data());
  }
}

}  // namespace

HResult Device::CreateShaderProgram(const ShaderSources& sources, std::unique_ptr<ShaderProgram>& out,
                                    std::string* errors) {
  // Cleared first, so every failure leaves out null.
  out.reset();
  if (sources.vertex.empty() || sources.fragment.empty()) {
    // When both sources are empty, only the vertex message is given.
    Report(errors, sources.vertex.empty() ? "vertex shader: no source" : "fragment shader: no source");
    return E_InvalidArg;
  }
  const bool hasGeometry = !sources.geometry.empty();
  const bool remap = !mZeroToOneDepth;
  ShaderObject vertex, geometry, fragment;
  // With a geometry stage, the remap goes into that stage instead, since its positions are the
  // ones clipped; remapping in both stages would apply it twice.
  if (!Compile(GL_VERTEX_SHADER, "vertex",
               remap && !hasGeometry ? RemapDepthInVertexShader(sources.vertex) : sources.vertex, vertex, errors))
    return E_Fail;
  if (hasGeometry && !Compile(GL_GEOMETRY_SHADER, "geometry",
                              remap ? RemapDepthInGeometryShader(sources.geometry) : sources.geometry, geometry,
                              errors))
    return E_Fail;
  if (!Compile(GL_FRAGMENT_SHADER, "fragment", sources.fragment, fragment, errors)) return E_Fail;

  ProgramObject program;
  program.name = glCreateProgram();
  glAttachShader(program.name, vertex.name);
  if (hasGeometry) glAttachShader(program.name, geometry.name);
  glAttachShader(program.name, fragment.name);

  InputSignature signature;
  for (const ShaderSources::Input& input : sources.inputs) {
    // Semantics are compared in upper case, so "texcoord" 1 and "TEXCOORD" 1 both go to location
    // 5.
    const std::string semantic = Upper(input.semanticName);
    const int location = SemanticLocation(semantic, input.semanticIndex);
    if (location < 0) {
      Report(errors, "vertex shader: input '" + input.attributeName + "' has the unknown semantic " + semantic +
                         std::to_string(input.semanticIndex));
      return E_InvalidArg;
    }
    // This takes effect at the link below, so it must come first. Locations are fixed per
    // semantic, so any layout built on the same table fits this program.
    glBindAttribLocation(program.name, static_cast<GLuint>(location), input.attributeName.c_str());
    // Declared inputs enter the signature even if the linker later finds them inactive.
    signature.push_back({semantic, input.semanticIndex, input.attributeName, static_cast<unsigned>(location)});
  }
  glLinkProgram(program.name);
  GLint linked = GL_FALSE;
  glGetProgramiv(program.name, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    Report(errors, "link: " + ProgramLog(program.name));
    return E_Fail;
  }
  // Detaching lets the ShaderObject destructors free the shaders on return; the linked program no
  // longer needs them.
  glDetachShader(program.name, vertex.name);
  if (hasGeometry) glDetachShader(program.name, geometry.name);
  glDetachShader(program.name, fragment.name);

  // Every active vertex input needs a semantic, or it would land on a location of its own choosing.
  GLint attributeCount = 0;
  glGetProgramiv(program.name, GL_ACTIVE_ATTRIBUTES, &attributeCount);
  std::string buffer = ActiveName(program.name, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH);
  for (GLuint i = 0; i < static_cast<GLuint>(attributeCount); ++i) {
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveAttrib(program.name, i, static_cast<GLsizei>(buffer.size()), &length, &size, &type, buffer.data());
    const std::string name(buffer.data(), static_cast<std::size_t>(length));
    // Built-in inputs, whose names start with gl_, are not bound by the layer and are skipped.
    if (name.rfind("gl_", 0) == 0) continue;
    const bool declared = std::any_of(signature.begin(), signature.end(),
                                      [&](const SignatureElement& e) { return e.attributeName == name; });
    // An undeclared input would get a location chosen by the linker, which no layout could know.
    // Returning here lets ProgramObject delete the program.
    if (!declared) {
      Report(errors, "vertex shader: input '" + name + "' has no semantic");
      return E_InvalidArg;
    }
  }

  // Uniforms are reflected first because the sampler units are assigned from them.
  std::vector<UniformInfo> uniforms = ReflectUniforms(program.name);
  std::vector<UniformBlockInfo> blocks = ReflectBlocks(program.name);
  AssignSamplerUnits(program.name, uniforms);
  // AssignSamplerUnits left this program bound. Rebinding the program the immediate context holds,
  // or 0, keeps the GL binding in line with that context's state.
  const ShaderProgram* bound = mContext->GetProgram();
  glUseProgram(bound != nullptr ? bound->GlName() : 0);
  // Release passes the name to ShaderProgram, whose destructor deletes it from now on.
  out.reset(new ShaderProgram(program.Release(), std::move(signature), std::move(uniforms), std::move(blocks)));
  return S_Ok;
}

}  // namespace gpu
