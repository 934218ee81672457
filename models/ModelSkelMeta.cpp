#include "models/ModelSkelMeta.h"

#include "models/ModelSkel.h"

ModelSkelMeta::ModelSkelMeta() = default;

ModelSkelMeta::~ModelSkelMeta() {
  LogScope scope(nullptr, "ModelSkelMeta::Destructor()");
  scope.Log(LogType::Info, String("ModelSkelMeta '").Append(file).Append("' Destroyed"), kModelSkelHeader, __LINE__);
  ReleaseResources();
  // The arrays, the bones' children, the animations' tracks and keys and any
  // texture name left by a failed load go with their owners.
}
