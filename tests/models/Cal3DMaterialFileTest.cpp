/*
 * Tests how ModelSkelMeta::LoadCal3DMaterial turns the bytes of a material file into a
 * SkelMaterial. The tests that load a file start from Textured(), serialize it with cal3d::Write
 * and hand the bytes to Load, which saves them as mat.crf and runs the loader on that file. The
 * LogCapture has to exist before the load, since the tests compare log entries as well as the
 * HRESULT. Wrong content gives E_FAIL here, while running out of bytes gives TSE_SUBFUNCTION.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "Cal3DTestFiles.h"
#include "support/LogCapture.h"

namespace {

// Specular has four different bytes, so a swapped channel shows up: 51, 102, 153 and 204 divided
// by 255 give blue 0.2, green 0.4, red 0.6 and alpha 0.8. The negative shininess has to arrive in
// Power unclamped.
cal3d::Material Textured() {
  cal3d::Material material;
  material.ambient = {255, 0, 0, 255};
  material.diffuse = {0, 0, 255, 0};
  material.specular = {51, 102, 153, 204};
  material.shininess = -2;
  material.maps = {"skin.tga"};
  return material;
}

HRESULT Load(const cal3d::Bytes& bytes, const String& path, SkelMaterial* material) {
  return ModelSkelMeta::LoadCal3DMaterial(Save("mat.crf", bytes), path, material);
}

TEST(Cal3DMaterialFileTest, ExpandsColoursAsArgbAndJoinsThePath) {
  SkelMaterial material;
  LogCapture log;
  ASSERT_EQ(Load(cal3d::Write(Textured()), "models/", &material), S_OK);
  EXPECT_EQ(log.Text(), "");
  const D3DMATERIAL9& m = material.material;
  // The first stored byte is blue, the third red.
  EXPECT_EQ(m.Ambient.r, 0.0f);
  EXPECT_EQ(m.Ambient.b, 1.0f);
  EXPECT_EQ(m.Ambient.a, 1.0f);
  EXPECT_EQ(m.Diffuse.r, 1.0f);
  EXPECT_EQ(m.Diffuse.a, 0.0f);
  EXPECT_FLOAT_EQ(m.Specular.r, 0.6f);
  EXPECT_FLOAT_EQ(m.Specular.g, 0.4f);
  EXPECT_FLOAT_EQ(m.Specular.b, 0.2f);
  EXPECT_FLOAT_EQ(m.Specular.a, 0.8f);
  EXPECT_EQ(m.Power, -2.0f);
  EXPECT_EQ(m.Emissive.r + m.Emissive.g + m.Emissive.b + m.Emissive.a, 0.0f);
  ASSERT_NE(material.textureFile, nullptr);
  EXPECT_STREQ(material.textureFile.get(), "models/skin.tga");
}

TEST(Cal3DMaterialFileTest, MapCounts) {
  struct Case {
    std::vector<std::string> maps;
    const char* textureFile;
    bool warns;
  };
  // No map is valid and leaves textureFile null without the warning; with two maps the load still
  // succeeds, but only a.tga is kept.
  for (const Case& c : {Case{{}, nullptr, false}, Case{{"a.tga", "b.tga"}, "a.tga", true}}) {
    cal3d::Material file = Textured();
    file.maps = c.maps;
    SkelMaterial material;
    LogCapture log;
    ASSERT_EQ(Load(cal3d::Write(file), "", &material), S_OK);
    if (c.textureFile) {
      EXPECT_STREQ(material.textureFile.get(), c.textureFile);
    } else {
      EXPECT_EQ(material.textureFile, nullptr);
    }
    EXPECT_EQ(log.Contains(WarningText("mat.crf : 2 textures, only take the first")), c.warns);
  }
}

TEST(Cal3DMaterialFileTest, RejectsBadNames) {
  struct Case {
    const char* name;
    std::function<void(cal3d::Material&)> change;
    HRESULT result;
    std::string entry;
  };
  // The overrides make a stored length or count disagree with the bytes that follow. Lengths of 0
  // and -5 are refused as bad lengths, whereas 100 is a plausible length that fails only because
  // the file ends first.
  const Case cases[] = {
      {"magic of a skeleton",
       [](cal3d::Material& m) {
         m.header.magic = {'C', 'S', 'F', 0};
       },
       E_FAIL, ErrorText("mat.crf : Invalid File Format ('Invalid Magic Token')")},
      {"name length 0", [](cal3d::Material& m) { m.firstNameLength = 0; }, E_FAIL,
       ErrorText("mat.crf : Bad length of texture name : 0")},
      {"negative name length", [](cal3d::Material& m) { m.firstNameLength = -5; }, E_FAIL,
       ErrorText("mat.crf : Bad length of texture name : -5")},
      {"name without its zero", [](cal3d::Material& m) { m.terminateNames = false; }, E_FAIL,
       ErrorText("mat.crf : Texture name without terminating zero")},
      {"name length past the end", [](cal3d::Material& m) { m.firstNameLength = 100; }, TSE_SUBFUNCTION,
       "Unexpected End Of File"},
      {"map count without a map", [](cal3d::Material& m) { m.maps.clear(), m.mapCount = 1; }, TSE_SUBFUNCTION,
       "Unexpected End Of File"},
  };
  for (const Case& c : cases) {
    cal3d::Material file = Textured();
    c.change(file);
    SkelMaterial material;
    LogCapture log;
    EXPECT_EQ(Load(cal3d::Write(file), "a-long-path-prefix/", &material), c.result) << c.name;
    EXPECT_TRUE(log.Contains(c.entry)) << c.name << "\n" << log.Text();
    // A failed load may leave textureFile null or set. If set, it can hold at most the 19
    // characters of the prefix plus the 8 of skin.tga.
    if (material.textureFile) {
      // Whatever is left is a text that ends inside its buffer.
      EXPECT_LE(std::strlen(material.textureFile.get()), std::strlen("a-long-path-prefix/skin.tga")) << c.name;
    }
  }
}

TEST(Cal3DMaterialFileTest, EveryTruncationIsAnEndOfFile) {
  const cal3d::Bytes bytes = cal3d::Write(Textured());
  // The full length is left out because that file loads; one byte less must already fail, so the
  // loader may not ignore a missing tail.
  for (size_t length = 0; length < bytes.size(); ++length) {
    SkelMaterial material;
    LogCapture log;
    EXPECT_EQ(Load(Truncated(bytes, length), "", &material), TSE_SUBFUNCTION) << length;
    EXPECT_TRUE(log.Contains("Unexpected End Of File")) << length;
  }
}

TEST(Cal3DMaterialFileTest, NoRecordIsAnInvalidCall) {
  LogCapture log;
  EXPECT_EQ(ModelSkelMeta::LoadCal3DMaterial("mat.crf", "", nullptr), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains("Invalid Call/Param"));
}

}  // namespace
