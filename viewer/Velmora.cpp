/*
 * Builds and tears down the editor's application object and carries its saving, its pruning of
 * empty models and its clearing of the selection. The constructor sets the world transform and the
 * two highlight materials. Save gets a path from the file dialog and passes the front model to the
 * project-file writer, with a host that provides the progress window and the message box.
 * DropEmptyModels and ClearSelection reset state that drawing reads: the scene box and the camera
 * once models are gone, and the buffers and lists of the selection highlights and the rubber band.
 */
#include "viewer/Velmora.h"

#include "platform/win/Dialogs.h"
#include "scene/ProjectFileWriter.h"
#include "viewer/SceneViewCamera.h"
#include "viewer/SceneViewDocument.h"

namespace {

// The first two colours are r, g, b with alpha 1 and 0.5. The third is black with 16 in its last
// component, and the fourth is all zero. Components above 1 are kept as given.
Material MakeHighlightMaterial(float r, float g, float b) {
  return Material{{r, g, b, 1.0f}, {r, g, b, 0.5f}, {0.0f, 0.0f, 0.0f, 16.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
}

// The application's side of saving: the progress window of long operations and its message box.
class AppSaveHost final : public SaveHost {
 public:
  explicit AppSaveHost(SceneViewApp& app) : mApp(app) {}
  std::unique_ptr<ProgressWindow> CreateProgressWindow(const std::wstring& caption) override {
    return mApp.ShowProgress(caption);
  }
  void ShowMessage(const std::wstring& text) override { sceneview::ShowMessage(text); }

 private:
  SceneViewApp& mApp;
};

}  // namespace

Velmora::Velmora(InstanceHandle instance) : SceneViewApp(instance, camera::EditorGizmoArms) {
  mWorld = math::MatrixTranslation(0.0f, 1.0f, 0.0f);
  mSelectedMaterial = MakeHighlightMaterial(5.0f, 5.0f, 0.0f);
  mHoverMaterial = MakeHighlightMaterial(5.0f, 1.8f, 5.4f);
  mCaption = VelmoraCaption;
}

// The hover, selection and rubber-band buffers are released in this order in the destructor body,
// which runs before any other member or any base is destroyed.
Velmora::~Velmora() {
  mHoverSphereVB.reset();
  mHoverSphereIB.reset();
  mHoverTubeVB.reset();
  mHoverTubeIB.reset();
  mSelectedSphereVB.reset();
  mSelectedSphereIB.reset();
  mSelectedTubeVB.reset();
  mSelectedTubeIB.reset();
  mRubberBandVB.reset();
  mRubberBandIB.reset();
}

void Velmora::ClearPicks() {
  ClearSelection();
  mHoverPick = PickRecord{};
}

bool Velmora::Save() {
  // Saving is skipped when there is no model or when model 0 holds no objects, and that counts as
  // success. Only model 0 is ever written.
  if (mModels.empty() || mModels.front()->objectCount == 0) return true;
  return SaveModel(SaveFileDialog());
}

bool Velmora::SaveModel(const std::string& path) {
  AppSaveHost host(*this);
  // Without any model there is nothing drawn: an empty model 0 is saved.
  const Model nothingDrawn;
  return projectfile::SaveModel(mModels.empty() ? nothingDrawn : *mModels.front(), path, host);
}

std::string Velmora::SaveFileDialog() {
  win::FileDialogRequest request;
  request.owner = mMainWindow.get();
  request.filters = {{L"*.*", L"*.*"}, {L"Torvek(*.KVX)", L"*.KVX"}};
  // Common-dialog filter indices count from 1, so 2 preselects the second pair, the project-file
  // filter.
  request.filterIndex = 2;
  request.flags = win::OFN_CREATEPROMPT | win::OFN_PATHMUSTEXIST | win::OFN_OVERWRITEPROMPT;
  return sceneview::RunFileDialog(request, true);
}

void Velmora::DropEmptyModels() {
  // Model 0 is never dropped, even when it is empty. With fewer than two models there is nothing
  // to check.
  if (mModels.size() < 2) return;
  bool removed = false;
  for (auto it = mModels.begin() + 1; it != mModels.end();) {
    if ((*it)->objectCount == 0) {
      // erase returns the next position, so the iterator is advanced only in the else branch.
      it = mModels.erase(it);
      removed = true;
    } else {
      ++it;
    }
  }
  if (!removed) return;
  // The scene box is emptied and then refitted: FitCamera with true widens it by every model that
  // still holds objects. The projection and the axis gizmo then follow the new box.
  sceneview::EmptyBox(mSceneBoundsMin, mSceneBoundsMax);
  FitCamera(true);
  UpdateProjection();
  BuildAxisGizmo();
}

// The hover record is left alone here; ClearPicks clears that too. The vertex and index lists are
// emptied along with their buffers, so the next selected sphere or tube is again mesh 0, which
// keeps DrawHighlight's k × count offsets lined up.
void Velmora::ClearSelection() {
  mClickedPicks.clear();
  mSelectedSphereIB.reset();
  mSelectedSphereVB.reset();
  mSelectedSphereVertices.clear();
  mSelectedSphereIndices.clear();
  mSelectedTubeIB.reset();
  mSelectedTubeVB.reset();
  mSelectedTubeVertices.clear();
  mSelectedTubeIndices.clear();
  mRubberBandVB.reset();
  mRubberBandIB.reset();
  mRubberBandVertices.clear();
  mRubberBandIndices.clear();
}
