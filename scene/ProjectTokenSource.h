#pragma once
// Where the project-file readers take their tokens from. The record readers
// receive a std::istream; the loader's stream carries a ProjectStreamBuf, through
// which they reach the fast token source underneath. Any other istream is read
// token by token with operator>>.
#include <cstdint>
#include <istream>
#include <optional>
#include <streambuf>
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

// A stream buffer that carries a token source, and the loader's page warmer
// when it has one, to the record readers. It holds no characters of its own:
// reading characters from it gives the end of file.
class ProjectStreamBuf final : public std::streambuf {
 public:
  explicit ProjectStreamBuf(ProjectTokenSource& tokens, PageWarmer* warmer = nullptr)
      : mTokens(tokens), mWarmer(warmer) {}
  ProjectTokenSource& Tokens() const { return mTokens; }
  PageWarmer* Warmer() const { return mWarmer; }

 private:
  ProjectTokenSource& mTokens;
  PageWarmer* mWarmer;
};

// The token source behind the stream: the one its ProjectStreamBuf carries, or
// else a fallback made in the given slot.
ProjectTokenSource& TokenSourceOf(std::istream& in, std::int64_t size, std::optional<IstreamTokenSource>& fallback);

// The page warmer the stream's ProjectStreamBuf carries; null when none.
PageWarmer* PageWarmerOf(std::istream& in);

// Moves the progress bar to position / size * 10000, truncated and held within
// 0..10000. A null progress window is allowed.
void MoveProgress(ProgressWindow* progress, const ProjectTokenSource& tokens);
