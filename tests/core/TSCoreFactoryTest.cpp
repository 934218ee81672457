// The core's object factory over the real graphics manager and device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "core/ICore.h"
#include "core/IGeometry.h"
#include "core/ObjectImpl.h"
#include "graphics/IGraphics.h"
#include "platform/window/SdlWindowScope.h"
#include "support/LogCapture.h"

namespace {

// The sample data the build makes.
std::string DataFile(const char* name) { return std::string(TS_BUILD_DIR "/data/") + name; }

// Reads the count through the value Release returns. The object must already be held by someone:
// at a count of 0 this Release would be the last one and destroy it.
unsigned CountOf(IObject* object) {
  object->AddRef();
  return object->Release();
}

// Gives each test an initialised core without a graphics manager; tests that need one call
// MakeGraphics. The log member exists before SetUp runs, so it also holds what the setup wrote.
class TSCoreFactoryTest : public testing::Test {
 protected:
  void SetUp() override {
    // Scene textures are looked up under ./data/, as the sample runs.
    std::error_code exists;
    // The link stays for later tests, and the error code keeps an existing one from throwing.
    std::filesystem::create_directory_symlink(TS_BUILD_DIR "/data", "data", exists);
    // The scope is opened before the core is created and closed after the core is gone.
    scope.emplace();
    ASSERT_EQ(CreateCore(&core), S_OK);
    ASSERT_EQ(core->Init(nullptr, "Factory test", 640, 480), S_OK);
  }
  void TearDown() override {
    // Given back before the core, so that the test's own reference does not keep the manager alive
    // while the core goes down.
    if (graphics) graphics->Release();
    // Releases until the count is 0, whatever other references a failed test left on the core.
    while (core && core->Release() != 0) {
    }
    scope.reset();
  }
  void MakeGraphics() {
    ASSERT_EQ(core->CreateGraphics(&graphics), S_OK);
    ScreenMode mode = {1, 640, 480, 16, 24, 8};
    ASSERT_EQ(graphics->SetScreenMode(&mode), S_OK);
  }

  std::optional<SdlWindowScope> scope;
  LogCapture log;
  ICore* core = nullptr;
  IGraphics* graphics = nullptr;
};

TEST_F(TSCoreFactoryTest, NullOutIsRefused) {
  // With a manager present, the null out pointer is the only thing left to refuse.
  MakeGraphics();
  EXPECT_EQ(core->CreateObject("font", "x", nullptr), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains("[TSCore::CreateObject()] Error : \"Called function return E_INVALIDARG"));
}

TEST_F(TSCoreFactoryTest, WithoutGraphicsNothingIsMade) {
  IObject* out = nullptr;
  EXPECT_EQ(core->CreateObject("font", DataFile("lucida_console_512.tga").c_str(), &out), TSE_SUBFUNCTION);
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(log.Contains("Msg : 'Assertion Failed'"));
  // The call stops at the missing manager, before the font creator could write an entry under its
  // own name.
  EXPECT_FALSE(log.Contains("CreateFont()"));
}

TEST_F(TSCoreFactoryTest, UnknownOrMisspelledTypesFail) {
  MakeGraphics();
  unsigned before = CountOf(graphics);
  // Types match as whole words and by case: "Font" and "fonts" are both refused although "font" is
  // a valid type.
  for (const char* type : {"3DS", "Font", "", "fonts", "cal3D"}) {
    log.Clear();
    IObject* out = nullptr;
    EXPECT_EQ(core->CreateObject(type, "some/file", &out), E_INVALIDARG) << type;
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(log.Count("Error : "), 1) << type;
    EXPECT_TRUE(log.Contains(std::string("\"Type : '") + type + "'; Command : 'some/file'\"")) << log.Text();
    // An unchanged count shows that the refused call left no reference on the manager.
    EXPECT_EQ(CountOf(graphics), before);
  }
}

TEST_F(TSCoreFactoryTest, TypesWhoseLoadersAlwaysFail) {
  MakeGraphics();
  unsigned before = CountOf(graphics);
  for (const char* type : {"d3map", "md5"}) {
    log.Clear();
    IObject* out = nullptr;
    // The same file loads as "3ds" in the next test, so a missing file is not what makes these
    // types fail.
    HRESULT hr = core->CreateObject(type, DataFile("park.3ds").c_str(), &out);
    EXPECT_LT(hr, 0) << type;
    EXPECT_NE(hr, E_INVALIDARG) << type;  // the creator's own result
    EXPECT_EQ(out, nullptr);
    EXPECT_TRUE(log.Contains(std::string("Type : '") + type + "'"));
    EXPECT_EQ(CountOf(graphics), before);
  }
}

TEST_F(TSCoreFactoryTest, MadeObjectsAreRegisteredAndHoldTheGraphicsManager) {
  MakeGraphics();
  struct Case {
    const char* type;
    const char* file;
    bool caster;
  };
  const Case cases[] = {{"font", "lucida_console_512.tga", false}, {"3ds", "park.3ds", true}};
  for (const Case& c : cases) {
    unsigned before = CountOf(graphics);
    IObject* out = nullptr;
    ASSERT_EQ(core->CreateObject(c.type, DataFile(c.file).c_str(), &out), S_OK) << c.type << log.Text();
    ASSERT_NE(out, nullptr);
    // The caller's reference is the only one: the manager's list does not count, so the caller's
    // Release destroys the object.
    EXPECT_EQ(CountOf(out), 1u);
    // The object keeps one reference on the manager for as long as it lives and gives it back when
    // destroyed.
    EXPECT_EQ(CountOf(graphics), before + 1);
    IGeometry* geometry = static_cast<IGeometry*>(out);
    EXPECT_EQ(geometry->IsShadowCaster(), c.caster);
    // Registered: the list gives it up once, and takes it back.
    EXPECT_EQ(graphics->RemoveGeometry(geometry), S_OK);
    // Puts the geometry back, so that the Release below has to take a registered object off the
    // list.
    EXPECT_EQ(graphics->AddGeometry(geometry), S_OK);
    EXPECT_EQ(out->Release(), 0u);
    EXPECT_EQ(CountOf(graphics), before);
    EXPECT_LT(graphics->RemoveGeometry(geometry), 0);  // it took itself off the list
  }
}

}  // namespace
