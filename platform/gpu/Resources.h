#pragma once
// GPU objects. Each owns its GL names and releases them in its destructor (the
// device's context must be current, as it always is on the one GUI thread).
// Objects are made by Device and are neither copyable nor movable: callers hold
// them by std::unique_ptr, which stands in for the COM reference. What binds an
// object (the context's pipeline, an effect variable) holds a Binding, which
// reads as none once the object is destroyed.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/Types.h"

namespace gpu {

class Device;

class Resource {
 public:
  Resource(const Resource&) = delete;
  Resource& operator=(const Resource&) = delete;
  virtual ~Resource() = default;

  // Expires when this object is destroyed.
  std::weak_ptr<const void> Lifetime() const { return lifetime_; }

 protected:
  Resource() = default;

 private:
  std::shared_ptr<const void> lifetime_ = std::make_shared<char>('\0');
};

// A binding of a resource that never dangles: once the resource is destroyed it
// reads as none, whatever the order in which its owner and its binders are freed.
template <class T>
class Binding {
 public:
  Binding() = default;
  Binding(const T* resource)  // NOLINT(google-explicit-constructor): binds like the raw pointer it replaces
      : resource_(resource) {
    if (resource != nullptr) lifetime_ = resource->Lifetime();
  }

  const T* get() const { return lifetime_.expired() ? nullptr : resource_; }
  // True once when the bound resource was destroyed; the binding is then none.
  bool ForgetIfDestroyed() {
    if (resource_ == nullptr || !lifetime_.expired()) return false;
    *this = Binding();
    return true;
  }

 private:
  const T* resource_ = nullptr;
  std::weak_ptr<const void> lifetime_;
};

class Buffer final : public Resource {
 public:
  ~Buffer() override;
  const BufferDesc& Desc() const { return desc_; }
  unsigned GlName() const { return name_; }

 private:
  friend class Device;
  Buffer(unsigned name, const BufferDesc& desc) : name_(name), desc_(desc) {}
  unsigned name_;
  BufferDesc desc_;
};

// One vertex input of a shader program: its semantic, index and the attribute
// location the program was linked with.
struct SignatureElement {
  std::string semanticName;  // upper case: POSITION, NORMAL, COLOR, TEXCOORD
  unsigned semanticIndex = 0;
  std::string attributeName;  // the GLSL name of the input
  unsigned location = 0;
};
using InputSignature = std::vector<SignatureElement>;

// Attribute location of a semantic: fixed, so any layout fits any program with that input.
// POSITION0 0, NORMAL0 1, COLOR0..1 2..3, TEXCOORD0..7 4..11; -1 for any other.
int SemanticLocation(const std::string& semanticName, unsigned semanticIndex);

class InputLayout final : public Resource {
 public:
  struct Attribute {
    unsigned location;
    Format format;
    unsigned offset;
  };
  const std::vector<Attribute>& Attributes() const { return attributes_; }

 private:
  friend class Device;
  explicit InputLayout(std::vector<Attribute> attributes) : attributes_(std::move(attributes)) {}
  std::vector<Attribute> attributes_;
};

class RasterizerState final : public Resource {
 public:
  const RasterizerDesc& Desc() const { return desc_; }

 private:
  friend class Device;
  explicit RasterizerState(const RasterizerDesc& desc) : desc_(desc) {}
  RasterizerDesc desc_;
};

class BlendState final : public Resource {
 public:
  const BlendDesc& Desc() const { return desc_; }

 private:
  friend class Device;
  explicit BlendState(const BlendDesc& desc) : desc_(desc) {}
  BlendDesc desc_;
};

class DepthStencilState final : public Resource {
 public:
  const DepthStencilDesc& Desc() const { return desc_; }

 private:
  friend class Device;
  explicit DepthStencilState(const DepthStencilDesc& desc) : desc_(desc) {}
  DepthStencilDesc desc_;
};

class Texture2D final : public Resource {
 public:
  ~Texture2D() override;
  const Texture2DDesc& Desc() const { return desc_; }
  unsigned GlName() const { return name_; }
  bool IsRenderbuffer() const { return renderbuffer_; }

 private:
  friend class Device;
  Texture2D(unsigned name, const Texture2DDesc& desc, bool renderbuffer)
      : name_(name), desc_(desc), renderbuffer_(renderbuffer) {}
  unsigned name_;
  Texture2DDesc desc_;
  bool renderbuffer_;
};

// A view keeps its texture alive as a D3D view holds a reference to its resource.
class ShaderResourceView final : public Resource {
 public:
  ~ShaderResourceView() override;
  const Texture2D& Texture() const { return *texture_; }

 private:
  friend class Device;
  explicit ShaderResourceView(Texture2D* texture) : texture_(texture) {}
  Texture2D* texture_;  // owned
};

class RenderTargetView final : public Resource {
 public:
  ~RenderTargetView() override;
  unsigned Width() const { return width_; }
  unsigned Height() const { return height_; }
  unsigned Samples() const { return samples_; }
  unsigned ColorName() const { return colorName_; }  // texture or renderbuffer
  bool IsRenderbuffer() const { return renderbuffer_; }

 private:
  friend class Device;
  friend class SwapChain;
  RenderTargetView(unsigned colorName, bool renderbuffer, bool ownsColor, unsigned width, unsigned height,
                   unsigned samples)
      : colorName_(colorName), renderbuffer_(renderbuffer), ownsColor_(ownsColor), width_(width),
        height_(height), samples_(samples) {}
  unsigned colorName_;
  bool renderbuffer_;
  bool ownsColor_;
  unsigned width_, height_, samples_;
};

class DepthStencilView final : public Resource {
 public:
  ~DepthStencilView() override;
  unsigned Width() const { return width_; }
  unsigned Height() const { return height_; }
  unsigned Samples() const { return samples_; }
  unsigned DepthName() const { return depthName_; }
  bool IsRenderbuffer() const { return renderbuffer_; }
  Format DepthFormat() const { return format_; }

 private:
  friend class Device;
  DepthStencilView(unsigned depthName, bool renderbuffer, bool ownsDepth, Format format, unsigned width,
                   unsigned height, unsigned samples)
      : depthName_(depthName), renderbuffer_(renderbuffer), ownsDepth_(ownsDepth), format_(format),
        width_(width), height_(height), samples_(samples) {}
  unsigned depthName_;
  bool renderbuffer_;
  bool ownsDepth_;
  Format format_;
  unsigned width_, height_, samples_;
};

// Types of the uniforms a program reflects.
enum class UniformType { Float, Float2, Float3, Float4, Int, Bool, Float4x4, Sampler2D, Other };

struct UniformInfo {
  std::string name;  // without the "[0]" GL adds to arrays
  UniformType type = UniformType::Other;
  int arraySize = 1;
  int location = -1;
};

struct UniformBlockInfo {
  std::string name;
  unsigned index = 0;    // the block index in the program
  unsigned binding = 0;  // the uniform-buffer binding point the layer assigned
  unsigned dataSize = 0;
};

struct ShaderSources {
  std::string vertex;
  std::string geometry;  // empty: none
  std::string fragment;
  // The vertex inputs: semantic and index for each GLSL input name.
  struct Input {
    std::string attributeName;
    std::string semanticName;
    unsigned semanticIndex = 0;
  };
  std::vector<Input> inputs;
};

// A linked GLSL program with its reflection. Uniform blocks are bound to
// binding points 0, 1, ... in the order of their block index.
class ShaderProgram final : public Resource {
 public:
  ~ShaderProgram() override;
  unsigned GlName() const { return name_; }
  const InputSignature& Signature() const { return signature_; }
  const std::vector<UniformInfo>& Uniforms() const { return uniforms_; }
  const std::vector<UniformBlockInfo>& UniformBlocks() const { return blocks_; }
  const UniformInfo* FindUniform(const std::string& name) const;
  const UniformBlockInfo* FindUniformBlock(const std::string& name) const;

 private:
  friend class Device;
  ShaderProgram(unsigned name, InputSignature signature, std::vector<UniformInfo> uniforms,
                std::vector<UniformBlockInfo> blocks)
      : name_(name), signature_(std::move(signature)), uniforms_(std::move(uniforms)),
        blocks_(std::move(blocks)) {}
  unsigned name_;
  InputSignature signature_;
  std::vector<UniformInfo> uniforms_;
  std::vector<UniformBlockInfo> blocks_;
};

}  // namespace gpu
