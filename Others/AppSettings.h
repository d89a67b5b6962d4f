#pragma once
// The editor's settings record, kept in "appconfig.xml" in the current directory.
#include <cstdint>
#include <string>

class TiXmlDocument;

class AppSettings {
 public:
  static constexpr const char* FileName = "appconfig.xml";

  // Fills the record from the file: false when it cannot be read or has no element.
  // Settings whose element is missing (or has no "value") keep their defaults.
  [[nodiscard]] bool Load();

  // Writes the record into the elements already present in the existing file; adds
  // nothing and creates no file.
  [[nodiscard]] bool Save() const;

  bool operator==(const AppSettings&) const = default;

  std::string Language() const { return mAppLanguage; }
  std::string ProjectionType() const { return mProjectionType; }
  void SetLanguage(const std::string& language) { mAppLanguage = language; }
  void SetProjectionType(const std::string& type) { mProjectionType = type; }

  // Outer window rectangle and background colour (0x00BBGGRR), used by the frame.
  std::int32_t WindowWidth = 1280;
  std::int32_t WindowHeight = 720;
  std::int32_t WindowPosX = 0;
  std::int32_t WindowPosY = 0;
  std::int32_t BackGroundColour = 0;

 private:
  // The fields whose elements the document's root holds; false without a root.
  [[nodiscard]] bool Read(const TiXmlDocument& document);

  std::string mAppLanguage = "SP";
  std::string mProjectionType;
};
