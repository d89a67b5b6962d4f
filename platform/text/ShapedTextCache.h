#pragma once
// Shaped texts kept across frames: a text drawn again with the same font, size
// and box is not laid out again. At the end of each frame the texts that frame
// did not ask for are forgotten, so the cache holds no more than one frame's.
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/text/TextLayout.h"

namespace text {

class ShapedTextCache {
 public:
  // The string as LayOutText lays it out without wrapping in a box of width 0.
  const LaidOutText& String(FontFace& face, float size, std::wstring_view text, HorizontalAlignment alignment);
  // The layout the factory makes of the text; null when it makes none.
  const TextLayout* Layout(const LayoutFactory& factory, const TextFormat& format, std::wstring_view text,
                           float maxWidth, float maxHeight);
  // Ends a frame: forgets the texts it did not ask for.
  void EndFrame();
  std::size_t Size() const { return mEntries.size(); }
  // Texts shaped so far (cache misses).
  std::uint64_t ShapedCount() const { return mShaped; }

 private:
  // What shapes a text; floats compared by their bits, so a NaN box finds itself.
  template <class Text>
  struct BasicKey {
    Text text;
    unsigned face = 0;
    std::uint32_t size = 0, maxWidth = 0, maxHeight = 0;
    int mode = 0;  // alignment of a string, or -1 for a layout
  };
  using Key = BasicKey<std::wstring>;
  using KeyView = BasicKey<std::wstring_view>;
  struct KeyHash {
    using is_transparent = void;
    template <class Text>
    std::size_t operator()(const BasicKey<Text>& key) const noexcept {
      std::size_t h = std::hash<std::wstring_view>{}(key.text);
      for (const std::uint32_t part : {key.face, key.size, key.maxWidth, key.maxHeight, static_cast<std::uint32_t>(key.mode)})
        h = (h ^ part) * 0x100000001b3ull;
      return h;
    }
  };
  struct KeyEqual {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const BasicKey<A>& a, const BasicKey<B>& b) const noexcept {
      return a.face == b.face && a.size == b.size && a.maxWidth == b.maxWidth && a.maxHeight == b.maxHeight &&
             a.mode == b.mode && std::wstring_view(a.text) == std::wstring_view(b.text);
    }
  };
  struct Entry {
    LaidOutText string;
    std::unique_ptr<TextLayout> layout;
    std::uint64_t frame = 0;  // the last frame that asked for it
  };
  static std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }
  // The entry for the key, made by shape when missing; marked as used in this frame.
  template <class Shape>
  Entry& Find(const KeyView& key, Shape&& shape);

  std::unordered_map<Key, Entry, KeyHash, KeyEqual> mEntries;
  std::uint64_t mFrame = 1;
  std::uint64_t mShaped = 0;
};

}  // namespace text
