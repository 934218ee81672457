// The font object: creation, destruction, queries and the argument checks of
// its queuing and extent operations.
#include <cmath>
#include <functional>
#include <limits>

#include "FontTestSupport.h"
#include "core/ObjectImpl.h"

namespace {

// Follows a font from creation through its queries to its destruction, and checks which arguments
// its queuing and extent operations accept. Creation failures are judged by three things: the
// result code, what became of the output pointer, and the log, whose entries also show the order
// in which initialisation, factory and destructor ran. Reference counts and the device's live
// resource count are compared before and after, so a leak or a double release shows as a
// difference. The argument checks run from one table against the fixture's single font, with the
// log cleared for each row and the queue counts taken as differences.
constexpr const char kInvalid[] = "Msg : 'Invalid Call/Param'";

// A marker that is never dereferenced. Being neither null nor a real object, it tells an output
// left alone from one that was set to null.
IObject* const kUntouched = reinterpret_cast<IObject*>(0x1234);

TEST_F(FontTest, CreateFontAcceptsOnlyTheExactTypeKeyword) {
  for (const char* type : {"Font", "font ", "fon", "", "FONT"}) {
    IObject* out = kUntouched;
    // AddRef() returns the new count, so one less is the count before the call; the Release() that
    // follows undoes the probe.
    const unsigned before = graphics->AddRef() - 1;
    graphics->Release();
    EXPECT_EQ(MakeFont(graphics, type, SampleFontTexture().c_str(), &out), TSE_SUBFUNCTION) << type;
    // A rejected keyword returns before the output is written. This differs from a failing Init(),
    // after which the output is null.
    EXPECT_EQ(out, kUntouched) << type;
    EXPECT_EQ(graphics->AddRef() - 1, before) << type;
    graphics->Release();
  }
  // One entry for each of the five keywords. The match is exact, so a capital letter, a trailing
  // blank, a shortened word and the empty string all fail.
  EXPECT_EQ(log.Count("[CreateFont()] Error : \"Called function return E_FAIL (0x80004005), Msg : 'Unsupported Type'"),
            5);
}

TEST_F(FontTest, CreateFontWithoutOutputIsRejected) {
  // Keyword, texture and graphics are all valid here, so the missing output is the only possible
  // cause of the failure.
  EXPECT_EQ(CreateFont("font", SampleFontTexture().c_str(), graphics, nullptr), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains("[CreateFont()] Error : \"Called function return E_INVALIDARG"));
}

TEST_F(FontTest, ANewFontHasOneReferenceAndAnswersItsQueries) {
  EXPECT_EQ(font->GetRefCount(), 1u);
  String type, command;
  EXPECT_EQ(font->GetCreationParams(&type, &command), S_OK);
  EXPECT_STREQ(type.GetText(), "font");
  EXPECT_EQ(std::string(command.GetText()), SampleFontTexture());
  EXPECT_STREQ(font->GetClassName().GetText(), "Font");
  // The same address twice means that the name is returned by reference to a lasting object, not
  // to one made per call.
  EXPECT_EQ(&font->GetClassName(), &font->GetClassName());
  EXPECT_FALSE(font->IsShadowCaster());
  EXPECT_EQ(font->SendCommand(1, 2), S_FALSE);
  EXPECT_EQ(font->Update(0.5f), S_OK);

  D3DXVECTOR3 minimum, maximum;
  EXPECT_EQ(font->GetBoundingBox(&minimum, &maximum), S_OK);
  // Compared exactly: the box is a fixed pair of constants that does not depend on queued texts.
  EXPECT_EQ(minimum, D3DXVECTOR3(-1e38f, -1e38f, -1e38f));
  EXPECT_EQ(maximum, D3DXVECTOR3(1e38f, 1e38f, 1e38f));

  EXPECT_EQ(font->GetCreationParams(nullptr, &command), TSE_SUBFUNCTION);
  EXPECT_EQ(font->GetCreationParams(&type, nullptr), TSE_SUBFUNCTION);
  // One entry for each of the two calls above; either output being null is enough for a rejection.
  EXPECT_EQ(log.Count(kInvalid), 2);
}

// Clone() hands out the same object and counts one more reference, so state such as the queues is
// shared, and each successful clone has to be paired with a Release().
TEST_F(FontTest, CloneIsTheSameFontWithOneMoreReference) {
  IObject* copy = nullptr;
  EXPECT_EQ(font->Clone(&copy), S_OK);
  EXPECT_EQ(copy, static_cast<IObject*>(font));
  EXPECT_EQ(font->GetRefCount(), 2u);
  EXPECT_EQ(font->Clone(nullptr), TSE_SUBFUNCTION);
  // The failed call must not take a reference, because the caller received no pointer through
  // which to give it back.
  EXPECT_EQ(font->GetRefCount(), 2u);
  EXPECT_EQ(copy->Release(), 1u);
}

// Init tests the device before it stores the path, so the destructor, which
// runs at once, names "NO_FONT"; the caller's graphics reference stays the
// caller's to give back.
TEST_F(FontTest, CreateFontBeforeTheDeviceExistsFailsAndDestroysTheFont) {
  IGraphics* noDevice = MakeGraphics(false);
  ASSERT_NE(noDevice, nullptr);
  ASSERT_EQ(noDevice->GetDevice(), nullptr);
  // Holds the count including this extra reference. The Release() below returns one less only if
  // the failed font gave back whatever it had taken from the graphics object.
  const unsigned before = noDevice->AddRef();
  IObject* out = kUntouched;
  EXPECT_EQ(CreateFont("font", "some.tga", noDevice, &out), TSE_SUBFUNCTION);
  // Init() was reached, so the output is now null rather than the marker.
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(noDevice->Release(), before - 1);

  const std::string& text = log.Text();
  const size_t noDeviceEntry = text.find(
      "[Font::Init()] Error : \"Called function return E_FAIL (0x80004005), Msg : "
      "'IGraphics return NULL d3dDev'");
  const size_t initFailed = text.find("[CreateFont()] Error : \"font 'some.tga' : Init() failed\"");
  const size_t destroyed = text.find("[Font::Destructor()] Font 'NO_FONT' Destroyed\n");
  ASSERT_NE(noDeviceEntry, std::string::npos) << text;
  ASSERT_NE(initFailed, std::string::npos) << text;
  ASSERT_NE(destroyed, std::string::npos) << text;
  // The order matters: Init() reports the cause, the factory then names the font and the path it
  // was given, and only after that is the font destroyed.
  EXPECT_LT(noDeviceEntry, initFailed);
  EXPECT_LT(initFailed, destroyed);
  // Gives back the reference that came with MakeGraphics(); the one added above is already gone.
  noDevice->Release();
}

TEST_F(FontTest, ATextureThatCannotLoadFailsAfterThePathIsStored) {
  // The fixture's own font holds resources on this device too, so the count is compared with its
  // earlier value and not with zero.
  const unsigned liveBefore = d3d9test::GetLiveResourceCount(Device());
  IObject* out = kUntouched;
  EXPECT_EQ(MakeFont(graphics, "font", "missing_glyphs.tga", &out), TSE_SUBFUNCTION);
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(log.Contains("[CreateFont()] Error : \"font 'missing_glyphs.tga' : Init() failed\""));
  // The destructor names the real path here, unlike the case without a device, because Init() had
  // passed the device test and stored the path before the texture failed.
  EXPECT_TRUE(log.Contains("[Font::Destructor()] Font 'missing_glyphs.tga' Destroyed\n"));
  EXPECT_EQ(d3d9test::GetLiveResourceCount(Device()), liveBefore);
}

// A failed vertex buffer leaves the texture made before it; the destructor
// releases it.
TEST_F(FontTest, AFailedVertexBufferReleasesWhatInitMade) {
  const unsigned liveBefore = d3d9test::GetLiveResourceCount(Device());
  d3d9test::FailCall(d3d9test::Call::CreateVertexBuffer, D3DERR_OUTOFVIDEOMEMORY, 1);
  IObject* out = kUntouched;
  EXPECT_EQ(MakeFont(graphics, "font", SampleFontTexture().c_str(), &out), TSE_SUBFUNCTION);
  EXPECT_EQ(out, nullptr);
  // Equal counts mean that the half-built font left nothing on the device, although Init() stopped
  // midway and the texture already existed.
  EXPECT_EQ(d3d9test::GetLiveResourceCount(Device()), liveBefore);
}

TEST_F(FontTest, ReleaseFreesTheResourcesAndUnregistersTheFont) {
  const unsigned liveBefore = d3d9test::GetLiveResourceCount(Device());
  const unsigned graphicsBefore = graphics->AddRef() - 1;
  graphics->Release();
  EXPECT_EQ(font->Release(), 0u);
  // The last reference is gone and the object destroyed, so the fixture's pointer is cleared to
  // keep it from being used or released again.
  font = nullptr;
  EXPECT_TRUE(log.Contains("[Font::Destructor()] Font '" + SampleFontTexture() + "' Destroyed\n"));
  // The fixture's font is registered with the graphics object, so its removal finds it. The test
  // after this one shows the entry written when it does not.
  EXPECT_FALSE(log.Contains("GeometryToRemove not found"));
  EXPECT_EQ(d3d9test::GetLiveResourceCount(Device()), liveBefore - 3);  // the texture and both buffers
  // The font held one reference to the graphics object for its whole life and gives it back on
  // destruction.
  EXPECT_EQ(graphics->AddRef() - 1, graphicsBefore - 1);
  graphics->Release();
}

// Unregistering is attempted without knowing whether the font was ever registered; a miss costs a
// log entry, and the font is still destroyed, as the returned count of 0 shows.
TEST_F(FontTest, AFontMadeOutsideTheFactoryStillUnregistersOnRelease) {
  IObject* second = nullptr;
  ASSERT_EQ(MakeFont(graphics, "font", SampleFontTexture().c_str(), &second), S_OK);
  EXPECT_EQ(second->Release(), 0u);
  EXPECT_TRUE(log.Contains("GeometryToRemove not found"));
}

// One case a row: the call, its result, the "Invalid Call/Param" and "-"
// entries it writes, and the texts it queues.
struct CheckCase {
  const char* name;
  // The lambdas that capture by reference point at locals of the test, so a case must not outlive
  // it.
  std::function<HRESULT(Font*)> call;
  HRESULT result;
  int invalidEntries;
  // Written when the relative overload passes a call on and the pixel overload refuses it. Such a
  // row has one entry of each kind: the refusal itself and the report of the failed call.
  int forwardedEntries;
  unsigned queued2D;
  unsigned queued3D;
};

TEST_F(FontTest, EveryOperationChecksItsArguments) {
  // NaN compares false with everything, so a test such as "size <= 0" would let it through; the
  // rows using it require checks that accept only values proven to be in range.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const D3DXVECTOR3 zero(0, 0, 0), right(1, 0, 0), down(0, -1, 0), origin(0, 0, 0);
  // Distinct start values for the outputs; they are compared after the loop, so a write by any row
  // would show.
  uint32_t width = 7, height = 8;
  float scaledWidth = 7, scaledHeight = 8;
  D3DXVECTOR3 extent(7, 8, 9);
  // Positions in pixels have no upper limit, while relative ones must lie in 0 to 1, both ends
  // included. A relative size must be above 0 and may be 1 when queuing, but the scaled extent
  // refuses 1. Directions need a length other than zero, not unit length, and a down vector along
  // the direction is accepted. A relative size of 0.001 is in range yet comes to less than one
  // pixel, 0.48 at a height of 480, so it is the pixel overload that turns it down.
  const CheckCase cases[] = {
      {"pixels", [](Font* f) { return f->UpdateAndRender("A", 0, 0, 16u, 10u, 20u, 1.0f, 0.0f); }, S_OK, 0, 0, 1, 0},
      {"pixels off screen", [](Font* f) { return f->UpdateAndRender("A", 0, 0, 16u, 5000u, 0u, 1.0f, 0.0f); }, S_OK, 0,
       0, 1, 0},
      {"pixels empty text", [](Font* f) { return f->UpdateAndRender("", 0, 0, 16u, 0u, 0u, 1.0f, 0.0f); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"pixels size 0", [](Font* f) { return f->UpdateAndRender("A", 0, 0, 0u, 0u, 0u, 1.0f, 0.0f); }, TSE_SUBFUNCTION,
       1, 0, 0, 0},
      {"pixels no direction", [](Font* f) { return f->UpdateAndRender("A", 0, 0, 16u, 0u, 0u, 0.0f, 0.0f); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"pixels NaN direction", [nan](Font* f) { return f->UpdateAndRender("A", 0, 0, 16u, 0u, 0u, nan, 1.0f); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"relative", [](Font* f) { return f->UpdateAndRender("A", 0, 0, 0.1f, 0.45f, 0.45f, 1.0f, 0.0f); }, S_OK, 0, 0, 1,
       0},
      {"relative full size, corners",
       [](Font* f) { return f->UpdateAndRender("A", 0, 0, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f); }, S_OK, 0, 0, 1, 0},
      {"relative other corner", [](Font* f) { return f->UpdateAndRender("A", 0, 0, 0.5f, 0.0f, 1.0f, 1.0f, 0.0f); },
       S_OK, 0, 0, 1, 0},
      {"relative size 0", [](Font* f) { return f->UpdateAndRender("A", 0, 0, 0.0f, 0.5f, 0.5f, 1.0f, 0.0f); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"relative size above 1", [](Font* f) { return f->UpdateAndRender("A", 0, 0, 1.01f, 0.5f, 0.5f, 1.0f, 0.0f); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"relative NaN size", [nan](Font* f) { return f->UpdateAndRender("A", 0, 0, nan, 0.5f, 0.5f, 1.0f, 0.0f); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"relative x below 0", [](Font* f) { return f->UpdateAndRender("A", 0, 0, 0.1f, -0.01f, 0.5f, 1.0f, 0.0f); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"relative x above 1", [](Font* f) { return f->UpdateAndRender("A", 0, 0, 0.1f, 1.01f, 0.5f, 1.0f, 0.0f); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"relative NaN y", [nan](Font* f) { return f->UpdateAndRender("A", 0, 0, 0.1f, 0.5f, nan, 1.0f, 0.0f); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"relative y above 1", [](Font* f) { return f->UpdateAndRender("A", 0, 0, 0.1f, 0.5f, 1.01f, 1.0f, 0.0f); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      // Text, direction and a size that truncates to no pixel are the pixel overload's to reject.
      {"relative tiny size", [](Font* f) { return f->UpdateAndRender("A", 0, 0, 0.001f, 0.5f, 0.5f, 1.0f, 0.0f); },
       TSE_SUBFUNCTION, 1, 1, 0, 0},
      {"relative empty text", [](Font* f) { return f->UpdateAndRender("", 0, 0, 0.1f, 0.5f, 0.5f, 1.0f, 0.0f); },
       TSE_SUBFUNCTION, 1, 1, 0, 0},
      {"relative no direction", [](Font* f) { return f->UpdateAndRender("A", 0, 0, 0.1f, 0.5f, 0.5f, 0.0f, 0.0f); },
       TSE_SUBFUNCTION, 1, 1, 0, 0},
      {"world", [&](Font* f) { return f->UpdateAndRender("A", 0, 0, 1.0f, origin, right, down); }, S_OK, 0, 0, 0, 1},
      {"world down along direction", [&](Font* f) { return f->UpdateAndRender("A", 0, 0, 1.0f, origin, right, right); },
       S_OK, 0, 0, 0, 1},
      {"world empty text", [&](Font* f) { return f->UpdateAndRender("", 0, 0, 1.0f, origin, right, down); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"world size 0", [&](Font* f) { return f->UpdateAndRender("A", 0, 0, 0.0f, origin, right, down); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"world negative size", [&](Font* f) { return f->UpdateAndRender("A", 0, 0, -1.0f, origin, right, down); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"world NaN size", [&](Font* f) { return f->UpdateAndRender("A", 0, 0, nan, origin, right, down); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"world no direction", [&](Font* f) { return f->UpdateAndRender("A", 0, 0, 1.0f, origin, zero, down); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"world no down", [&](Font* f) { return f->UpdateAndRender("A", 0, 0, 1.0f, origin, right, zero); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"extent", [&](Font* f) { return f->GetExtendText2D("A", 16u, 1.0f, 0.0f, &width, &height); }, S_OK, 0, 0, 0, 0},
      {"extent empty text", [&](Font* f) { return f->GetExtendText2D("", 16u, 1.0f, 0.0f, &width, &height); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"extent size 0", [&](Font* f) { return f->GetExtendText2D("A", 0u, 1.0f, 0.0f, &width, &height); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"extent no direction", [&](Font* f) { return f->GetExtendText2D("A", 16u, 0.0f, 0.0f, &width, &height); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"extent no width", [&](Font* f) { return f->GetExtendText2D("A", 16u, 1.0f, 0.0f, nullptr, &height); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"extent no height", [&](Font* f) { return f->GetExtendText2D("A", 16u, 1.0f, 0.0f, &width, nullptr); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"scaled extent",
       [&](Font* f) { return f->GetExtendText2DScaled("A", 0.5f, 1.0f, 0.0f, &scaledWidth, &scaledHeight); }, S_OK, 0,
       0, 0, 0},
      {"scaled extent of size 1",
       [&](Font* f) { return f->GetExtendText2DScaled("A", 1.0f, 1.0f, 0.0f, &scaledWidth, &scaledHeight); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"scaled extent size 0",
       [&](Font* f) { return f->GetExtendText2DScaled("A", 0.0f, 1.0f, 0.0f, &scaledWidth, &scaledHeight); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"scaled extent empty text",
       [&](Font* f) { return f->GetExtendText2DScaled("", 0.5f, 1.0f, 0.0f, &scaledWidth, &scaledHeight); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"scaled extent no direction",
       [&](Font* f) { return f->GetExtendText2DScaled("A", 0.5f, 0.0f, 0.0f, &scaledWidth, &scaledHeight); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"scaled extent no outputs",
       [&](Font* f) { return f->GetExtendText2DScaled("A", 0.5f, 1.0f, 0.0f, nullptr, nullptr); }, TSE_SUBFUNCTION, 1,
       0, 0, 0},
      {"world extent", [&](Font* f) { return f->GetExtendText3D("A", 1.0f, right, down, &extent); }, S_OK, 0, 0, 0, 0},
      {"world extent empty text", [&](Font* f) { return f->GetExtendText3D("", 1.0f, right, down, &extent); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"world extent size 0", [&](Font* f) { return f->GetExtendText3D("A", 0.0f, right, down, &extent); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"world extent no direction", [&](Font* f) { return f->GetExtendText3D("A", 1.0f, zero, down, &extent); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"world extent no down", [&](Font* f) { return f->GetExtendText3D("A", 1.0f, right, zero, &extent); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
      {"world extent no output", [&](Font* f) { return f->GetExtendText3D("A", 1.0f, right, down, nullptr); },
       TSE_SUBFUNCTION, 1, 0, 0, 0},
  };
  for (const CheckCase& c : cases) {
    // The entry counts below are per row, so what earlier rows logged has to go first.
    log.Clear();
    // Accepted rows leave their texts queued, since nothing renders in this test; only the growth
    // of each queue belongs to the current row.
    const unsigned before2D = font->GetQueued2DCount(), before3D = font->GetQueued3DCount();
    EXPECT_EQ(c.call(font), c.result) << c.name;
    EXPECT_EQ(log.Count(kInvalid), c.invalidEntries) << c.name;
    EXPECT_EQ(log.Count("Msg : '-'"), c.forwardedEntries) << c.name;
    // A rejected call must add nothing to either queue, and an accepted one exactly one text to
    // the queue of its own kind.
    EXPECT_EQ(font->GetQueued2DCount() - before2D, c.queued2D) << c.name;
    EXPECT_EQ(font->GetQueued3DCount() - before3D, c.queued3D) << c.name;
  }
  // The extent queries compute nothing and leave their outputs alone.
  EXPECT_EQ(width, 7u);
  EXPECT_EQ(height, 8u);
  EXPECT_EQ(scaledWidth, 7.0f);
  EXPECT_EQ(scaledHeight, 8.0f);
  EXPECT_EQ(extent, D3DXVECTOR3(7, 8, 9));
}

}  // namespace
