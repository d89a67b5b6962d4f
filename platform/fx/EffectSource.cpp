/*
 * Parses the line-based effect source into the CompiledEffect tables. The constructor splits the
 * text into lines, and ParseTopLevel dispatches each line on its first token. Variable
 * declarations and common blocks append GLSL to a shared prelude, stage blocks are stored by name
 * with their vertex inputs rewritten, and techniques collect unresolved pass specs. Only after a
 * parse with no errors does BuildPrograms resolve the stage names and assemble complete,
 * deduplicated GLSL texts. Errors accumulate as "file:line: message" lines, capped in number, and
 * Run appends them to the caller's string.
 */
#include "platform/fx/EffectSource.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <vector>

namespace fx {
namespace {

// Errors past this count are still counted, so Run still fails, but they add only one "too many
// errors" line between them.
constexpr std::size_t MaxReportedErrors = 50;

enum class StageKind { Vertex, Geometry, Fragment };

const char* StageKindName(StageKind kind) {
  switch (kind) {
    case StageKind::Vertex: return "vertex";
    case StageKind::Geometry: return "geometry";
    case StageKind::Fragment: return "fragment";
  }
  return "?";
}

// A named vertex, geometry or fragment block as parsed; passes refer to it by name, and StageText
// copies its body after the prelude.
struct Stage {
  StageKind kind = StageKind::Vertex;
  unsigned line = 0;       // of the opening keyword
  std::string body;        // GLSL, semantics removed, one line per source line
  std::vector<gpu::ShaderSources::Input> inputs;
};

// Declarations that go in front of every stage, in file order.
struct PreludeItem {
  unsigned line = 0;  // first line the text stands for
  std::string text;
  std::string boolName;  // the bool variable the text declares, if it is one
};

// One "pass" line of a technique with its stage names still unresolved; FindStage checks them only
// in BuildPrograms.
struct PassSpec {
  unsigned number = 0;
  unsigned line = 0;
  std::string vertex, geometry, fragment;
  // Pairs of macro name and replacement, written out as #define lines in the order given; the
  // replacement is empty for a bare "define NAME".
  std::vector<std::pair<std::string, std::string>> defines;
  std::string branch;  // a bool variable made a constant in each of two programs
};

struct TechniqueSpec {
  std::string name;
  unsigned line = 0;
  std::vector<PassSpec> passes;
};

// Strips spaces, tabs and carriage returns from both ends, so "end\r" from a CRLF file still
// equals "end"; an all-blank string gives an empty view.
std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// Cuts the line at the first "//", even inside a token, then splits it on spaces, tabs and
// carriage returns; "pass 0 vertex V // x" gives four tokens.
std::vector<std::string_view> Tokens(std::string_view line) {
  if (const auto comment = line.find("//"); comment != std::string_view::npos) line = line.substr(0, comment);
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

// Accepts 1 to 128 characters: a letter or underscore, then letters, digits or underscores; "2d"
// and "a-b" are refused.
bool IsIdentifier(std::string_view s) {
  if (s.empty() || s.size() > 128) return false;
  const auto alpha = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (!alpha(s[0])) return false;
  return std::all_of(s.begin(), s.end(), [&](char c) { return alpha(c) || digit(c); });
}

// Decimal only, and the whole view must be consumed: "", "3x", "-1" (from_chars takes no sign for
// unsigned) and values beyond unsigned range all give nullopt.
std::optional<unsigned> ParseCount(std::string_view s) {
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// raw is not in this table because it has its own syntax; ParseTopLevel tests for it before this
// lookup.
std::optional<VariableType> TypedVariableKeyword(std::string_view word) {
  static const std::map<std::string_view, VariableType> types = {
      {"float", VariableType::Float},       {"float2", VariableType::Float2}, {"float3", VariableType::Float3},
      {"float4", VariableType::Float4},     {"float4x4", VariableType::Float4x4}, {"int", VariableType::Int},
      {"bool", VariableType::Bool},         {"Texture2D", VariableType::Texture2D},
  };
  const auto it = types.find(word);
  if (it == types.end()) return std::nullopt;
  return it->second;
}

// The GLSL uniform type written into the prelude for each typed keyword; raw gives an empty string
// because ParseRaw writes its own GLSL type.
const char* GlslType(VariableType type) {
  switch (type) {
    case VariableType::Float: return "float";
    case VariableType::Float2: return "vec2";
    case VariableType::Float3: return "vec3";
    case VariableType::Float4: return "vec4";
    case VariableType::Float4x4: return "mat4";
    case VariableType::Int: return "int";
    case VariableType::Bool: return "bool";
    case VariableType::Texture2D: return "sampler2D";
    case VariableType::Raw: return "";
  }
  return "";
}

// Holds views into the text it was given, so that text must outlive it; its members are filled
// during Run and are not reset by it.
class Parser {
 public:
  // Splits on '\n' only, keeping any '\r' for Trim and Tokens to skip; text ending in '\n' yields
  // a final empty line, and empty text yields one empty line.
  Parser(std::string_view text, const std::string& fileName) : mFileName(fileName) {
    std::size_t start = 0;
    while (start <= text.size()) {
      const auto end = text.find('\n', start);
      if (end == std::string_view::npos) {
        mLines.push_back(text.substr(start));
        break;
      }
      mLines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
  }

  bool Run(CompiledEffect& out, std::string* errors) {
    out = CompiledEffect{};
    out.sourceName = mFileName;
    ParseTopLevel(out);
    if (mErrorCount == 0) BuildPrograms(out);
    if (mErrorCount == 0 && out.techniques.empty()) Error(1, "the effect has no technique");
    if (errors) *errors += mErrorText;
    return mErrorCount == 0;
  }

 private:
  // Every call counts toward failure; the first 50 messages are written, and the 51st writes a
  // single "too many errors" line instead.
  void Error(unsigned line, const std::string& message) {
    ++mErrorCount;
    if (mErrorCount <= MaxReportedErrors) {
      mErrorText += mFileName + ":" + std::to_string(line) + ": " + message + "\n";
    } else if (mErrorCount == MaxReportedErrors + 1) {
      mErrorText += mFileName + ": too many errors\n";
    }
  }

  unsigned LineNumber(std::size_t index) const { return static_cast<unsigned>(index + 1); }

  // Variables and stage blocks share this one namespace, so a stage cannot reuse a variable's
  // name; techniques are checked separately in mTechniqueNames. Reserving "fx_" keeps user names
  // apart from the uniform blocks ParseRaw generates.
  bool NameIsFree(const std::string& name, unsigned line) {
    if (name.rfind("fx_", 0) == 0 || name.rfind("gl_", 0) == 0) {
      Error(line, "names starting with \"fx_\" or \"gl_\" are reserved: " + name);
      return false;
    }
    // On a duplicate, emplace keeps the first line number, which the message then quotes.
    if (!mNames.emplace(name, line).second) {
      Error(line, "\"" + name + "\" is already declared on line " + std::to_string(mNames[name]));
      return false;
    }
    return true;
  }

  // The lines after index up to the closing "end"; index moves to that line.
  std::optional<std::vector<std::string_view>> BlockBody(std::size_t& index, const std::string& what) {
    // Blocks do not nest, and only a line that trims to exactly "end" closes one, so "end // x"
    // does not. Without a closing line the rest of the file becomes the body, and index is set to
    // the end so the caller's loop stops.
    const unsigned opening = LineNumber(index);
    std::vector<std::string_view> body;
    for (std::size_t i = index + 1; i < mLines.size(); ++i) {
      if (Trim(mLines[i]) == "end") {
        index = i;
        return body;
      }
      body.push_back(mLines[i]);
    }
    Error(opening, what + " is not closed by \"end\"");
    index = mLines.size();
    return std::nullopt;
  }

  void ParseTopLevel(CompiledEffect& out) {
    // Block parsers move i to their "end" line, so the loop's ++i resumes on the line after the
    // block.
    for (std::size_t i = 0; i < mLines.size(); ++i) {
      const auto tokens = Tokens(mLines[i]);
      if (tokens.empty()) continue;
      const unsigned line = LineNumber(i);
      const std::string_view keyword = tokens[0];
      if (keyword == "common") {
        if (tokens.size() != 1) Error(line, "\"common\" takes nothing after it");
        // The block is consumed even when extra tokens follow "common", so its lines are not read
        // as top-level declarations.
        if (auto body = BlockBody(i, "common block")) {
          std::string text;
          for (const auto& l : *body) (text += l) += '\n';
          // A common block's text starts on the line after the keyword, so that is the line its
          // #line directive names.
          mPrelude.push_back({line + 1, std::move(text), {}});
        }
      } else if (keyword == "vertex" || keyword == "geometry" || keyword == "fragment") {
        ParseStage(i, tokens);
      } else if (keyword == "technique") {
        ParseTechnique(i, tokens);
      } else if (keyword == "raw") {
        ParseRaw(line, tokens, out);
      } else if (const auto type = TypedVariableKeyword(keyword)) {
        ParseTypedVariable(line, *type, tokens, out);
      } else {
        Error(line, "expected a variable, \"common\", a stage block or \"technique\", found \"" +
                        std::string(keyword) + "\"");
      }
    }
  }

  // "name" or "name[N]"; elements 1 for a plain name.
  bool ParseDeclarator(unsigned line, std::string_view declarator, std::string& name, unsigned& elements,
                       bool& isArray) {
    // For "w[8]" the name is "w" and elements is 8. "w[]", "w[0]", "w[4097]" and "w[8]x" fail,
    // because the ']' must be the last character and the count must be 1 to MaxArrayElements.
    isArray = false;
    elements = 1;
    const auto bracket = declarator.find('[');
    if (bracket == std::string_view::npos) {
      name = std::string(declarator);
    } else {
      isArray = true;
      name = std::string(declarator.substr(0, bracket));
      const auto close = declarator.find(']', bracket);
      const auto count = close == std::string_view::npos
                             ? std::nullopt
                             : ParseCount(declarator.substr(bracket + 1, close - bracket - 1));
      if (close != declarator.size() - 1 || !count || *count == 0 || *count > MaxArrayElements) {
        Error(line, "array length of \"" + name + "\" must be 1 to " + std::to_string(MaxArrayElements));
        return false;
      }
      elements = *count;
    }
    // The name is checked after the length so that the length error can quote it; NameIsFree then
    // records the name.
    if (!IsIdentifier(name)) {
      Error(line, "\"" + name + "\" is not a valid name");
      return false;
    }
    return NameIsFree(name, line);
  }

  void ParseTypedVariable(unsigned line, VariableType type, const std::vector<std::string_view>& tokens,
                          CompiledEffect& out) {
    // Exactly one declarator: "float4 a b" and "float4 a = 1" are both refused, so every value has
    // to be set through the variable at run time.
    if (tokens.size() != 2) {
      Error(line, "expected \"" + std::string(tokens[0]) + " name\"");
      return;
    }
    VariableDecl decl;
    bool isArray = false;
    if (!ParseDeclarator(line, tokens[1], decl.name, decl.elements, isArray)) return;
    if (type == VariableType::Texture2D && isArray) {
      Error(line, "arrays of textures are not supported");
      return;
    }
    decl.type = type;
    // For "float4x4 m[3]" this gives 64 x 3 = 192 bytes; Texture2D gives 0.
    decl.byteSize = ElementSize(type) * decl.elements;
    decl.line = line;
    std::string glsl = std::string("uniform ") + GlslType(type) + " " + decl.name;
    if (isArray) glsl += "[" + std::to_string(decl.elements) + "]";
    // Only a plain bool can become a branch: StageText replaces the whole declaration with a
    // single constant, which an array could not be.
    const bool isBool = type == VariableType::Bool && !isArray;
    // Each uniform enters the prelude at its declaration, so uniforms and common blocks are
    // emitted in file order.
    mPrelude.push_back({line, glsl + ";\n", isBool ? decl.name : std::string()});
    out.variables.push_back(std::move(decl));
  }

  // raw Type name[N] size Bytes
  void ParseRaw(unsigned line, const std::vector<std::string_view>& tokens, CompiledEffect& out) {
    // For "raw Light lights[4] size 256", the prelude gets a std140 block fx_lights holding "Light
    // lights[4]", and byteSize is 256. The GLSL type only has to be an identifier here.
    if (tokens.size() != 5 || tokens[3] != "size") {
      Error(line, "expected \"raw GlslType name size bytes\"");
      return;
    }
    if (!IsIdentifier(tokens[1])) {
      Error(line, "\"" + std::string(tokens[1]) + "\" is not a GLSL type name");
      return;
    }
    VariableDecl decl;
    bool isArray = false;
    if (!ParseDeclarator(line, tokens[2], decl.name, decl.elements, isArray)) return;
    const auto size = ParseCount(tokens[4]);
    if (!size || *size == 0 || *size > MaxRawBytes) {
      Error(line, "size of \"" + decl.name + "\" must be 1 to " + std::to_string(MaxRawBytes) + " bytes");
      return;
    }
    std::string member = std::string(tokens[1]) + " " + decl.name;
    if (isArray) member += "[" + std::to_string(decl.elements) + "]";
    decl.type = VariableType::Raw;
    decl.byteSize = *size;
    // elements goes back to 1: the array length lives only in the GLSL member text, and byteSize
    // already covers the whole block.
    decl.elements = 1;
    decl.line = line;
    mPrelude.push_back({line, "layout(std140) uniform fx_" + decl.name + " { " + member + "; };\n", {}});
    out.variables.push_back(std::move(decl));
  }

  // The block is consumed before a bad header makes this return, so its GLSL lines are never
  // parsed as top-level declarations.
  void ParseStage(std::size_t& index, const std::vector<std::string_view>& tokens) {
    const unsigned line = LineNumber(index);
    Stage stage;
    stage.kind = tokens[0] == "vertex" ? StageKind::Vertex
                 : tokens[0] == "geometry" ? StageKind::Geometry
                                           : StageKind::Fragment;
    stage.line = line;
    const bool named = tokens.size() == 2 && IsIdentifier(tokens[1]);
    if (!named) Error(line, "expected \"" + std::string(tokens[0]) + " name\"");
    const auto body = BlockBody(index, std::string(tokens[0]) + " block");
    if (!named || !body) return;
    const std::string name(tokens[1]);
    if (!NameIsFree(name, line)) return;
    // Each body line yields exactly one output line, even when a rejected input becomes empty
    // text, so the #line that StageText emits keeps compiler line numbers in step with the source.
    for (std::size_t k = 0; k < body->size(); ++k) {
      const std::string_view text = (*body)[k];
      if (stage.kind == StageKind::Vertex && IsInputDeclaration(text)) {
        // Body line k sits on source line line + 1 + k, since the body begins after the keyword
        // line.
        stage.body += VertexInput(line + 1 + static_cast<unsigned>(k), text, stage);
      } else {
        stage.body += text;
      }
      stage.body += '\n';
    }
    // inputs is filled only by VertexInput, and only vertex blocks need inputs.
    if (stage.kind == StageKind::Vertex && stage.inputs.empty()) Error(line, "vertex block without inputs");
    // emplace would keep an existing entry, but NameIsFree has already refused a repeated name.
    mStages.emplace(name, std::move(stage));
  }

  // A line counts as an input if its first token is "in", or if it starts with a layout qualifier
  // and has a standalone "in" token; VertexInput then refuses the layout form.
  static bool IsInputDeclaration(std::string_view text) {
    const auto tokens = Tokens(text);
    if (tokens.empty()) return false;
    if (tokens[0] == "in") return true;
    return tokens[0].rfind("layout", 0) == 0 && std::find(tokens.begin(), tokens.end(), "in") != tokens.end();
  }

  // "in type name : SEMANTICn;" becomes "in type name;" and an input of the stage.
  std::string VertexInput(unsigned line, std::string_view text, Stage& stage) {
    // "in vec3 uv : texcoord1; // x" becomes "in vec3 uv;", and the stage gains the input {uv,
    // TEXCOORD, 1}; only a // comment may follow the semicolon.
    std::string_view rest = Trim(text);
    if (rest.rfind("in", 0) != 0) {
      Error(line, "vertex inputs take their location from their semantic; write \"in type name : SEMANTIC;\"");
      return {};
    }
    const auto colon = rest.find(':');
    const auto semicolon = rest.find(';');
    const std::string_view after = semicolon == std::string_view::npos ? "" : Trim(rest.substr(semicolon + 1));
    const bool trailingText = !after.empty() && after.rfind("//", 0) != 0;
    // The colon has to come before the semicolon, so the semantic is always taken from between
    // them.
    if (colon == std::string_view::npos || semicolon == std::string_view::npos || semicolon < colon ||
        trailingText) {
      Error(line, "expected \"in type name : SEMANTIC;\"");
      return {};
    }
    const auto declaration = Tokens(rest.substr(0, colon));
    // Exactly "in", a type and a name must come before the colon; an array name such as "p[2]"
    // fails the identifier check.
    if (declaration.size() != 3 || !IsIdentifier(declaration[1]) || !IsIdentifier(declaration[2])) {
      Error(line, "expected \"in type name : SEMANTIC;\"");
      return {};
    }
    const std::string_view semantic = Trim(rest.substr(colon + 1, semicolon - colon - 1));
    // Trailing digits give the index and the rest gives the name, uppercased for ASCII letters
    // only; with no digits the index is 0, so POSITION and POSITION0 name the same slot.
    std::size_t digits = semantic.size();
    while (digits > 0 && semantic[digits - 1] >= '0' && semantic[digits - 1] <= '9') --digits;
    std::string semanticName(semantic.substr(0, digits));
    std::transform(semanticName.begin(), semanticName.end(), semanticName.begin(),
                   [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; });
    // Index digits too large for unsigned make ParseCount fail, which is reported as an unknown
    // semantic.
    const auto index = digits == semantic.size() ? std::optional<unsigned>(0) : ParseCount(semantic.substr(digits));
    if (!index || (semanticName != "POSITION" && semanticName != "NORMAL" && semanticName != "COLOR" &&
                   semanticName != "TEXCOORD")) {
      Error(line, "unknown semantic \"" + std::string(semantic) + "\" (POSITION, NORMAL, COLOR, TEXCOORD with an index)");
      return {};
    }
    // The comparison uses the normalized name and index, so "COLOR" and "color0" collide.
    for (const auto& input : stage.inputs) {
      if (input.semanticName == semanticName && input.semanticIndex == *index) {
        Error(line, "semantic " + semanticName + std::to_string(*index) + " is used twice");
        return {};
      }
    }
    stage.inputs.push_back({std::string(declaration[2]), semanticName, *index});
    return "in " + std::string(declaration[1]) + " " + std::string(declaration[2]) + ";";
  }

  // As with stage blocks, the body is consumed before a bad header makes this return. Blank and
  // comment-only lines in the body are skipped.
  void ParseTechnique(std::size_t& index, const std::vector<std::string_view>& tokens) {
    const unsigned line = LineNumber(index);
    const bool named = tokens.size() == 2 && IsIdentifier(tokens[1]);
    if (!named) Error(line, "expected \"technique name\"");
    const auto body = BlockBody(index, "technique");
    if (!named || !body) return;
    TechniqueSpec technique;
    technique.name = std::string(tokens[1]);
    technique.line = line;
    for (std::size_t k = 0; k < body->size(); ++k) {
      const unsigned passLine = line + 1 + static_cast<unsigned>(k);
      const auto words = Tokens((*body)[k]);
      if (words.empty()) continue;
      if (auto pass = ParsePass(passLine, words)) {
        // A pass number must equal the count of passes accepted so far, so a skipped or repeated
        // number drops that pass. A pass line that fails to parse leaves the expected number
        // unchanged.
        if (pass->number != technique.passes.size()) {
          Error(passLine, "passes are numbered 0, 1, 2... in order; expected pass " +
                              std::to_string(technique.passes.size()));
        } else {
          technique.passes.push_back(std::move(*pass));
        }
      }
    }
    // A technique without passes is still recorded unless its name repeats; Run fails anyway
    // because the error count is nonzero.
    if (technique.passes.empty()) Error(line, "technique \"" + technique.name + "\" has no pass");
    if (!mTechniqueNames.emplace(technique.name, line).second) {
      Error(line, "technique \"" + technique.name + "\" is already declared");
      return;
    }
    mTechniques.push_back(std::move(technique));
  }

  // pass N vertex V [geometry G] fragment F [define NAME[=VALUE]]... [branch BOOL]
  std::optional<PassSpec> ParsePass(unsigned line, const std::vector<std::string_view>& words) {
    // Settings follow the number as key/value pairs in any order; stage names are only checked
    // later, in BuildPrograms.
    if (words[0] != "pass" || words.size() < 2) {
      Error(line, "expected \"pass N vertex name fragment name\" or \"end\"");
      return std::nullopt;
    }
    PassSpec pass;
    pass.line = line;
    const auto number = ParseCount(words[1]);
    if (!number) {
      Error(line, "pass number expected, found \"" + std::string(words[1]) + "\"");
      return std::nullopt;
    }
    pass.number = *number;
    for (std::size_t w = 2; w < words.size(); w += 2) {
      // An odd count of setting words leaves the last key without a value.
      if (w + 1 >= words.size()) {
        Error(line, "\"" + std::string(words[w]) + "\" needs a value");
        return std::nullopt;
      }
      const std::string_view key = words[w], value = words[w + 1];
      if (key == "vertex" || key == "geometry" || key == "fragment") {
        std::string& slot = key == "vertex" ? pass.vertex : key == "geometry" ? pass.geometry : pass.fragment;
        // A repeated stage key is reported, but the later name still overwrites the earlier one
        // and parsing goes on.
        if (!slot.empty()) Error(line, "the pass names its " + std::string(key) + " stage twice");
        slot = std::string(value);
      } else if (key == "define") {
        // The split is at the first '=': "define N" gives an empty replacement and "define N=a=b"
        // gives "a=b". A value cannot hold spaces, since words are split on whitespace.
        const auto equals = value.find('=');
        const std::string name(value.substr(0, equals));
        const std::string replacement = equals == std::string_view::npos ? "" : std::string(value.substr(equals + 1));
        if (!IsIdentifier(name)) {
          Error(line, "\"" + name + "\" is not a valid macro name");
          return std::nullopt;
        }
        pass.defines.emplace_back(name, replacement);
      } else if (key == "branch") {
        if (!pass.branch.empty()) Error(line, "the pass names a branch twice");
        // Only the prelude built so far is searched, so the bool must be declared above the
        // technique.
        if (!IsBoolVariable(value)) {
          Error(line, "\"" + std::string(value) + "\" is not a bool variable declared above");
          return std::nullopt;
        }
        pass.branch = std::string(value);
      } else {
        Error(line, "unknown pass setting \"" + std::string(key) + "\" (vertex, geometry, fragment, define, branch)");
        return std::nullopt;
      }
    }
    if (pass.vertex.empty() || pass.fragment.empty()) {
      Error(line, "a pass needs a vertex and a fragment stage");
      return std::nullopt;
    }
    return pass;
  }

  // Both the name and the kind must match, so a fragment block cannot fill a vertex slot; each
  // failure is reported on the pass's line.
  const Stage* FindStage(const std::string& name, StageKind kind, unsigned line) {
    const auto it = mStages.find(name);
    if (it == mStages.end()) {
      Error(line, std::string("no ") + StageKindName(kind) + " block named \"" + name + "\"");
      return nullptr;
    }
    if (it->second.kind != kind) {
      Error(line, "\"" + name + "\" is a " + StageKindName(it->second.kind) + " block, not a " +
                      StageKindName(kind) + " block");
      return nullptr;
    }
    return &it->second;
  }

  bool IsBoolVariable(std::string_view name) const {
    return std::any_of(mPrelude.begin(), mPrelude.end(), [&](const PreludeItem& item) { return item.boolName == name; });
  }

  // The pass's branch variable, if any, is declared as a constant of the given value.
  std::string StageText(const Stage& stage, const PassSpec& pass, bool branchValue) const {
    std::string text = "#version 330 core\n";
    for (const auto& [name, value] : pass.defines) text += "#define " + name + " " + value + "\n";
    for (const auto& item : mPrelude) {
      text += "#line " + std::to_string(item.line) + " 0\n";
      if (!pass.branch.empty() && item.boolName == pass.branch)
        text += "const bool " + item.boolName + (branchValue ? " = true;\n" : " = false;\n");
      else
        text += item.text;
    }
    text += "#line " + std::to_string(stage.line + 1) + " 0\n" + stage.body;
    return text;
  }

  // A pass whose stage names do not resolve is skipped after the errors are reported; Run then
  // fails because the error count is nonzero.
  void BuildPrograms(CompiledEffect& out) {
    std::map<std::string, unsigned> programIndex;
    for (const auto& technique : mTechniques) {
      TechniqueDecl decl;
      decl.name = technique.name;
      decl.line = technique.line;
      for (const auto& pass : technique.passes) {
        const Stage* vertex = FindStage(pass.vertex, StageKind::Vertex, pass.line);
        const Stage* fragment = FindStage(pass.fragment, StageKind::Fragment, pass.line);
        const Stage* geometry = pass.geometry.empty() ? nullptr : FindStage(pass.geometry, StageKind::Geometry, pass.line);
        if (!vertex || !fragment || (!pass.geometry.empty() && !geometry)) continue;
        // Returns the index of an existing program with identical vertex, geometry and fragment
        // text, adding a new one only when none exists, so passes with the same stages, defines
        // and branch value share a program.
        const auto build = [&](bool branchValue) {
          ProgramSource program;
          program.vertex = StageText(*vertex, pass, branchValue);
          program.fragment = StageText(*fragment, pass, branchValue);
          if (geometry) program.geometry = StageText(*geometry, pass, branchValue);
          program.inputs = vertex->inputs;
          // An empty geometry text stands for no geometry stage, so programs with and without one
          // get different keys.
          const std::string key = program.vertex + '\0' + program.geometry + '\0' + program.fragment;
          const auto [it, added] = programIndex.emplace(key, static_cast<unsigned>(out.programs.size()));
          if (added) out.programs.push_back(std::move(program));
          return it->second;
        };
        // The pass's name is its number as text; programWhenTrue stays 0 when the pass has no
        // branch.
        PassDecl passDecl{std::to_string(pass.number), build(false), pass.branch, 0, pass.line};
        // The false program is built first, so for a first pass into an empty table program is 0
        // and programWhenTrue is 1.
        if (!pass.branch.empty()) passDecl.programWhenTrue = build(true);
        decl.passes.push_back(std::move(passDecl));
      }
      out.techniques.push_back(std::move(decl));
    }
  }

  std::string mFileName;
  // Views into the constructor's text, one per '\n'-separated line.
  std::vector<std::string_view> mLines;
  // GLSL declarations in source order, copied into every stage of every program.
  std::vector<PreludeItem> mPrelude;
  // Stage blocks by name; a pass may name a block that is declared after it.
  std::map<std::string, Stage> mStages;
  std::vector<TechniqueSpec> mTechniques;
  // Names of variables and stage blocks, each with the line that declared it.
  std::map<std::string, unsigned> mNames;
  std::map<std::string, unsigned> mTechniqueNames;
  // Counts every error, including those past the reported limit; Run succeeds only when it is 0.
  std::size_t mErrorCount = 0;
  std::string mErrorText;
};

}  // namespace

// Returns false on any error, appending the messages to errors when it is non-null; out may then
// hold partial tables.
bool ParseEffectSource(std::string_view text, const std::string& fileName, CompiledEffect& out,
                       std::string* errors) {
  return Parser(text, fileName).Run(out, errors);
}

}  // namespace fx
