#include "scene/ProjectFileWriter.h"

#include <ostream>

#include "platform/files/ReplacingFile.h"

namespace projectfile {

bool SaveModel(const Model& model, const std::string& path, SaveHost& host) {
  if (path.empty()) {
    host.ShowMessage(kSaveFailedMessage);
    return false;
  }
  files::ReplacingFile file{std::filesystem::path(path)};
  if (!file.IsOpen()) {
    host.ShowMessage(kSaveFailedMessage);
    return false;
  }

  std::unique_ptr<ProgressWindow> progress = host.CreateProgressWindow(kSavingCaption);
  if (!progress) return false;

  std::ostream& out = file.Stream();
  for (const auto& object : model.objects) {
    if (!out) break;
    object->WriteRecord(out, progress.get());
  }
  const bool saved = file.Commit();
  progress.reset();
  if (!saved) {
    host.ShowMessage(kSaveFailedMessage);
    return false;
  }
  return true;
}

}  // namespace projectfile
