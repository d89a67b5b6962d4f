/*
 * Keys laid-out text by its text, face, size bits, box and mode. A miss runs the shaping callback
 * once and stores the result under an owned copy of the text. Every lookup stamps the entry with
 * the current frame so that EndFrame can drop unused ones.
 */
#include "platform/text/ShapedTextCache.h"

#include <iterator>

namespace text {

template <class Shape>
ShapedTextCache::Entry& ShapedTextCache::Find(const KeyView& key, Shape&& shape) {
  auto found = mEntries.find(key);
  if (found == mEntries.end()) {
    Entry entry;
    shape(entry);
    ++mShaped;
    // Lookups compare a view of the text; only a miss copies it into the stored key.
    found = mEntries
                .emplace(Key{std::wstring(key.text), key.face, key.size, key.maxWidth, key.maxHeight, key.mode},
                         std::move(entry))
                .first;
  }
  found->second.frame = mFrame;
  return found->second;
}

const LaidOutText& ShapedTextCache::String(FontFace& face, float size, std::wstring_view text,
                                           HorizontalAlignment alignment) {
  const KeyView key{text, face.Id(), Bits(size), 0, 0, static_cast<int>(alignment)};
  return Find(key, [&](Entry& entry) { entry.string = LayOutText(face, size, text, 0.0f, alignment, 0.0f); }).string;
}

const TextLayout* ShapedTextCache::Layout(const LayoutFactory& factory, const TextFormat& format,
                                          std::wstring_view text, float maxWidth, float maxHeight) {
  const KeyView key{text, format.Face().Id(), Bits(format.FontSize()), Bits(maxWidth), Bits(maxHeight), -1};
  return Find(key, [&](Entry& entry) {
           entry.layout = factory.CreateTextLayout(text, format, maxWidth, maxHeight);
         }).layout.get();
}

void ShapedTextCache::EndFrame() {
  // Entries stamped earlier were not asked for this frame. References returned for them are
  // invalid once they are erased.
  std::erase_if(mEntries, [this](const auto& entry) { return entry.second.frame < mFrame; });
  ++mFrame;
}

}  // namespace text
