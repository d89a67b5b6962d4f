#include "Others/AppSettings.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <string_view>
#include <system_error>

#include "platform/files/RegularFile.h"
#include "platform/files/ReplacingFile.h"

namespace {

// A settings file holds a few hundred bytes and two levels of elements; anything far
// beyond that is refused before the parser, which recurses per level and keeps the
// whole document in memory.
constexpr std::size_t kMaxFileSize = 1 << 20;
constexpr int kMaxNesting = 256;

enum class Field {
  None,
  AppLanguage,
  WindowWidth,
  WindowHeight,
  WindowPosX,
  WindowPosY,
  ProjectionType,
  BackGroundColour,
};

// The field an element stands for: its whole name, case-sensitive.
Field FieldOf(const std::string& elementName) {
  if (elementName == "AppLanguage") return Field::AppLanguage;
  if (elementName == "WindowWidth") return Field::WindowWidth;
  if (elementName == "WindowHeight") return Field::WindowHeight;
  if (elementName == "WindowPosX") return Field::WindowPosX;
  if (elementName == "WindowPosY") return Field::WindowPosY;
  if (elementName == "ProjectionType") return Field::ProjectionType;
  if (elementName == "BackGroundColour") return Field::BackGroundColour;
  return Field::None;
}

// atoi/atol: leading white space, an optional sign, decimal digits up to the first
// other character; no digits give 0. Values beyond 32 bits saturate.
std::int32_t ParseInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = std::min(value * 10 + (text[i] - '0'), kLimit);
  }
  if (negative) value = -value;
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

// False when elements nest deeper than maxDepth. Comments, CDATA sections,
// declarations and quoted attribute values are skipped.
bool NestingWithin(std::string_view text, int maxDepth) {
  int depth = 0;
  std::size_t i = 0;
  const auto skipPast = [&](std::string_view end) {
    const std::size_t at = text.find(end, i);
    i = at == std::string_view::npos ? text.size() : at + end.size();
  };
  while ((i = text.find('<', i)) != std::string_view::npos) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("<!--")) {
      skipPast("-->");
    } else if (rest.starts_with("<![CDATA[")) {
      skipPast("]]>");
    } else if (rest.starts_with("<?") || rest.starts_with("<!")) {
      skipPast(">");
    } else if (rest.starts_with("</")) {
      if (depth > 0) --depth;
      skipPast(">");
    } else {
      char quote = 0;
      std::size_t j = i + 1;
      for (; j < text.size(); ++j) {
        const char c = text[j];
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        }
      }
      if (j >= text.size()) return true;  // unterminated tag: the parser rejects it
      if (text[j - 1] != '/' && ++depth > maxDepth) return false;
      i = j + 1;
    }
  }
  return true;
}

// The document as SaveFile writes it into a file.
bool PrintDocument(const TiXmlDocument& document, std::string& text) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* memory = open_memstream(&buffer, &size);
  if (memory == nullptr) return false;
  const bool printed = document.SaveFile(memory);
  const bool closed = std::fclose(memory) == 0;
  const std::unique_ptr<char, decltype(&std::free)> owned(buffer, &std::free);
  if (!printed || !closed) return false;
  text.assign(buffer, size);
  return true;
}

// Text read back as LoadFile reads a file.
bool ParseDocument(std::string text, TiXmlDocument& document) {
  if (text.empty()) return false;
  const files::FileHandle memory(fmemopen(text.data(), text.size(), "rb"));
  return memory != nullptr && document.LoadFile(memory.get());
}

// The settings file read whole, bounded by its size, and parsed from memory.
bool LoadDocument(TiXmlDocument& document) {
  std::string text;
  if (files::ReadWholeFile(AppSettings::FileName, kMaxFileSize, text) != files::WholeFile::Read) return false;
  if (!NestingWithin(text, kMaxNesting)) return false;
  return ParseDocument(std::move(text), document);
}

// Replaces the settings file by the printed text (files::ReplacingFile): a failed
// write leaves the old settings whole.
bool WriteText(const std::string& text) {
  std::error_code error;
  std::filesystem::remove(std::string(AppSettings::FileName) + ".tmp", error);  // left by earlier versions
  return files::ReplaceContent(std::filesystem::path(AppSettings::FileName), text);
}

}  // namespace

bool AppSettings::Load() {
  TiXmlDocument document;
  if (!LoadDocument(document)) return false;
  AppSettings loaded;
  if (!loaded.Read(document)) return false;
  *this = loaded;
  return true;
}

bool AppSettings::Read(const TiXmlDocument& document) {
  const TiXmlElement* root = document.RootElement();
  if (root == nullptr) return false;

  // Later elements of the same name overwrite earlier ones; one without "value"
  // counts as missing.
  for (const TiXmlElement* element = root->FirstChildElement(); element != nullptr;
       element = element->NextSiblingElement()) {
    const char* value = element->Attribute("value");
    if (value == nullptr) continue;
    switch (FieldOf(element->ValueStr())) {
      case Field::AppLanguage: mAppLanguage = value; break;
      case Field::WindowWidth: WindowWidth = ParseInteger(value); break;
      case Field::WindowHeight: WindowHeight = ParseInteger(value); break;
      case Field::WindowPosX: WindowPosX = ParseInteger(value); break;
      case Field::WindowPosY: WindowPosY = ParseInteger(value); break;
      case Field::ProjectionType: mProjectionType = value; break;
      case Field::BackGroundColour: BackGroundColour = ParseInteger(value); break;
      case Field::None: break;
    }
  }
  return true;
}

bool AppSettings::Save() const {
  TiXmlDocument document;
  if (!LoadDocument(document)) return false;
  TiXmlElement* root = document.RootElement();
  if (root == nullptr) return false;

  // Every element of a field's name is updated; other elements stay as they are.
  for (TiXmlElement* element = root->FirstChildElement(); element != nullptr;
       element = element->NextSiblingElement()) {
    switch (FieldOf(element->ValueStr())) {
      case Field::AppLanguage: element->SetAttribute("value", mAppLanguage.c_str()); break;
      case Field::WindowWidth: element->SetAttribute("value", WindowWidth); break;
      case Field::WindowHeight: element->SetAttribute("value", WindowHeight); break;
      case Field::WindowPosX: element->SetAttribute("value", WindowPosX); break;
      case Field::WindowPosY: element->SetAttribute("value", WindowPosY); break;
      case Field::ProjectionType: element->SetAttribute("value", mProjectionType.c_str()); break;
      case Field::BackGroundColour: element->SetAttribute("value", BackGroundColour); break;
      case Field::None: break;
    }
  }
  // TinyXML prints some text of the file as it was read (the declaration's values): a
  // file it would print so that it no longer reads, or reads otherwise, stays as it is.
  std::string text;
  if (!PrintDocument(document, text)) return false;
  TiXmlDocument printed;
  AppSettings written;
  AppSettings updated;
  if (!ParseDocument(text, printed) || !written.Read(printed) || !updated.Read(document) || written != updated) {
    return false;
  }
  return WriteText(text);
}
