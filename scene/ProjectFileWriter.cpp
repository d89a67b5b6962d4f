/*
 * Saves a model by writing each object's record into a ReplacingFile and committing it. The
 * empty-path check, the stream's own failures and running out of memory each end with a message
 * and false.
 */
#include "scene/ProjectFileWriter.h"

#include <new>
#include <ostream>

#include "platform/files/ReplacingFile.h"

namespace projectfile {

namespace {

bool WriteModel(const Model& model, const std::string& path, SaveHost& host) {
  files::ReplacingFile file{std::filesystem::path(path)};
  if (!file.IsOpen()) {
    host.ShowMessage(kSaveFailedMessage);
    return false;
  }

  std::unique_ptr<ProgressWindow> progress = host.CreateProgressWindow(kSavingCaption);
  // No message here: the host has already told the user. The file is never committed, so the
  // target stays as it was.
  if (!progress) return false;

  std::ostream& out = file.Stream();
  for (const auto& object : model.objects) {
    if (!out) break;
    object->WriteRecord(out, progress.get());
  }
  const bool saved = file.Commit();
  // The progress window closes before any failure message is shown.
  progress.reset();
  if (!saved) {
    host.ShowMessage(kSaveFailedMessage);
    return false;
  }
  return true;
}

}  // namespace

bool SaveModel(const Model& model, const std::string& path, SaveHost& host) {
  if (path.empty()) {
    host.ShowMessage(kSaveFailedMessage);
    return false;
  }
  try {
    return WriteModel(model, path, host);
  } catch (const std::bad_alloc&) {
    // The file was not committed: the new one is gone and the old one stays.
    host.ShowMessage(kSaveOutOfMemoryMessage);
    return false;
  }
}

}  // namespace projectfile
