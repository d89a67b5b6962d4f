#pragma once
// FreeType and fontconfig: fonts by family name, weight, slant and stretch.
// An unknown family resolves to fontconfig's default face.
#include <memory>
#include <string>

#include "platform/text/FontFace.h"
#include "platform/util/Utf8.h"

namespace text {

enum class FontStyle { Normal, Oblique, Italic };

struct FontQuery {
  std::wstring family;
  unsigned weight = 400;  // 100..900; 0 means normal
  FontStyle style = FontStyle::Normal;
  unsigned stretch = 5;   // 1 (ultra condensed) .. 9 (ultra expanded)
};

class FontLibrary {
 public:
  // Null when FreeType cannot start.
  static std::shared_ptr<FontLibrary> Create();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;
  ~FontLibrary();

  // The face for the query, owned by the library; null only when no font file at all can be opened.
  FontFace* Find(const FontQuery& query);

 private:
  struct Impl;
  explicit FontLibrary(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> mImpl;
};

using util::ToUtf8;

}  // namespace text
