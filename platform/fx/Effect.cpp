#include "platform/fx/Effect.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "platform/files/RegularFile.h"
#include "platform/fx/EffectFactory.h"
#include "platform/fx/EffectSource.h"
#include "platform/fx/FxoFormat.h"
#include "platform/fx/GlslLog.h"

namespace fx {
namespace {

constexpr std::uint64_t NeverUploaded = ~std::uint64_t{0};
constexpr std::uintmax_t MaxSourceBytes = 16u << 20;

unsigned RoundUp16(unsigned n) { return (n + 15u) & ~15u; }

gpu::UniformType UniformTypeOf(VariableType type) {
  switch (type) {
    case VariableType::Float: return gpu::UniformType::Float;
    case VariableType::Float2: return gpu::UniformType::Float2;
    case VariableType::Float3: return gpu::UniformType::Float3;
    case VariableType::Float4: return gpu::UniformType::Float4;
    case VariableType::Float4x4: return gpu::UniformType::Float4x4;
    case VariableType::Int: return gpu::UniformType::Int;
    case VariableType::Bool: return gpu::UniformType::Bool;
    case VariableType::Texture2D: return gpu::UniformType::Sampler2D;
    case VariableType::Raw: return gpu::UniformType::Other;
  }
  return gpu::UniformType::Other;
}

// One variable: its CPU-side value, and for raw variables the uniform buffer that
// holds it on the GPU. A variable without declaration is the invalid handle.
class EffectVariable final : public MatrixVariable,
                             public VectorVariable,
                             public ScalarVariable,
                             public ShaderResourceVariable {
 public:
  EffectVariable() = default;
  explicit EffectVariable(const VariableDecl& decl)
      : valid_(true), type_(decl.type), elements_(decl.elements), byteSize_(decl.byteSize),
        storage_(decl.type == VariableType::Raw ? RoundUp16(decl.byteSize) : decl.byteSize) {}

  static EffectVariable& Invalid() {
    static EffectVariable invalid;
    return invalid;
  }

  bool IsValid() const override { return valid_; }
  MatrixVariable* AsMatrix() override { return Is(VariableType::Float4x4) ? this : &Invalid(); }
  VectorVariable* AsVector() override { return IsVector() ? this : &Invalid(); }
  ScalarVariable* AsScalar() override { return IsScalar() ? this : &Invalid(); }
  ShaderResourceVariable* AsShaderResource() override { return Is(VariableType::Texture2D) ? this : &Invalid(); }

  HResult SetRawValue(const void* data, unsigned byteOffset, unsigned byteCount) override {
    if (!valid_ || type_ == VariableType::Texture2D || (data == nullptr && byteCount != 0)) return gpu::E_Fail;
    if (byteOffset > byteSize_ || byteCount > byteSize_ - byteOffset) return gpu::E_InvalidArg;
    Write(byteOffset, data, byteCount);
    return gpu::S_Ok;
  }

  HResult SetMatrix(const float* matrix) override {
    if (!Is(VariableType::Float4x4) || matrix == nullptr) return gpu::E_Fail;
    Write(0, matrix, 64);
    return gpu::S_Ok;
  }

  HResult SetFloatVector(const float* vector) override { return SetFloatVectorArray(vector, 0, 1); }

  HResult SetFloatVectorArray(const float* vectors, unsigned offset, unsigned count) override {
    if (!IsVector() || vectors == nullptr) return gpu::E_Fail;
    if (offset > elements_ || count > elements_ - offset) return gpu::E_InvalidArg;
    const unsigned size = ElementSize(type_);
    for (unsigned i = 0; i < count; ++i) Write((offset + i) * size, vectors + 4 * i, size);
    return gpu::S_Ok;
  }

  HResult SetFloat(float value) override { return SetScalar(value, static_cast<int>(value), value != 0.0f); }
  HResult SetBool(bool value) override { return SetScalar(value ? 1.0f : 0.0f, value ? 1 : 0, value); }
  HResult SetInt(int value) override { return SetScalar(static_cast<float>(value), value, value != 0); }

  HResult SetResource(const gpu::ShaderResourceView* view) override {
    if (!Is(VariableType::Texture2D)) return gpu::E_Fail;
    view_ = view;
    return gpu::S_Ok;
  }

  VariableType Type() const { return type_; }
  unsigned Elements() const { return elements_; }
  unsigned ByteSize() const { return byteSize_; }
  const std::uint8_t* Data() const { return storage_.data(); }
  std::uint64_t Version() const { return version_; }
  const gpu::ShaderResourceView* View() const { return view_.get(); }

  HResult CreateBuffer(gpu::Device& device) {
    gpu::BufferDesc desc;
    desc.byteWidth = storage_.size();
    desc.usage = gpu::Usage::Default;
    desc.bindFlags = gpu::BindConstantBuffer;
    return device.CreateBuffer(desc, storage_.data(), buffer_);
  }

  // Brings the uniform buffer up to date and binds it.
  void BindBuffer(gpu::Context& context, unsigned binding) {
    if (bufferVersion_ != version_) {
      context.UpdateSubresource(buffer_.get(), storage_.data(), storage_.size());
      bufferVersion_ = version_;
    }
    context.SetConstantBuffer(binding, buffer_.get());
  }

 private:
  bool Is(VariableType type) const { return valid_ && type_ == type; }
  bool IsVector() const { return Is(VariableType::Float2) || Is(VariableType::Float3) || Is(VariableType::Float4); }
  bool IsScalar() const { return Is(VariableType::Float) || Is(VariableType::Int) || Is(VariableType::Bool); }
  // Bytes equal to those held change nothing, so nothing is uploaded again for them.
  void Write(unsigned byteOffset, const void* data, unsigned byteCount) {
    if (byteCount == 0 || std::memcmp(storage_.data() + byteOffset, data, byteCount) == 0) return;
    std::memcpy(storage_.data() + byteOffset, data, byteCount);
    ++version_;
  }

  HResult SetScalar(float f, int i, bool b) {
    if (!IsScalar()) return gpu::E_Fail;
    if (type_ == VariableType::Float) {
      Write(0, &f, 4);
    } else {
      const std::int32_t value = type_ == VariableType::Int ? i : (b ? 1 : 0);
      Write(0, &value, 4);
    }
    return gpu::S_Ok;
  }

  bool valid_ = false;
  VariableType type_ = VariableType::Float;
  unsigned elements_ = 0;
  unsigned byteSize_ = 0;
  std::vector<std::uint8_t> storage_;
  std::uint64_t version_ = 0;
  gpu::Binding<gpu::ShaderResourceView> view_;  // none once the view is destroyed
  std::unique_ptr<gpu::Buffer> buffer_;
  std::uint64_t bufferVersion_ = 0;  // the initial zeros are in the buffer already
};

// A linked program with the variables it reads. Uniform values stay in the
// program between applies, so only values changed since the last upload are sent.
class EffectProgram {
 public:
  explicit EffectProgram(std::unique_ptr<gpu::ShaderProgram> program) : program_(std::move(program)) {}

  // Maps the program's reflection onto the variables; on failure says which name does not fit.
  bool Bind(const std::vector<std::unique_ptr<EffectVariable>>& variables, const std::vector<VariableDecl>& decls,
            std::string& error) {
    const auto find = [&](const std::string& name) -> std::size_t {
      for (std::size_t i = 0; i < decls.size(); ++i) {
        if (decls[i].name == name) return i;
      }
      return decls.size();
    };
    int unit = 0;
    for (const auto& uniform : program_->Uniforms()) {
      if (uniform.location < 0) continue;  // a member of a uniform block
      const std::size_t index = find(uniform.name);
      if (index == decls.size() || decls[index].type == VariableType::Raw) {
        error = "uniform \"" + uniform.name + "\" is not a variable of the effect";
        return false;
      }
      EffectVariable* variable = variables[index].get();
      if (uniform.type != UniformTypeOf(variable->Type())) {
        error = "uniform \"" + uniform.name + "\" does not have the type of its declaration";
        return false;
      }
      if (variable->Type() == VariableType::Texture2D) {
        if (unit >= static_cast<int>(gpu::MaxShaderResources)) {
          error = "more than " + std::to_string(gpu::MaxShaderResources) + " textures in one program";
          return false;
        }
        textures_.push_back({variable, uniform.location, unit++});
      } else {
        const int count = std::clamp(uniform.arraySize, 1, static_cast<int>(variable->Elements()));
        uniforms_.push_back({variable, uniform.location, uniform.type, count, NeverUploaded});
      }
    }
    for (const auto& block : program_->UniformBlocks()) {
      const std::size_t index = block.name.rfind("fx_", 0) == 0 ? find(block.name.substr(3)) : decls.size();
      if (index == decls.size() || decls[index].type != VariableType::Raw) {
        error = "uniform block \"" + block.name + "\" is not a raw variable of the effect";
        return false;
      }
      if (block.dataSize != decls[index].byteSize) {
        error = "raw variable \"" + decls[index].name + "\" is declared with " + std::to_string(decls[index].byteSize) +
                " bytes but its GLSL block has " + std::to_string(block.dataSize);
        return false;
      }
      blocks_.push_back({variables[index].get(), block.binding});
    }
    return true;
  }

  void Apply(gpu::Context& context) {
    context.SetProgram(program_.get());
    for (auto& u : uniforms_) {
      if (u.uploaded == u.variable->Version()) continue;
      context.SetUniform(u.location, u.type, u.count, u.variable->Data());
      u.uploaded = u.variable->Version();
    }
    for (auto& b : blocks_) b.variable->BindBuffer(context, b.binding);
    for (auto& t : textures_) {
      if (!t.unitSet) {
        context.SetUniform(t.location, gpu::UniformType::Sampler2D, 1, &t.unit);
        t.unitSet = true;
      }
      context.SetShaderResource(static_cast<unsigned>(t.unit), t.variable->View());
    }
  }

  // Binds the views of the texture variables the program reads, at its units.
  void BindTextures(gpu::Context& context) const {
    for (const auto& t : textures_) context.SetShaderResource(static_cast<unsigned>(t.unit), t.variable->View());
  }

  const gpu::ShaderProgram& Program() const { return *program_; }

 private:
  struct Uniform {
    EffectVariable* variable;
    int location;
    gpu::UniformType type;
    int count;
    std::uint64_t uploaded;
  };
  struct Block {
    EffectVariable* variable;
    unsigned binding;
  };
  struct Texture {
    EffectVariable* variable;
    int location;
    int unit;
    bool unitSet = false;
  };
  std::unique_ptr<gpu::ShaderProgram> program_;
  std::vector<Uniform> uniforms_;
  std::vector<Block> blocks_;
  std::vector<Texture> textures_;
};

// A pass that branches on a bool variable applies the program built for its current value.
class EffectPass final : public Pass {
 public:
  EffectPass() = default;
  EffectPass(std::string name, EffectProgram* program, const std::vector<gpu::ShaderSources::Input>& inputs,
             const EffectVariable* branch = nullptr, EffectProgram* programWhenTrue = nullptr)
      : name_(std::move(name)), program_(program), branch_(branch), programWhenTrue_(programWhenTrue) {
    for (const auto& input : inputs) {
      const int location = gpu::SemanticLocation(input.semanticName, input.semanticIndex);
      signature_.push_back({input.semanticName, input.semanticIndex, input.attributeName,
                            static_cast<unsigned>(std::max(location, 0))});
    }
  }
  static EffectPass& Invalid() {
    static EffectPass invalid;
    return invalid;
  }

  bool IsValid() const override { return program_ != nullptr; }
  HResult GetDesc(PassDesc* desc) const override {
    if (!program_ || !desc) return gpu::E_Fail;
    desc->name = name_.c_str();
    desc->inputSignature = &signature_;
    return gpu::S_Ok;
  }
  HResult Apply(unsigned /*flags*/, gpu::Context& context) const override {
    if (!program_) return gpu::E_Fail;
    std::int32_t branchValue = 0;
    if (branch_ != nullptr) std::memcpy(&branchValue, branch_->Data(), sizeof branchValue);
    // The views the texture variables name are bound either way, as when the
    // program tests the bool as it draws.
    if (branch_ != nullptr && branchValue == 0) programWhenTrue_->BindTextures(context);
    (branchValue != 0 ? programWhenTrue_ : program_)->Apply(context);
    return gpu::S_Ok;
  }

 private:
  std::string name_;
  EffectProgram* program_ = nullptr;
  const EffectVariable* branch_ = nullptr;
  EffectProgram* programWhenTrue_ = nullptr;
  gpu::InputSignature signature_;
};

class EffectTechnique final : public Technique {
 public:
  EffectTechnique() = default;
  explicit EffectTechnique(std::string name) : name_(std::move(name)), valid_(true) {}
  static EffectTechnique& Invalid() {
    static EffectTechnique invalid;
    return invalid;
  }

  bool IsValid() const override { return valid_; }
  HResult GetDesc(TechniqueDesc* desc) const override {
    if (!valid_ || !desc) return gpu::E_Fail;
    desc->name = name_.c_str();
    desc->passes = static_cast<unsigned>(passes_.size());
    return gpu::S_Ok;
  }
  Pass* GetPassByIndex(unsigned index) override {
    return index < passes_.size() ? passes_[index].get() : &EffectPass::Invalid();
  }
  const std::string& Name() const { return name_; }
  void AddPass(std::unique_ptr<EffectPass> pass) { passes_.push_back(std::move(pass)); }

 private:
  std::string name_;
  bool valid_ = false;
  std::vector<std::unique_ptr<EffectPass>> passes_;
};

class EffectImpl final : public Effect {
 public:
  bool IsValid() const override { return true; }
  Technique* GetTechniqueByName(const char* name) override {
    if (name != nullptr) {
      for (const auto& t : techniques_) {
        if (t->Name() == name) return t.get();
      }
    }
    return &EffectTechnique::Invalid();
  }
  Variable* GetVariableByName(const char* name) override {
    if (name != nullptr) {
      for (std::size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) return variables_[i].get();
      }
    }
    return &EffectVariable::Invalid();
  }

  std::vector<std::string> names_;
  std::vector<std::unique_ptr<EffectVariable>> variables_;
  std::vector<std::unique_ptr<EffectProgram>> programs_;
  std::vector<std::unique_ptr<EffectTechnique>> techniques_;
};

std::string Where(const CompiledEffect& data, unsigned line) {
  const std::string file = data.sourceName.empty() ? std::string("effect") : data.sourceName;
  return line != 0 ? file + ":" + std::to_string(line) + ": " : file + ": ";
}

}  // namespace

HResult CreateEffectFromTables(const CompiledEffect& data, gpu::Device& device, std::unique_ptr<Effect>& out,
                               std::string* errors) {
  out.reset();
  auto effect = std::make_unique<EffectImpl>();
  std::string messages;
  for (const auto& decl : data.variables) {
    auto variable = std::make_unique<EffectVariable>(decl);
    if (decl.type == VariableType::Raw && gpu::Failed(variable->CreateBuffer(device))) {
      messages += Where(data, decl.line) + "cannot create the uniform buffer of \"" + decl.name + "\"\n";
    }
    effect->names_.push_back(decl.name);
    effect->variables_.push_back(std::move(variable));
  }

  // The first pass that uses each program, for messages about it.
  std::vector<std::string> users(data.programs.size());
  std::vector<unsigned> userLines(data.programs.size(), 0);
  for (const auto& t : data.techniques) {
    for (const auto& p : t.passes) {
      if (p.program < users.size() && users[p.program].empty()) {
        users[p.program] = "technique " + t.name + " pass " + p.name;
        userLines[p.program] = p.line;
      }
    }
  }
  std::set<std::string> seen;  // one program's fault shows in every pass that shares its code
  for (std::size_t i = 0; i < data.programs.size(); ++i) {
    const ProgramSource& source = data.programs[i];
    gpu::ShaderSources sources{source.vertex, source.geometry, source.fragment, source.inputs};
    std::unique_ptr<gpu::ShaderProgram> program;
    std::string log;
    const std::string file = data.sourceName.empty() ? std::string("effect") : data.sourceName;
    if (gpu::Failed(device.CreateShaderProgram(sources, program, &log)) || !program) {
      const std::string mapped = MapShaderLog(log.empty() ? std::string("the program does not build") : log, file,
                                              userLines[i], users[i]);
      std::size_t start = 0;
      while (start < mapped.size()) {
        const auto end = mapped.find('\n', start);
        const std::string line = mapped.substr(start, end - start);
        if (seen.insert(line).second) messages += line + "\n";
        start = end + 1;
      }
      effect->programs_.push_back(nullptr);
      continue;
    }
    auto bound = std::make_unique<EffectProgram>(std::move(program));
    std::string error;
    if (!bound->Bind(effect->variables_, data.variables, error)) {
      const std::string line = Where(data, userLines[i]) + users[i] + ": " + error;
      if (seen.insert(line).second) messages += line + "\n";
    }
    effect->programs_.push_back(std::move(bound));
  }

  const auto programAt = [&](unsigned index) {
    return index < effect->programs_.size() ? effect->programs_[index].get() : nullptr;
  };
  for (const auto& t : data.techniques) {
    auto technique = std::make_unique<EffectTechnique>(t.name);
    for (const auto& p : t.passes) {
      EffectProgram* program = programAt(p.program);
      if (program == nullptr) continue;
      const auto& inputs = data.programs[p.program].inputs;
      if (p.branch.empty()) {
        technique->AddPass(std::make_unique<EffectPass>(p.name, program, inputs));
        continue;
      }
      const auto variable = std::find(effect->names_.begin(), effect->names_.end(), p.branch);
      const EffectVariable* branch =
          variable != effect->names_.end() ? effect->variables_[variable - effect->names_.begin()].get() : nullptr;
      EffectProgram* whenTrue = programAt(p.programWhenTrue);
      if (branch == nullptr || branch->Type() != VariableType::Bool || whenTrue == nullptr) {
        messages += Where(data, p.line) + "technique " + t.name + " pass " + p.name + ": branch \"" + p.branch +
                    "\" is not a bool variable with a program for each value\n";
        continue;
      }
      technique->AddPass(std::make_unique<EffectPass>(p.name, program, inputs, branch, whenTrue));
    }
    effect->techniques_.push_back(std::move(technique));
  }

  if (!messages.empty()) {
    if (errors) *errors += messages;
    return gpu::E_Fail;
  }
  out = std::move(effect);
  return gpu::S_Ok;
}

HResult CreateEffectFromMemory(const void* data, std::size_t size, unsigned /*flags*/, gpu::Device& device,
                               std::unique_ptr<Effect>& out, std::string* errors) {
  out.reset();
  CompiledEffect tables;
  std::string error;
  if (!DeserializeEffect(data, size, tables, &error)) {
    if (errors) *errors += error + "\n";
    return gpu::E_Fail;
  }
  return CreateEffectFromTables(tables, device, out, errors);
}

bool ReadSourceFile(const std::string& path, std::string& text, std::string* errors) {
  switch (files::ReadWholeFile(path, MaxSourceBytes, text)) {
    case files::WholeFile::Read: return true;
    case files::WholeFile::NotOpened:
      if (errors) *errors += path + ": cannot open the file, or it is not a regular file\n";
      return false;
    case files::WholeFile::TooLarge:
      if (errors) *errors += path + ": too large for an effect source\n";
      return false;
    case files::WholeFile::NotRead: break;
  }
  if (errors) *errors += path + ": cannot read the file\n";
  return false;
}

HResult CreateEffectFromFile(const std::string& path, gpu::Device& device, std::unique_ptr<Effect>& out,
                             std::string* errors) {
  out.reset();
  std::string text;
  if (!ReadSourceFile(path, text, errors)) return gpu::E_Fail;
  CompiledEffect tables;
  if (!ParseEffectSource(text, path, tables, errors)) return gpu::E_Fail;
  return CreateEffectFromTables(tables, device, out, errors);
}

}  // namespace fx
