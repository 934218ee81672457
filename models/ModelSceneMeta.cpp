/*
 * Logs a scene meta's destruction, citing the class header, then releases its resources.
 */
#include "models/ModelSceneMeta.h"

#include "core/LogScope.h"

ModelSceneMeta::~ModelSceneMeta() {
  LogScope scope(nullptr, "ModelSceneMeta::Destructor()");
  scope.Log(LogType::Info, String("ModelSceneMeta '") + file + "' Destroyed", kModelSceneMetaHeader, __LINE__);
  ReleaseResources();
}
