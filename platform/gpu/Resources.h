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
  std::weak_ptr<const void> Lifetime() const { return mLifetime; }

 protected:
  Resource() = default;

 private:
  std::shared_ptr<const void> mLifetime = std::make_shared<char>('\0');
};

// A binding of a resource that never dangles: once the resource is destroyed it
// reads as none, whatever the order in which its owner and its binders are freed.
template <class T>
class Binding {
 public:
  Binding() = default;
  Binding(const T* resource)  // NOLINT(google-explicit-constructor): binds like the raw pointer it replaces
      : mResource(resource) {
    if (resource != nullptr) mLifetime = resource->Lifetime();
  }

  const T* get() const { return mLifetime.expired() ? nullptr : mResource; }
  // True once when the bound resource was destroyed; the binding is then none.
  bool ForgetIfDestroyed() {
    if (mResource == nullptr || !mLifetime.expired()) return false;
    *this = Binding();
    return true;
  }

 private:
  const T* mResource = nullptr;
  std::weak_ptr<const void> mLifetime;
};

class Buffer final : public Resource {
 public:
  ~Buffer() override;
  const BufferDesc& Desc() const { return mDesc; }
  unsigned GlName() const { return mName; }

 private:
  friend class Device;
  Buffer(unsigned name, const BufferDesc& desc) : mName(name), mDesc(desc) {}
  unsigned mName;
  BufferDesc mDesc;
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
  const std::vector<Attribute>& Attributes() const { return mAttributes; }

 private:
  friend class Device;
  explicit InputLayout(std::vector<Attribute> attributes) : mAttributes(std::move(attributes)) {}
  std::vector<Attribute> mAttributes;
};

class RasterizerState final : public Resource {
 public:
  const RasterizerDesc& Desc() const { return mDesc; }

 private:
  friend class Device;
  explicit RasterizerState(const RasterizerDesc& desc) : mDesc(desc) {}
  RasterizerDesc mDesc;
};

class BlendState final : public Resource {
 public:
  const BlendDesc& Desc() const { return mDesc; }

 private:
  friend class Device;
  explicit BlendState(const BlendDesc& desc) : mDesc(desc) {}
  BlendDesc mDesc;
};

class DepthStencilState final : public Resource {
 public:
  const DepthStencilDesc& Desc() const { return mDesc; }

 private:
  friend class Device;
  explicit DepthStencilState(const DepthStencilDesc& desc) : mDesc(desc) {}
  DepthStencilDesc mDesc;
};

class Texture2D final : public Resource {
 public:
  ~Texture2D() override;
  const Texture2DDesc& Desc() const { return mDesc; }
  unsigned GlName() const { return mName; }
  bool IsRenderbuffer() const { return mRenderbuffer; }

 private:
  friend class Device;
  Texture2D(unsigned name, const Texture2DDesc& desc, bool renderbuffer)
      : mName(name), mDesc(desc), mRenderbuffer(renderbuffer) {}
  unsigned mName;
  Texture2DDesc mDesc;
  bool mRenderbuffer;
};

// A view keeps its texture alive as a D3D view holds a reference to its resource.
class ShaderResourceView final : public Resource {
 public:
  ~ShaderResourceView() override;
  const Texture2D& Texture() const { return *mTexture; }

 private:
  friend class Device;
  explicit ShaderResourceView(Texture2D* texture) : mTexture(texture) {}
  Texture2D* mTexture;  // owned
};

class RenderTargetView final : public Resource {
 public:
  ~RenderTargetView() override;
  unsigned Width() const { return mWidth; }
  unsigned Height() const { return mHeight; }
  unsigned Samples() const { return mSamples; }
  unsigned ColorName() const { return mColorName; }  // texture or renderbuffer
  bool IsRenderbuffer() const { return mRenderbuffer; }

 private:
  friend class Device;
  friend class SwapChain;
  RenderTargetView(unsigned colorName, bool renderbuffer, bool ownsColor, unsigned width, unsigned height,
                   unsigned samples)
      : mColorName(colorName), mRenderbuffer(renderbuffer), mOwnsColor(ownsColor), mWidth(width),
        mHeight(height), mSamples(samples) {}
  unsigned mColorName;
  bool mRenderbuffer;
  bool mOwnsColor;
  unsigned mWidth, mHeight, mSamples;
};

class DepthStencilView final : public Resource {
 public:
  ~DepthStencilView() override;
  unsigned Width() const { return mWidth; }
  unsigned Height() const { return mHeight; }
  unsigned Samples() const { return mSamples; }
  unsigned DepthName() const { return mDepthName; }
  bool IsRenderbuffer() const { return mRenderbuffer; }
  Format DepthFormat() const { return mFormat; }

 private:
  friend class Device;
  DepthStencilView(unsigned depthName, bool renderbuffer, bool ownsDepth, Format format, unsigned width,
                   unsigned height, unsigned samples)
      : mDepthName(depthName), mRenderbuffer(renderbuffer), mOwnsDepth(ownsDepth), mFormat(format),
        mWidth(width), mHeight(height), mSamples(samples) {}
  unsigned mDepthName;
  bool mRenderbuffer;
  bool mOwnsDepth;
  Format mFormat;
  unsigned mWidth, mHeight, mSamples;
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
  unsigned GlName() const { return mName; }
  const InputSignature& Signature() const { return mSignature; }
  const std::vector<UniformInfo>& Uniforms() const { return mUniforms; }
  const std::vector<UniformBlockInfo>& UniformBlocks() const { return mBlocks; }
  const UniformInfo* FindUniform(const std::string& name) const;
  const UniformBlockInfo* FindUniformBlock(const std::string& name) const;

 private:
  friend class Device;
  ShaderProgram(unsigned name, InputSignature signature, std::vector<UniformInfo> uniforms,
                std::vector<UniformBlockInfo> blocks)
      : mName(name), mSignature(std::move(signature)), mUniforms(std::move(uniforms)),
        mBlocks(std::move(blocks)) {}
  unsigned mName;
  InputSignature mSignature;
  std::vector<UniformInfo> mUniforms;
  std::vector<UniformBlockInfo> mBlocks;
};

}  // namespace gpu
