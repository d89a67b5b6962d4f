#pragma once
// Text utilities of the project-file readers: splitting a token into fields and
// comparing names without regard to letter case.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Splits a copy of a text at one separator into its non-empty parts. The parts
// are views into the splitter's own copy and stay valid until the text changes.
class FieldSplitter {
 public:
  FieldSplitter() = default;
  explicit FieldSplitter(std::string_view text) : mText(text) {}
  FieldSplitter(const FieldSplitter&) = delete;
  FieldSplitter& operator=(const FieldSplitter&) = delete;

  // Replaces the text (keeping the storage) and forgets the parts.
  void SetText(std::string_view text);

  // Splits the text up to its first NUL at every separator; separators at the
  // start, at the end and in a row give no empty parts.
  const std::vector<std::string_view>& Split(char separator);

  const std::vector<std::string_view>& Parts() const { return mParts; }
  std::size_t Count() const { return mParts.size(); }
  // Field numbered from 1; the empty text when the token has fewer fields.
  std::string_view Field(std::size_t number) const {
    return number >= 1 && number <= mParts.size() ? mParts[number - 1] : std::string_view{};
  }

 private:
  std::string mText;
  std::vector<std::string_view> mParts;
};

// Same length and the same characters after mapping A-Z to a-z (the classic C
// mapping; every other byte compares as it is).
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
