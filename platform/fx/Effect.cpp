/*
 * Builds a runnable effect from compiled tables of variable declarations, GLSL programs and
 * techniques, whether the tables come from serialized bytes or from a parsed source file. Each
 * variable keeps its value in CPU memory with a version number that goes up on every real change.
 * Programs and raw-variable uniform buffers remember the version they last sent, so Apply uploads
 * only what changed. Passes apply one program, or choose between two by a bool variable. Lookups
 * that find nothing return shared invalid objects whose setters all fail, so callers can chain
 * calls without null checks.
 */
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

// The version a program's uniform record starts with: versions start at 0 and grow by one per
// change, so the first Apply always uploads.
constexpr std::uint64_t NeverUploaded = ~std::uint64_t{0};
// 16 << 20 = 16,777,216 bytes, the most ReadSourceFile accepts.
constexpr std::uintmax_t MaxSourceBytes = 16u << 20;

// Rounds up to a multiple of 16, e.g. 20 gives 35 & ~15 = 32, and 32 stays 32.
unsigned RoundUp16(unsigned n) { return (n + 15u) & ~15u; }

// The reflection type that Bind requires for a declaration; Raw never reaches that check, because
// Bind refuses raw variables as plain uniforms first.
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
  // Reached only by a value that is none of the enumerators.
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
  // Storage starts zero-filled; a raw variable's storage is rounded up to 16 bytes (byteSize 20
  // gives 32) to size its buffer, while SetRawValue stays within mByteSize.
  explicit EffectVariable(const VariableDecl& decl)
      : mValid(true), mType(decl.type), mElements(decl.elements), mByteSize(decl.byteSize),
        mStorage(decl.type == VariableType::Raw ? RoundUp16(decl.byteSize) : decl.byteSize) {}

  // One shared default object with mValid false: every setter and As* cast checks mValid, so
  // nothing ever changes its state.
  static EffectVariable& Invalid() {
    static EffectVariable invalid;
    return invalid;
  }

  bool IsValid() const override { return mValid; }
  MatrixVariable* AsMatrix() override { return Is(VariableType::Float4x4) ? this : &Invalid(); }
  VectorVariable* AsVector() override { return IsVector() ? this : &Invalid(); }
  ScalarVariable* AsScalar() override { return IsScalar() ? this : &Invalid(); }
  ShaderResourceVariable* AsShaderResource() override { return Is(VariableType::Texture2D) ? this : &Invalid(); }

  // Bounds checked without overflow: the offset is tested first, then the count against what
  // remains, e.g. byteSize 16, offset 12, count 8 gives 8 > 4 and E_InvalidArg. Null data with a
  // count of 0 succeeds and writes nothing.
  HResult SetRawValue(const void* data, unsigned byteOffset, unsigned byteCount) override {
    if (!mValid || mType == VariableType::Texture2D || (data == nullptr && byteCount != 0)) return gpu::E_Fail;
    if (byteOffset > mByteSize || byteCount > mByteSize - byteOffset) return gpu::E_InvalidArg;
    Write(byteOffset, data, byteCount);
    return gpu::S_Ok;
  }

  // Writes 16 floats, 64 bytes, from the start of the storage.
  HResult SetMatrix(const float* matrix) override {
    if (!Is(VariableType::Float4x4) || matrix == nullptr) return gpu::E_Fail;
    Write(0, matrix, 64);
    return gpu::S_Ok;
  }

  HResult SetFloatVector(const float* vector) override { return SetFloatVectorArray(vector, 0, 1); }

  // Sources are read at a stride of four floats whatever the vector width, but stored packed at
  // ElementSize; e.g. 4 elements with offset 2 and count 3 fails, since 3 > 2.
  HResult SetFloatVectorArray(const float* vectors, unsigned offset, unsigned count) override {
    if (!IsVector() || vectors == nullptr) return gpu::E_Fail;
    if (offset > mElements || count > mElements - offset) return gpu::E_InvalidArg;
    const unsigned size = ElementSize(mType);
    for (unsigned i = 0; i < count; ++i) Write((offset + i) * size, vectors + 4 * i, size);
    return gpu::S_Ok;
  }

  // Every setter hands over all three forms and SetScalar keeps the one for the declared type, so
  // SetFloat(2.7f) on an Int stores 2 and on a Bool stores 1.
  HResult SetFloat(float value) override { return SetScalar(value, static_cast<int>(value), value != 0.0f); }
  HResult SetBool(bool value) override { return SetScalar(value ? 1.0f : 0.0f, value ? 1 : 0, value); }
  HResult SetInt(int value) override { return SetScalar(static_cast<float>(value), value, value != 0); }

  // Only a Texture2D variable takes a view; a null view is accepted and stored.
  HResult SetResource(const gpu::ShaderResourceView* view) override {
    if (!Is(VariableType::Texture2D)) return gpu::E_Fail;
    mView = view;
    return gpu::S_Ok;
  }

  VariableType Type() const { return mType; }
  unsigned Elements() const { return mElements; }
  unsigned ByteSize() const { return mByteSize; }
  const std::uint8_t* Data() const { return mStorage.data(); }
  std::uint64_t Version() const { return mVersion; }
  const gpu::ShaderResourceView* View() const { return mView.get(); }

  // The buffer is as wide as the rounded storage and starts with its current bytes.
  HResult CreateBuffer(gpu::Device& device) {
    gpu::BufferDesc desc;
    desc.byteWidth = mStorage.size();
    desc.usage = gpu::Usage::Default;
    desc.bindFlags = gpu::BindConstantBuffer;
    return device.CreateBuffer(desc, mStorage.data(), mBuffer);
  }

  // Brings the uniform buffer up to date and binds it.
  void BindBuffer(gpu::Context& context, unsigned binding) {
    // Uploads only when the value changed since the last upload; mBufferVersion starts at 0 to
    // match the zeros the buffer was created with.
    if (mBufferVersion != mVersion) {
      context.UpdateSubresource(mBuffer.get(), mStorage.data(), mStorage.size());
      mBufferVersion = mVersion;
    }
    context.SetConstantBuffer(binding, mBuffer.get());
  }

 private:
  bool Is(VariableType type) const { return mValid && mType == type; }
  bool IsVector() const { return Is(VariableType::Float2) || Is(VariableType::Float3) || Is(VariableType::Float4); }
  bool IsScalar() const { return Is(VariableType::Float) || Is(VariableType::Int) || Is(VariableType::Bool); }
  // Bytes equal to those held change nothing, so nothing is uploaded again for them.
  void Write(unsigned byteOffset, const void* data, unsigned byteCount) {
    if (byteCount == 0 || std::memcmp(mStorage.data() + byteOffset, data, byteCount) == 0) return;
    std::memcpy(mStorage.data() + byteOffset, data, byteCount);
    // Every real change bumps the version that EffectProgram::Apply and BindBuffer compare with
    // what they last sent.
    ++mVersion;
  }

  HResult SetScalar(float f, int i, bool b) {
    if (!IsScalar()) return gpu::E_Fail;
    if (mType == VariableType::Float) {
      Write(0, &f, 4);
    } else {
      // Int and Bool are both stored as 32-bit integers, Bool as exactly 1 or 0, which
      // EffectPass::Apply reads back as the branch value.
      const std::int32_t value = mType == VariableType::Int ? i : (b ? 1 : 0);
      Write(0, &value, 4);
    }
    return gpu::S_Ok;
  }

  bool mValid = false;
  VariableType mType = VariableType::Float;
  unsigned mElements = 0;
  unsigned mByteSize = 0;
  std::vector<std::uint8_t> mStorage;
  std::uint64_t mVersion = 0;
  gpu::Binding<gpu::ShaderResourceView> mView;  // none once the view is destroyed
  std::unique_ptr<gpu::Buffer> mBuffer;
  std::uint64_t mBufferVersion = 0;  // the initial zeros are in the buffer already
};

// A linked program with the variables it reads. Uniform values stay in the
// program between applies, so only values changed since the last upload are sent.
class EffectProgram {
 public:
  explicit EffectProgram(std::unique_ptr<gpu::ShaderProgram> program) : mProgram(std::move(program)) {}

  // Maps the program's reflection onto the variables; on failure says which name does not fit.
  bool Bind(const std::vector<std::unique_ptr<EffectVariable>>& variables, const std::vector<VariableDecl>& decls,
            std::string& error) {
    // Index of the first declaration with that name, or decls.size() when there is none; the
    // indices match variables because both lists are built in the same order.
    const auto find = [&](const std::string& name) -> std::size_t {
      for (std::size_t i = 0; i < decls.size(); ++i) {
        if (decls[i].name == name) return i;
      }
      return decls.size();
    };
    // Texture units are handed out from 0 in the order the reflection lists the samplers.
    int unit = 0;
    for (const auto& uniform : mProgram->Uniforms()) {
      if (uniform.location < 0) continue;  // a member of a uniform block
      const std::size_t index = find(uniform.name);
      // Raw variables reach a program only as uniform blocks, so a plain uniform may not name one.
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
        mTextures.push_back({variable, uniform.location, unit++});
      } else {
        // The upload count is at least 1 and at most the declared elements, e.g. a reflected array
        // of 8 on a 4-element variable uploads 4.
        const int count = std::clamp(uniform.arraySize, 1, static_cast<int>(variable->Elements()));
        mUniforms.push_back({variable, uniform.location, uniform.type, count, NeverUploaded});
      }
    }
    for (const auto& block : mProgram->UniformBlocks()) {
      // Block names must start with "fx_" and the rest names the variable, e.g. "fx_Lights"
      // matches "Lights".
      const std::size_t index = block.name.rfind("fx_", 0) == 0 ? find(block.name.substr(3)) : decls.size();
      if (index == decls.size() || decls[index].type != VariableType::Raw) {
        error = "uniform block \"" + block.name + "\" is not a raw variable of the effect";
        return false;
      }
      // Compared with the declared byte size, not the 16-byte rounded storage.
      if (block.dataSize != decls[index].byteSize) {
        error = "raw variable \"" + decls[index].name + "\" is declared with " + std::to_string(decls[index].byteSize) +
                " bytes but its GLSL block has " + std::to_string(block.dataSize);
        return false;
      }
      mBlocks.push_back({variables[index].get(), block.binding});
    }
    return true;
  }

  // Each program keeps its own uploaded versions, so a variable read by two programs is sent to
  // each of them when it next applies.
  void Apply(gpu::Context& context) {
    context.SetProgram(mProgram.get());
    for (auto& u : mUniforms) {
      if (u.uploaded == u.variable->Version()) continue;
      context.SetUniform(u.location, u.type, u.count, u.variable->Data());
      u.uploaded = u.variable->Version();
    }
    for (auto& b : mBlocks) b.variable->BindBuffer(context, b.binding);
    for (auto& t : mTextures) {
      // The sampler's unit stays in the program once set, so it is set on the first Apply only.
      if (!t.unitSet) {
        context.SetUniform(t.location, gpu::UniformType::Sampler2D, 1, &t.unit);
        t.unitSet = true;
      }
      context.SetShaderResource(static_cast<unsigned>(t.unit), t.variable->View());
    }
  }

  // Binds the views of the texture variables the program reads, at its units.
  void BindTextures(gpu::Context& context) const {
    for (const auto& t : mTextures) context.SetShaderResource(static_cast<unsigned>(t.unit), t.variable->View());
  }

  const gpu::ShaderProgram& Program() const { return *mProgram; }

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
  std::unique_ptr<gpu::ShaderProgram> mProgram;
  std::vector<Uniform> mUniforms;
  std::vector<Block> mBlocks;
  std::vector<Texture> mTextures;
};

// A pass that branches on a bool variable applies the program built for its current value.
class EffectPass final : public Pass {
 public:
  EffectPass() = default;
  EffectPass(std::string name, EffectProgram* program, const std::vector<gpu::ShaderSources::Input>& inputs,
             const EffectVariable* branch = nullptr, EffectProgram* programWhenTrue = nullptr)
      : mName(std::move(name)), mProgram(program), mBranch(branch), mProgramWhenTrue(programWhenTrue) {
    for (const auto& input : inputs) {
      const int location = gpu::SemanticLocation(input.semanticName, input.semanticIndex);
      mSignature.push_back({input.semanticName, input.semanticIndex, input.attributeName,
                            static_cast<unsigned>(std::max(location, 0))});
    }
  }
  static EffectPass& Invalid() {
    static EffectPass invalid;
    return invalid;
  }

  bool IsValid() const override { return mProgram != nullptr; }
  HResult GetDesc(PassDesc* desc) const override {
    if (!mProgram || !desc) return gpu::E_Fail;
    desc->name = mName.c_str();
    desc->inputSignature = &mSignature;
    return gpu::S_Ok;
  }
  HResult Apply(unsigned /*flags*/, gpu::Context& context) const override {
    if (!mProgram) return gpu::E_Fail;
    // The bool's stored 1 or 0 picks the program; with no branch the value stays 0 and the main
    // program applies. When the branch is false, the true program's texture views are bound first
    // and then the false program applies.
    std::int32_t branchValue = 0;
    if (mBranch != nullptr) std::memcpy(&branchValue, mBranch->Data(), sizeof branchValue);
    // The views the texture variables name are bound either way, as when the
    // program tests the bool as it draws.
    if (mBranch != nullptr && branchValue == 0) mProgramWhenTrue->BindTextures(context);
    (branchValue != 0 ? mProgramWhenTrue : mProgram)->Apply(context);
    return gpu::S_Ok;
  }

 private:
  std::string mName;
  EffectProgram* mProgram = nullptr;
  const EffectVariable* mBranch = nullptr;
  EffectProgram* mProgramWhenTrue = nullptr;
  gpu::InputSignature mSignature;
};

class EffectTechnique final : public Technique {
 public:
  EffectTechnique() = default;
  explicit EffectTechnique(std::string name) : mName(std::move(name)), mValid(true) {}
  static EffectTechnique& Invalid() {
    static EffectTechnique invalid;
    return invalid;
  }

  bool IsValid() const override { return mValid; }
  HResult GetDesc(TechniqueDesc* desc) const override {
    if (!mValid || !desc) return gpu::E_Fail;
    desc->name = mName.c_str();
    desc->passes = static_cast<unsigned>(mPasses.size());
    return gpu::S_Ok;
  }
  // An index past the last pass gives the shared invalid pass.
  Pass* GetPassByIndex(unsigned index) override {
    return index < mPasses.size() ? mPasses[index].get() : &EffectPass::Invalid();
  }
  const std::string& Name() const { return mName; }
  void AddPass(std::unique_ptr<EffectPass> pass) { mPasses.push_back(std::move(pass)); }

 private:
  std::string mName;
  bool mValid = false;
  std::vector<std::unique_ptr<EffectPass>> mPasses;
};

class EffectImpl final : public Effect {
 public:
  // An EffectImpl is handed out only when creation produced no message at all.
  bool IsValid() const override { return true; }
  // Linear search; the first technique with the name wins.
  Technique* GetTechniqueByName(const char* name) override {
    if (name != nullptr) {
      for (const auto& t : mTechniques) {
        if (t->Name() == name) return t.get();
      }
    }
    return &EffectTechnique::Invalid();
  }
  Variable* GetVariableByName(const char* name) override {
    if (name != nullptr) {
      for (std::size_t i = 0; i < mNames.size(); ++i) {
        if (mNames[i] == name) return mVariables[i].get();
      }
    }
    return &EffectVariable::Invalid();
  }

  // Parallel to mVariables and in the order of the declarations, which Bind relies on when it
  // indexes variables by declaration.
  std::vector<std::string> mNames;
  std::vector<std::unique_ptr<EffectVariable>> mVariables;
  // Same indices as the source programs, with null for a program that did not build, so a pass's
  // program index stays valid.
  std::vector<std::unique_ptr<EffectProgram>> mPrograms;
  std::vector<std::unique_ptr<EffectTechnique>> mTechniques;
};

std::string Where(const CompiledEffect& data, unsigned line) {
  const std::string file = data.sourceName.empty() ? std::string("effect") : data.sourceName;
  return line != 0 ? file + ":" + std::to_string(line) + ": " : file + ": ";
}

}  // namespace

HResult CreateEffectFromTables(const CompiledEffect& data, gpu::Device& device, std::unique_ptr<Effect>& out,
                               std::string* errors) {
  // Cleared first, so every failure leaves out empty.
  out.reset();
  auto effect = std::make_unique<EffectImpl>();
  std::string messages;
  for (const auto& decl : data.variables) {
    auto variable = std::make_unique<EffectVariable>(decl);
    // A variable whose buffer failed is still added, keeping the indices aligned; the message
    // alone makes creation fail.
    if (decl.type == VariableType::Raw && gpu::Failed(variable->CreateBuffer(device))) {
      messages += Where(data, decl.line) + "cannot create the uniform buffer of \"" + decl.name + "\"\n";
    }
    effect->mNames.push_back(decl.name);
    effect->mVariables.push_back(std::move(variable));
  }

  // The first pass that uses each program, for messages about it.
  std::vector<std::string> users(data.programs.size());
  std::vector<unsigned> userLines(data.programs.size(), 0);
  for (const auto& t : data.techniques) {
    for (const auto& p : t.passes) {
      // A program index out of range is skipped here and gives no pass later.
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
    // The build log is mapped back to the effect source, and each of its lines is added only if no
    // earlier program produced the same line.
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
      // The null placeholder keeps later programs at their source indices.
      effect->mPrograms.push_back(nullptr);
      continue;
    }
    auto bound = std::make_unique<EffectProgram>(std::move(program));
    std::string error;
    // A program that fails to bind is kept, but its message makes the whole creation fail.
    if (!bound->Bind(effect->mVariables, data.variables, error)) {
      const std::string line = Where(data, userLines[i]) + users[i] + ": " + error;
      if (seen.insert(line).second) messages += line + "\n";
    }
    effect->mPrograms.push_back(std::move(bound));
  }

  const auto programAt = [&](unsigned index) {
    return index < effect->mPrograms.size() ? effect->mPrograms[index].get() : nullptr;
  };
  for (const auto& t : data.techniques) {
    auto technique = std::make_unique<EffectTechnique>(t.name);
    for (const auto& p : t.passes) {
      EffectProgram* program = programAt(p.program);
      // Passes of programs that did not build are dropped; their errors were recorded above.
      if (program == nullptr) continue;
      const auto& inputs = data.programs[p.program].inputs;
      if (p.branch.empty()) {
        technique->AddPass(std::make_unique<EffectPass>(p.name, program, inputs));
        continue;
      }
      // The branch is looked up by name among the declared variables.
      const auto variable = std::find(effect->mNames.begin(), effect->mNames.end(), p.branch);
      const EffectVariable* branch =
          variable != effect->mNames.end() ? effect->mVariables[variable - effect->mNames.begin()].get() : nullptr;
      EffectProgram* whenTrue = programAt(p.programWhenTrue);
      if (branch == nullptr || branch->Type() != VariableType::Bool || whenTrue == nullptr) {
        messages += Where(data, p.line) + "technique " + t.name + " pass " + p.name + ": branch \"" + p.branch +
                    "\" is not a bool variable with a program for each value\n";
        continue;
      }
      technique->AddPass(std::make_unique<EffectPass>(p.name, program, inputs, branch, whenTrue));
    }
    // A technique is added even when some of its passes were dropped.
    effect->mTechniques.push_back(std::move(technique));
  }

  // Any message fails the whole effect, and the built objects are discarded; messages are appended
  // to errors, never replacing what it holds.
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
  // A deserialization error is appended with its own newline, and nothing is built.
  if (!DeserializeEffect(data, size, tables, &error)) {
    if (errors) *errors += error + "\n";
    return gpu::E_Fail;
  }
  return CreateEffectFromTables(tables, device, out, errors);
}

// Reads the whole source, refusing anything that is not a regular file or that holds more than
// MaxSourceBytes; text is left empty on failure.
bool ReadSourceFile(const std::string& path, std::string& text, std::string* errors) {
  switch (files::ReadWholeFile(path, MaxSourceBytes, text)) {
    case files::WholeFile::Read: return true;
    case files::WholeFile::NotOpened:
      if (errors) *errors += path + ": cannot open the file, or it is not a regular file\n";
      return false;
    case files::WholeFile::TooLarge:
      if (errors) *errors += path + ": too large for an effect source\n";
      return false;
    // NotRead, like any value not listed here, ends in the read error below.
    case files::WholeFile::NotRead: break;
  }
  if (errors) *errors += path + ": cannot read the file\n";
  return false;
}

// Read, then parse, then build: each step appends its own errors and stops the chain when it
// fails.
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
