#include "scene/ProjectFileWriter.h"

#include <fstream>

#include "platform/files/ReplacingFile.h"

namespace projectfile {

bool SaveModel(const Model& model, const std::string& path, SaveHost& host) {
  if (path.empty()) {
    host.ShowMessage(kSaveFailedMessage);
    return false;
  }
  files::ReplacingFile file{std::filesystem::path(path)};
  std::ofstream out;
  if (!file.Refused()) out.open(file.WritePath(), std::ios::out | std::ios::binary | std::ios::trunc);
  if (!out.is_open()) {
    host.ShowMessage(kSaveFailedMessage);
    return false;
  }

  std::unique_ptr<ProgressWindow> progress = host.CreateProgressWindow(kSavingCaption);
  if (!progress) return false;

  for (const auto& object : model.objects) {
    if (!out) break;
    object->WriteRecord(out, progress.get());
  }
  out.close();
  const bool saved = !out.fail() && file.Commit();
  progress.reset();
  if (!saved) {
    host.ShowMessage(kSaveFailedMessage);
    return false;
  }
  return true;
}

}  // namespace projectfile
