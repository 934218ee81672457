// Skeletal models on a real device: an offscreen window, a graphics manager
// in the sample's screen mode, and creation the way the core's factory does it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ICore.h"
#include "graphics/IGraphics.h"
#include "models/ModelRendering.h"
#include "models/ModelSkel.h"
#include "models/ModelSkelMeta.h"
#include "support/Cal3DWriter.h"
#include "support/LogCapture.h"
#include "support/OffscreenGraphicsTest.h"
#include "support/TempDir.h"

class SkelTest : public OffscreenGraphicsTest {
 protected:
  SkelTest() : OffscreenGraphicsTest("SkelTest") {}
  void TearDown() override;

  // CreateModelSkel as the factory calls it, with a graphics reference taken
  // for the model and given back when the creation fails.
  HRESULT Create(const String& type, const String& command, IObject** out);
  // Loads a "cal3d" description; NULL after a failure. Released by TearDown.
  ModelSkel* Load(const std::string& description);
  // The sample model of the writer, written into this test's directory.
  ModelSkel* LoadSample();
  // A model whose skeleton is a chain of boneCount bones.
  ModelSkel* LoadChain(uint32_t boneCount);

  // Render between BeginScene and EndScene, as the frame calls it.
  HRESULT RenderInScene(ModelSkel* model);

  std::string File(const std::string& name) const { return files.File(name); }

  TempDir files;
  std::vector<ModelSkel*> models;
};

// What the model's vertex buffer holds.
std::vector<ModelVertex> Vertices(ModelSkel* model);
