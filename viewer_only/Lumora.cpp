/*
 * Construction, release of the label text objects, and a view of the loaded models that leaves
 * ownership with mModels.
 */
#include "viewer_only/Lumora.h"

Lumora::Lumora(InstanceHandle instance) : SceneViewApp(instance, camera::ViewerGizmoArms) {
  mCaption = LumoraCaption;
}

Lumora::~Lumora() {
  // The names' format, made by the layout factory, is released before the factory.
  LabelTextFormat.reset();
  mDWriteFactory.reset();
}

std::vector<Model*> Lumora::Models() const {
  std::vector<Model*> models;
  for (const auto& model : mModels) models.push_back(model.get());
  return models;
}
