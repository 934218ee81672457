// The Cal3D library as an independent reader of the writer's files and as a
// numeric oracle for the engine's sampling, hierarchy and skinning.
#include <cal3d/cal3d.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Cal3DTestFiles.h"
#include "models/Cal3DScratch.h"
#include "models/SkelAnimation.h"
#include "support/LogCapture.h"

// Once a model has played one of its animations, the library never frees
// that animation's tracks; the leak checker is told so (the hook is the
// sanitizer's own and unused without it).
extern "C" const char* __lsan_default_suppressions() { return "leak:libcal3d.so"; }

namespace {

struct Library {
  CalCoreModel core{"model"};
  int skeleton = -1;
  int animation = -1;
  int mesh = -1;
  int material = -1;

  explicit Library(const std::string& base) {
    skeleton = core.loadCoreSkeleton(base + ".csf") ? 0 : -1;
    animation = core.loadCoreAnimation(base + ".caf");
    mesh = core.loadCoreMesh(base + ".cmf");
    material = core.loadCoreMaterial(base + ".crf");
  }
};

TEST(Cal3DLibraryCrossCheckTest, TheLibraryReadsTheWritersFiles) {
  const cal3d::SampleModel sample = cal3d::MakeSampleModel();
  cal3d::SaveFile("sample.csf", cal3d::Write(sample.skeleton));
  cal3d::SaveFile("sample.caf", cal3d::Write(sample.walk));
  cal3d::SaveFile("sample.cmf", cal3d::Write(sample.mesh));
  cal3d::SaveFile("sample.crf", cal3d::Write(sample.skin));
  Library library("sample");
  ASSERT_EQ(library.skeleton, 0) << CalError::getLastErrorDescription();
  ASSERT_GE(library.animation, 0) << CalError::getLastErrorDescription();
  ASSERT_GE(library.mesh, 0) << CalError::getLastErrorDescription();
  ASSERT_GE(library.material, 0) << CalError::getLastErrorDescription();

  CalCoreSkeleton* skeleton = library.core.getCoreSkeleton();
  ASSERT_EQ(skeleton->getVectorCoreBone().size(), 5u);
  EXPECT_EQ(skeleton->getCoreBone(2)->getParentId(), 1);
  EXPECT_EQ(skeleton->getCoreBone(0)->getListChildId().size(), 2u);
  EXPECT_FLOAT_EQ(skeleton->getCoreBone(0)->getTranslation().z, 1.0f);
  CalCoreAnimation* animation = library.core.getCoreAnimation(library.animation);
  EXPECT_FLOAT_EQ(animation->getDuration(), 2.0f);
  EXPECT_EQ(animation->getTrackCount(), 2u);
  CalCoreMesh* mesh = library.core.getCoreMesh(library.mesh);
  ASSERT_EQ(mesh->getCoreSubmeshCount(), 2);
  EXPECT_EQ(mesh->getCoreSubmesh(0)->getVertexCount(), 4);
  EXPECT_EQ(mesh->getCoreSubmesh(0)->getFaceCount(), 2);
  EXPECT_EQ(mesh->getCoreSubmesh(0)->getCoreMaterialThreadId(), 1);
  CalCoreMaterial* material = library.core.getCoreMaterial(library.material);
  EXPECT_EQ(material->getMapCount(), 1);
  EXPECT_EQ(material->getMapFilename(0), "skin.tga");
  EXPECT_FLOAT_EQ(material->getShininess(), 20.0f);
  // The library reads the stored bytes as red, green, blue, alpha; the engine
  // as one A8R8G8B8 value, so its red is the library's blue.
  EXPECT_EQ(material->getAmbientColor().red, 10);
  EXPECT_EQ(material->getAmbientColor().blue, 30);
  SkelMaterial engine;
  ASSERT_EQ(ModelSkelMeta::LoadCal3DMaterial("sample.crf", "", &engine), S_OK);
  EXPECT_FLOAT_EQ(engine.material.Ambient.r, 30 / 255.0f);
  EXPECT_FLOAT_EQ(engine.material.Ambient.b, 10 / 255.0f);
  EXPECT_STREQ(engine.textureFile.get(), material->getMapFilename(0).c_str());
}

// The engine's readers and packing on the same files, then one pose.
struct Engine {
  MetaPtr meta = NewMeta();
  std::vector<BoneState> states;
  std::vector<ModelVertex> vertices;

  explicit Engine(const std::string& description) {
    LogScope scope(nullptr, "test");
    Cal3DScratch scratch;
    FILE* stream = std::fopen(description.c_str(), "rb");
    EXPECT_EQ(meta->ReadDescription(scope, stream, &scratch), S_OK);
    std::fclose(stream);
    EXPECT_EQ(meta->PackArrays(scope, &scratch), S_OK);
  }

  void Pose(float time) {
    states.assign(meta->boneCount, BoneState{});
    BlendAnimation(meta->animations[0], time, 1.0f, states.data(), meta->boneCount);
    CalculateBoneStates(meta->bones.get(), meta->boneWalkOrder.get(), meta->boneCount, states.data());
    vertices.assign(meta->vertexCount, ModelVertex{});
    std::vector<D3DXVECTOR3> positions(meta->vertexCount);
    D3DXVECTOR3 boxMin{1e38f, 1e38f, 1e38f};
    D3DXVECTOR3 boxMax{-1e38f, -1e38f, -1e38f};
    SkinVertices(meta->vertices.get(), meta->vertexCount, meta->influences.get(), states.data(), vertices.data(),
                 positions.data(), &boxMin, &boxMax);
  }
};

TEST(Cal3DLibraryCrossCheckTest, SkinnedVerticesAgreeWithTheLibrary) {
  const cal3d::RandomModel model = cal3d::MakeRandomModel(11, 24, 500, 3, 7);
  const std::string description = cal3d::SaveRandomModel(".", model);
  Engine engine(description);
  ASSERT_EQ(engine.meta->vertexCount, 500u);

  Library library("./random");
  ASSERT_EQ(library.skeleton, 0) << CalError::getLastErrorDescription();
  ASSERT_GE(library.animation, 0) << CalError::getLastErrorDescription();
  ASSERT_GE(library.mesh, 0) << CalError::getLastErrorDescription();

  for (float time : {0.0f, 0.37f, 1.0f, 1.9f}) {
    SCOPED_TRACE(time);
    CalModel calModel(&library.core);
    ASSERT_TRUE(calModel.attachMesh(library.mesh));
    calModel.getMixer()->blendCycle(library.animation, 1.0f, 0.0f);
    // A new cycle starts its clock in the update after the one that starts
    // it, and the mixer samples one update late: three updates pose at time.
    calModel.update(0.0f);
    calModel.update(time);
    calModel.update(0.0f);
    CalRenderer* renderer = calModel.getRenderer();
    ASSERT_TRUE(renderer->beginRendering());
    ASSERT_TRUE(renderer->selectMeshSubmesh(0, 0));
    ASSERT_EQ(renderer->getVertexCount(), 500);
    std::vector<float> expected(500 * 6);
    renderer->getVerticesAndNormals(expected.data());
    renderer->endRendering();

    engine.Pose(time);
    float worst = 0;
    for (size_t v = 0; v < 500; ++v) {
      const ModelVertex& actual = engine.vertices[v];
      const float values[6] = {actual.position.x, actual.position.y, actual.position.z,
                               actual.normal.x,   actual.normal.y,   actual.normal.z};
      for (int c = 0; c < 6; ++c) worst = std::max(worst, std::fabs(values[c] - expected[v * 6 + c]));
    }
    EXPECT_LT(worst, 1e-4f);
  }
}

}  // namespace
