/*
 * Reads project-file tokens from an istream and tracks the end flag and byte position that
 * MoveProgress turns into a progress-bar value.
 */
#include "scene/ProjectTokenSource.h"

#include <istream>

#include "scene/ProgressWindow.h"

const projectfile::DataLine* ProjectTokenSource::ReadLine() {
  std::string_view token;
  if (!Read(token)) return nullptr;
  // The line is rebuilt from the token on each call. The returned pointer refers to a member that
  // the next ReadLine overwrites.
  mLine = projectfile::DataLine(token);
  return &mLine;
}

bool IstreamTokenSource::Read(std::string_view& token) {
  if (!(mIn >> mToken)) {
    mReachedEnd = true;
    token = {};
    return false;
  }
  mReachedEnd = mIn.eof();
  // A buffer that cannot report its offset returns -1; in that case the position falls back to the
  // size.
  const auto position = mIn.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
  mPosition = position >= 0 ? static_cast<std::int64_t>(position) : mSize;
  token = mToken;
  return true;
}

void MoveProgress(ProgressWindow* progress, const ProjectTokenSource& tokens) {
  if (!progress) return;
  int position = 0;
  if (tokens.Size() > 0) {
    const float scaled =
        static_cast<float>(tokens.Position()) / static_cast<float>(tokens.Size()) * 10000.0f;
    position = scaled >= 10000.0f ? 10000 : scaled > 0.0f ? static_cast<int>(scaled) : 0;
  }
  progress->SetPosition(position);
}
