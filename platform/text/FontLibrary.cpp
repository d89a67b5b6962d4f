/*
 * Resolves a FontQuery to a FontFace. Find asks fontconfig for a file through MatchFont, then
 * Impl::Open opens it with FreeType. Two caches live in Impl: byFile owns each face by path and
 * index, so queries that match the same file share one face, and byQuery remembers which face, or
 * null, a query resolved to. Faces must be released before the FreeType library that made them,
 * which the Impl destructor does in that order.
 */
#include "platform/text/FontLibrary.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <atomic>
#include <map>
#include <tuple>
#include <vector>

namespace text {

namespace {

// fontconfig widths of the stretch values 1..9.
constexpr int StretchWidths[9] = {FC_WIDTH_ULTRACONDENSED, FC_WIDTH_EXTRACONDENSED, FC_WIDTH_CONDENSED,
                                  FC_WIDTH_SEMICONDENSED,  FC_WIDTH_NORMAL,         FC_WIDTH_SEMIEXPANDED,
                                  FC_WIDTH_EXPANDED,       FC_WIDTH_EXTRAEXPANDED,  FC_WIDTH_ULTRAEXPANDED};

struct MatchedFile {
  std::string path;
  int index = 0;
  std::string family;
};

// An empty family leaves the family out of the pattern, so fontconfig picks its default face.
bool MatchFont(FcConfig* config, const std::string& family, const FontQuery& query, MatchedFile& out) {
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return false;
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // A weight of 0 becomes 400 and anything above 1000 becomes 1000, converted from the OpenType
  // scale to fontconfig's.
  const unsigned weight = query.weight == 0 ? 400u : std::min(query.weight, 1000u);
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(static_cast<int>(weight)));
  const int slant = query.style == FontStyle::Italic    ? FC_SLANT_ITALIC
                    : query.style == FontStyle::Oblique ? FC_SLANT_OBLIQUE
                                                        : FC_SLANT_ROMAN;
  FcPatternAddInteger(pattern, FC_SLANT, slant);
  // Out-of-range stretches become 5 (normal); the value then indexes the table from 0.
  const unsigned stretch = query.stretch >= 1 && query.stretch <= 9 ? query.stretch : 5u;
  FcPatternAddInteger(pattern, FC_WIDTH, StretchWidths[stretch - 1]);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Adds the configured aliases and then the defaults, which a pattern needs before FcFontMatch.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return false;
  FcChar8* file = nullptr;
  FcChar8* matchedFamily = nullptr;
  int index = 0;
  // The strings point into match, so they are copied into out before match is destroyed below.
  const bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file != nullptr;
  if (found) {
    out.path = reinterpret_cast<const char*>(file);
    // The face index within a collection file; it stays 0 when the match has none.
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) out.index = index;
    if (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch && matchedFamily != nullptr)
      out.family = reinterpret_cast<const char*>(matchedFamily);
  }
  FcPatternDestroy(match);
  return found;
}

}  // namespace

struct FontLibrary::Impl {
  FT_Library freetype = nullptr;
  FcConfig* config = nullptr;
  // Raw pointers into byFile; null results are kept too, so a query that failed is not tried
  // again.
  std::map<std::tuple<std::wstring, unsigned, FontStyle, unsigned>, FontFace*> byQuery;
  std::map<std::pair<std::string, int>, std::unique_ptr<FontFace>> byFile;

  ~Impl() {
    // byQuery is cleared first because it points into byFile, and the faces call FT_Done_Face, so
    // they go before FT_Done_FreeType.
    byQuery.clear();
    byFile.clear();  // faces before the library
    if (config != nullptr) FcConfigDestroy(config);
    if (freetype != nullptr) FT_Done_FreeType(freetype);
  }

  FontFace* Open(const MatchedFile& file) {
    const auto key = std::make_pair(file.path, file.index);
    if (const auto found = byFile.find(key); found != byFile.end()) return found->second.get();
    FT_Face face = nullptr;
    if (FT_New_Face(freetype, file.path.c_str(), file.index, &face) != 0) return nullptr;
    // A face without a Unicode charmap is still kept when it has some other charmap; only a face
    // with none is closed.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && face->charmap == nullptr) {
      FT_Done_Face(face);
      return nullptr;
    }
    // Ids are unique across libraries: glyph caches key on them.
    static std::atomic<unsigned> nextId{1};
    // Counting starts at 1, so no face gets id 0.
    const unsigned id = nextId.fetch_add(1);
    auto owned = std::make_unique<FontFace>(face, id, file.family);
    FontFace* raw = owned.get();
    // Map nodes do not move, so the returned pointer stays valid as long as the library lives.
    byFile.emplace(key, std::move(owned));
    return raw;
  }
};

FontLibrary::FontLibrary(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {}
FontLibrary::~FontLibrary() = default;

std::shared_ptr<FontLibrary> FontLibrary::Create() {
  auto impl = std::make_unique<Impl>();
  if (FT_Init_FreeType(&impl->freetype) != 0) {
    // The handle is set back to null so that the Impl destructor does not pass it to
    // FT_Done_FreeType.
    impl->freetype = nullptr;
    return nullptr;
  }
  impl->config = FcInitLoadConfigAndFonts();  // null: the lookups fall back to fontconfig's current config
  // The constructor is private, so make_shared cannot call it.
  return std::shared_ptr<FontLibrary>(new FontLibrary(std::move(impl)));
}

FontFace* FontLibrary::Find(const FontQuery& query) {
  // The raw fields form the key, so a weight of 0 and a weight of 400 are cached separately even
  // though they match alike.
  const auto key = std::make_tuple(query.family, query.weight, query.style, query.stretch);
  if (const auto found = mImpl->byQuery.find(key); found != mImpl->byQuery.end()) return found->second;
  FontFace* face = nullptr;
  // The family asked for (fontconfig substitutes a default for unknown ones), then any sans face.
  for (const std::string& family : {ToUtf8(query.family), std::string("sans-serif"), std::string()}) {
    MatchedFile file;
    // Stops at the first family that both matches and opens; if all three fail, face stays null.
    if (MatchFont(mImpl->config, family, query, file) && (face = mImpl->Open(file)) != nullptr) break;
  }
  // The result, null included, is cached.
  mImpl->byQuery.emplace(key, face);
  return face;
}

}  // namespace text
