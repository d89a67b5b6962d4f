#pragma once
// What the project-file readers read from: the loop over the records and each
// record reader take their tokens from one token source. The loader's is the
// file read ahead in blocks (ProjectFileStream); any istream can be read token
// by token with operator>> (IstreamTokenSource).
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "scene/DataLine.h"

class PageWarmer;
class ProgressWindow;

class ProjectTokenSource {
 public:
  virtual ~ProjectTokenSource() = default;
  // Reads the next whitespace-delimited token; false when none was delivered
  // (end of file, read error, a file that did not open). The view stays valid
  // until the next Read.
  virtual bool Read(std::string_view& token) = 0;
  // Reads the next token as a data line; null when none was delivered. The
  // line stays valid until the next Read.
  virtual const projectfile::DataLine* ReadLine();
  // The last Read reached the end of the file: it delivered no token, or a
  // token that ends at the very end with no white space after it.
  virtual bool ReachedEnd() const = 0;
  // Byte offset just after the last token delivered.
  virtual std::int64_t Position() const = 0;
  // Size of the file in bytes; 0 when unknown.
  virtual std::int64_t Size() const = 0;
  // The threads that warm the pages of the arrays the tokens fill; null when
  // the source has none.
  virtual PageWarmer* Warmer() const { return nullptr; }

 protected:
  ProjectTokenSource() = default;
  ProjectTokenSource(const ProjectTokenSource&) = default;
  ProjectTokenSource& operator=(const ProjectTokenSource&) = default;

 private:
  projectfile::DataLine mLine;
};

// Tokens of any istream, extracted one by one with operator>>.
class IstreamTokenSource final : public ProjectTokenSource {
 public:
  IstreamTokenSource(std::istream& in, std::int64_t size) : mIn(in), mSize(size) {}
  bool Read(std::string_view& token) override;
  bool ReachedEnd() const override { return mReachedEnd; }
  std::int64_t Position() const override { return mPosition; }
  std::int64_t Size() const override { return mSize; }

 private:
  std::istream& mIn;
  std::int64_t mSize;
  std::int64_t mPosition = 0;
  bool mReachedEnd = false;
  std::string mToken;
};

// Moves the progress bar to position / size * 10000, truncated and held within
// 0..10000. A null progress window is allowed.
void MoveProgress(ProgressWindow* progress, const ProjectTokenSource& tokens);
