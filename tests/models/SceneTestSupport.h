// Scene models on a real device: an offscreen window, a graphics manager in
// the sample's screen mode, fixture files in a directory of their own, and
// helpers that load a file the way the core's factory does.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ICore.h"
#include "graphics/IB.h"
#include "graphics/IGraphics.h"
#include "graphics/VB.h"
#include "models/ModelFactory.h"
#include "models/ModelRendering.h"
#include "models/ModelScene.h"
#include "models/ModelSceneMeta.h"
#include "platform/d3d9/D3D9TestControl.h"
#include "support/LogCapture.h"
#include "support/OffscreenGraphicsTest.h"
#include "support/TempDir.h"

class SceneTest : public OffscreenGraphicsTest {
 protected:
  SceneTest() : OffscreenGraphicsTest("SceneTest") {}
  void TearDown() override;

  // CreateModelScene as the factory calls it, with a graphics reference taken for the scene.
  HRESULT Create(const String& type, const String& command, IObject** out);
  // Loads a "3ds" file; NULL after a failure (its entries stay in the log).
  ModelScene* Load(const std::string& path);
  // Runs the loader alone on a fresh meta and returns its result.
  HRESULT LoadMeta(const std::string& path);
  // Releases every scene made by Load.
  void ReleaseScenes();

  std::string File(const std::string& name) const { return files.File(name); }

  TempDir files;
  std::vector<ModelScene*> scenes;
};

// What a scene's buffers hold.
std::vector<uint16_t> Indices(ModelScene* scene);
std::vector<ModelVertex> Vertices(ModelScene* scene);

// The sample's park, as the build writes it.
std::string ParkFile();
