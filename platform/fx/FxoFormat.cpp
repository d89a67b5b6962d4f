/*
 * Converts a CompiledEffect to and from the .fxo byte image. Writer appends little-endian integers
 * and length-prefixed strings to a growing vector. Reader walks a borrowed byte range in the same
 * encoding, checks every read against the bytes left, and keeps the first failure message with its
 * byte offset. SerializeEffect writes the tables without checking them. DeserializeEffect reads
 * the header, then the variable, program and technique tables in that order, because passes are
 * checked against programs and branch names against variables already read; any failure leaves the
 * output empty.
 */
#include "platform/fx/FxoFormat.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace fx {
namespace {

// These are the first four bytes of every image, and DeserializeEffect compares them before
// anything else.
constexpr char Magic[4] = {'V', 'F', 'X', 'O'};

class Writer {
 public:
  void U8(std::uint8_t v) { mBytes.push_back(v); }
  // The least significant byte goes first, so 0x01020304 is stored as 04 03 02 01.
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) mBytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  // The length goes first as a u32, then the raw bytes with no terminator; an empty string is just
  // four zero bytes.
  void Str(const std::string& s) {
    U32(static_cast<std::uint32_t>(s.size()));
    mBytes.insert(mBytes.end(), s.begin(), s.end());
  }
  // Moves the bytes out, leaving the writer's vector moved-from.
  std::vector<std::uint8_t> Take() { return std::move(mBytes); }

 private:
  std::vector<std::uint8_t> mBytes;
};

// Each read checks that its bytes exist before touching them and returns false on a shortfall; the
// what argument only names the field in the error message.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}

  bool U8(std::uint8_t& v, const char* what) {
    if (!Need(1, what)) return false;
    v = mData[mPos++];
    return true;
  }
  bool U32(std::uint32_t& v, const char* what) {
    if (!Need(4, what)) return false;
    v = 0;
    // Reassembles the bytes lowest first, the reverse of Writer::U32.
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{mData[mPos++]} << (8 * i);
    return true;
  }
  bool Str(std::string& s, const char* what) {
    std::uint32_t length = 0;
    // The length is checked against the bytes left before anything is copied, so a huge length
    // from a damaged file fails as truncation instead of allocating.
    if (!U32(length, what) || !Need(length, what)) return false;
    s.assign(reinterpret_cast<const char*>(mData + mPos), length);
    mPos += length;
    // A string with an embedded NUL is refused after it has been consumed, so the reported offset
    // lies just past it.
    if (s.find('\0') != std::string::npos) return Fail(std::string("NUL byte in ") + what);
    return true;
  }
  // A count of records each at least minRecordBytes long: never more than the rest can hold.
  bool Count(std::uint32_t& count, std::size_t minRecordBytes, const char* what) {
    if (!U32(count, what)) return false;
    // With 26 bytes left and 13-byte records, at most 2 records fit, so a count of 3 fails here
    // before any loop runs. Dividing avoids multiplying the count, which could overflow.
    if (count > (mSize - mPos) / minRecordBytes) return Fail(std::string("impossible count of ") + what);
    return true;
  }
  bool Fail(const std::string& message) {
    // Only the first failure is kept; later calls, such as the outer readers returning false in
    // turn, do not replace it. The offset is where reading stopped.
    if (mError.empty()) mError = message + " at byte " + std::to_string(mPos);
    return false;
  }
  // Not checked against mSize; the caller must already know those bytes exist.
  void Skip(std::size_t n) { mPos += n; }
  bool AtEnd() const { return mPos == mSize; }
  std::size_t Position() const { return mPos; }
  const std::string& Error() const { return mError; }

 private:
  bool Need(std::size_t n, const char* what) {
    // Comparing n with the space left, instead of adding n to mPos, cannot overflow as long as
    // mPos stays at or below mSize.
    if (n > mSize - mPos) return Fail(std::string("truncated in ") + what);
    return true;
  }
  const std::uint8_t* mData;
  std::size_t mSize;
  std::size_t mPos = 0;
  std::string mError;
};

// Accepts 1 to 128 characters of letters, underscores and, after the first, digits: "_a1" passes,
// while "1a" and "a-b" fail.
bool IsName(const std::string& s) {
  if (s.empty() || s.size() > 128) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (!alpha && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

bool ReadVariables(Reader& r, CompiledEffect& out) {
  std::uint32_t count = 0;
  // 13 bytes is the smallest variable record: a 4-byte name length, the type byte and two u32
  // fields.
  if (!r.Count(count, 13, "the variable table")) return false;
  std::set<std::string> names;
  for (std::uint32_t i = 0; i < count; ++i) {
    VariableDecl v;
    std::uint8_t type = 0;
    std::uint32_t elements = 0, byteSize = 0;
    if (!r.Str(v.name, "a variable name") || !r.U8(type, "a variable type") ||
        !r.U32(elements, "a variable's element count") || !r.U32(byteSize, "a variable's size")) {
      return false;
    }
    if (!IsName(v.name)) return r.Fail("invalid variable name");
    // The set catches repeats, because insert reports false for a name already seen.
    if (!names.insert(v.name).second) return r.Fail("variable \"" + v.name + "\" twice");
    // Type bytes above Texture2D's value are rejected before the cast, so the enum only receives
    // listed values.
    if (type > static_cast<std::uint8_t>(VariableType::Texture2D)) return r.Fail("unknown type of \"" + v.name + "\"");
    v.type = static_cast<VariableType>(type);
    v.elements = elements;
    v.byteSize = byteSize;
    // Raw takes one element of 1 to MaxRawBytes bytes, and Texture2D one element of no bytes.
    // Every other type takes 1 to MaxArrayElements elements, whose byteSize must equal elements
    // times ElementSize of the type; the element bound is tested before that multiplication.
    const bool valid = v.type == VariableType::Raw         ? elements == 1 && byteSize >= 1 && byteSize <= MaxRawBytes
                       : v.type == VariableType::Texture2D ? elements == 1 && byteSize == 0
                                                           : elements >= 1 && elements <= MaxArrayElements &&
                                                                 byteSize == elements * ElementSize(v.type);
    if (!valid) return r.Fail("inconsistent size of \"" + v.name + "\"");
    out.variables.push_back(std::move(v));
  }
  return true;
}

bool ReadPrograms(Reader& r, CompiledEffect& out) {
  std::uint32_t count = 0;
  // 16 bytes is the smallest program: three string lengths plus the input count.
  if (!r.Count(count, 16, "the program table")) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    ProgramSource p;
    std::uint32_t inputs = 0;
    if (!r.Str(p.vertex, "a vertex shader") || !r.Str(p.geometry, "a geometry shader") ||
        !r.Str(p.fragment, "a fragment shader") || !r.Count(inputs, 12, "the input signature")) {
      return false;
    }
    // The geometry shader may be empty, but the vertex and fragment shaders may not.
    if (p.vertex.empty() || p.fragment.empty()) return r.Fail("program without vertex or fragment shader");
    for (std::uint32_t k = 0; k < inputs; ++k) {
      gpu::ShaderSources::Input input;
      if (!r.Str(input.attributeName, "an input name") || !r.Str(input.semanticName, "a semantic") ||
          !r.U32(input.semanticIndex, "a semantic index")) {
        return false;
      }
      if (!IsName(input.attributeName) || !IsName(input.semanticName)) return r.Fail("invalid input signature");
      p.inputs.push_back(std::move(input));
    }
    out.programs.push_back(std::move(p));
  }
  return true;
}

bool ReadTechniques(Reader& r, CompiledEffect& out) {
  std::uint32_t count = 0;
  // 8 bytes per technique covers the name length and the pass count.
  if (!r.Count(count, 8, "the technique table")) return false;
  std::set<std::string> names;
  for (std::uint32_t i = 0; i < count; ++i) {
    TechniqueDecl t;
    std::uint32_t passes = 0;
    if (!r.Str(t.name, "a technique name") || !r.Count(passes, 8, "a pass list")) return false;
    if (!IsName(t.name)) return r.Fail("invalid technique name");
    if (!names.insert(t.name).second) return r.Fail("technique \"" + t.name + "\" twice");
    if (passes == 0) return r.Fail("technique \"" + t.name + "\" without passes");
    for (std::uint32_t k = 0; k < passes; ++k) {
      PassDecl p;
      std::uint32_t program = 0;
      if (!r.Str(p.name, "a pass name") || !r.U32(program, "a pass's program")) return false;
      // Programs are already read, so a pass index is valid only below their count; the branch's
      // second index is held to the same rule.
      if (program >= out.programs.size()) return r.Fail("pass of \"" + t.name + "\" names no program");
      p.program = program;
      // Whether this string is empty decides whether a second program index follows, matching the
      // conditional write in SerializeEffect.
      if (!r.Str(p.branch, "a pass's branch variable")) return false;
      if (!p.branch.empty()) {
        const auto variable = std::find_if(out.variables.begin(), out.variables.end(),
                                           [&](const VariableDecl& v) { return v.name == p.branch; });
        // The branch must name an earlier variable of type Bool with exactly one element; only
        // then is programWhenTrue read.
        if (variable == out.variables.end() || variable->type != VariableType::Bool || variable->elements != 1)
          return r.Fail("pass of \"" + t.name + "\" branches on \"" + p.branch + "\", which is no bool variable");
        if (!r.U32(program, "a pass's program")) return false;
        if (program >= out.programs.size()) return r.Fail("pass of \"" + t.name + "\" names no program");
        p.programWhenTrue = program;
      }
      t.passes.push_back(std::move(p));
    }
    out.techniques.push_back(std::move(t));
  }
  return true;
}

}  // namespace

// Writes the fields in the order given in FxoFormat.h without validating them, casting every size
// to u32.
std::vector<std::uint8_t> SerializeEffect(const CompiledEffect& effect) {
  Writer w;
  for (const char c : Magic) w.U8(static_cast<std::uint8_t>(c));
  w.U32(FxoVersion);
  w.Str(effect.sourceName);
  w.U32(static_cast<std::uint32_t>(effect.variables.size()));
  for (const auto& v : effect.variables) {
    w.Str(v.name);
    w.U8(static_cast<std::uint8_t>(v.type));
    w.U32(v.elements);
    w.U32(v.byteSize);
  }
  w.U32(static_cast<std::uint32_t>(effect.programs.size()));
  for (const auto& p : effect.programs) {
    w.Str(p.vertex);
    w.Str(p.geometry);
    w.Str(p.fragment);
    w.U32(static_cast<std::uint32_t>(p.inputs.size()));
    for (const auto& input : p.inputs) {
      w.Str(input.attributeName);
      w.Str(input.semanticName);
      w.U32(input.semanticIndex);
    }
  }
  w.U32(static_cast<std::uint32_t>(effect.techniques.size()));
  for (const auto& t : effect.techniques) {
    w.Str(t.name);
    w.U32(static_cast<std::uint32_t>(t.passes.size()));
    for (const auto& p : t.passes) {
      w.Str(p.name);
      w.U32(p.program);
      w.Str(p.branch);
      if (!p.branch.empty()) w.U32(p.programWhenTrue);
    }
  }
  return w.Take();
}

bool DeserializeEffect(const void* data, std::size_t size, CompiledEffect& out, std::string* error) {
  // Cleared first so that tables from an earlier call never survive into this result.
  out = CompiledEffect{};
  // Every failure goes through here. It prefixes the message, stores it only when error is
  // non-null, and empties out again, so callers see either a complete effect or none.
  const auto fail = [&](const std::string& message) {
    if (error) *error = "not a valid compiled effect: " + message;
    out = CompiledEffect{};
    return false;
  };
  if (data == nullptr && size != 0) return fail("no data");
  // Eight bytes cover the magic and the version. The size test comes first, so memcmp never reads
  // a short buffer and a null pointer with size 0 is refused unread.
  if (size < 8 || std::memcmp(data, Magic, sizeof Magic) != 0) return fail("no effect header");
  Reader r(static_cast<const std::uint8_t*>(data), size);
  r.Skip(sizeof Magic);
  std::uint32_t version = 0;
  // This read cannot fail, because the size test above guarantees the four version bytes.
  r.U32(version, "the header");
  if (version != FxoVersion) {
    return fail("format version " + std::to_string(version) + ", expected " + std::to_string(FxoVersion));
  }
  if (!r.Str(out.sourceName, "the source name") || !ReadVariables(r, out) || !ReadPrograms(r, out) ||
      !ReadTechniques(r, out)) {
    // The reader holds the first message recorded by whichever table failed.
    return fail(r.Error());
  }
  if (!r.AtEnd()) return fail("unexpected bytes after the technique table");
  // An image that decodes but has no technique is still refused.
  if (out.techniques.empty()) return fail("no technique");
  return true;
}

}  // namespace fx
