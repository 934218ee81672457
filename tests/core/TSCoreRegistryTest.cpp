// The core as registry of the graphics and input managers, and its
// destruction with managers still attached.
#include "TSCoreTestSupport.h"

namespace {

using TSCoreRegistryTest = CoreTest;

// Selects which of the core's two creation calls a case goes through, so both managers share one
// table.
enum class Kind { Graphics, Input };

// Calls CreateGraphics or CreateInput with out.
HRESULT CreateManager(ICore* core, Kind kind, IObject** out, bool nullOut) {
  if (kind == Kind::Graphics) {
    // The typed pointer starts with the caller's value and is stored back after the call. If the
    // core writes nothing, the caller finds its own value again, which is how an untouched out
    // shows.
    IGraphics* graphics = reinterpret_cast<IGraphics*>(*out);
    HRESULT hr = core->CreateGraphics(nullOut ? nullptr : &graphics);
    *out = graphics;
    return hr;
  }
  IInput* input = reinterpret_cast<IInput*>(*out);
  HRESULT hr = core->CreateInput(nullOut ? nullptr : &input);
  *out = input;
  return hr;
}

// Runs both managers through success, a null out pointer, a creator that returns nothing and a
// failing Init. The first two failures leave nothing attached; a failing Init leaves the manager
// attached although the caller never receives it.
TEST_F(TSCoreRegistryTest, CreatingAManagerAttachesAndInitialisesIt) {
  struct Case {
    const char* name;
    Kind kind;
    bool nullOut;
    bool noObject;
    HRESULT initResult;
    HRESULT result;
    const char* entry;  // the error entry, or NULL for none
    // One reference belongs to the test, and an attached manager holds a second one, even when its
    // Init failed.
    unsigned coreCount;
    bool attached;
  };
  const Case cases[] = {
      {"graphics", Kind::Graphics, false, false, S_OK, 0, nullptr, 2, true},
      {"input", Kind::Input, false, false, S_OK, 0, nullptr, 2, true},
      {"graphics, no out", Kind::Graphics, true, false, S_OK, TSE_SUBFUNCTION,
       "[TSCore::CreateGraphics()] Error : \"Called function return E_INVALIDARG (0x80070057), Msg : 'Invalid "
       "Call/Param'\"",
       1, false},
      {"input, no out", Kind::Input, true, false, S_OK, TSE_SUBFUNCTION,
       "[TSCore::CreateInput()] Error : \"Called function return E_INVALIDARG (0x80070057), Msg : 'Invalid "
       "Call/Param'\"",
       1, false},
      {"graphics not made", Kind::Graphics, false, true, S_OK, TSE_SUBFUNCTION,
       "[TSCore::CreateGraphics()] Error : \"Called function return E_FAIL (0x80004005), Msg : 'Assertion Failed'\"", 1,
       false},
      {"input not made", Kind::Input, false, true, S_OK, TSE_SUBFUNCTION,
       "[TSCore::CreateInput()] Error : \"Called function return E_FAIL (0x80004005), Msg : 'Assertion Failed'\"", 1,
       false},
      {"graphics init fails", Kind::Graphics, false, false, D3DERR_NOTAVAILABLE, TSE_SUBFUNCTION,
       "[TSCore::CreateGraphics()] Error : \"Called function return D3DERR_NOTAVAILABLE (0x8876086A), Msg : 'Graphic "
       "manager initialisation failed !'\"",
       2, true},
      {"input init fails", Kind::Input, false, false, E_FAIL, TSE_SUBFUNCTION,
       "[TSCore::CreateInput()] Error : \"Called function return E_FAIL (0x80004005), Msg : 'Input manager "
       "initialisation failed !'\"",
       2, true},
  };
  // Each case creates a core of its own, so the one the fixture holds has to go first.
  ReleaseCore();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedWindow fresh;
    inputRecord = ManagerRecord();
    // Cleared so that a case in which no manager is made finds null here and not the fake of the
    // case before.
    graphics = nullptr;
    input = nullptr;
    graphicsInitResult = c.initResult;
    inputInitResult = c.initResult;
    if (c.noObject) {
      // Both creators are replaced, whichever kind the case uses; the next case that wants objects
      // installs the fakes again.
      SetGraphicsCreator([] { return nullptr; });
      SetInputCreator([] { return nullptr; });
    } else {
      InstallFakeCreators();
    }
    ASSERT_EQ(CreateCore(&core), 0);
    ASSERT_EQ(core->Init(reinterpret_cast<HINSTANCE>(0x1234), "Registry", 640, 480), 0);
    // Drops what creating and initialising the core wrote, because a successful creation is
    // expected to log nothing at all.
    log.Clear();

    // Never dereferenced. It is neither null nor a real object, so clearing out on failure would
    // be noticed as well as storing a manager in it.
    IObject* sentinel = reinterpret_cast<IObject*>(0x10);
    IObject* out = sentinel;
    EXPECT_EQ(CreateManager(core, c.kind, &out, c.nullOut), c.result);
    EXPECT_EQ(Core()->GetRefCount(), c.coreCount);
    if (c.entry != nullptr) {
      EXPECT_TRUE(log.Contains(c.entry)) << log.Text();
    } else {
      EXPECT_EQ(log.Text(), "");
    }
    const bool isGraphics = c.kind == Kind::Graphics;
    // The fake as its creator made it, known to the test even when the core did not hand it out.
    // It is null when no object was made.
    IObject* made = isGraphics ? static_cast<IObject*>(graphics) : static_cast<IObject*>(input);
    if (c.result == 0) {
      EXPECT_EQ(out, made);
      // Init has to receive this very core and its window; the input manager also gets the program
      // instance that was passed to the core's Init.
      EXPECT_EQ(isGraphics ? graphics->core : inputRecord.core, core);
      EXPECT_EQ(isGraphics ? graphics->window : inputRecord.window, Window());
      if (!isGraphics) {
        EXPECT_EQ(inputRecord.instance, reinterpret_cast<HINSTANCE>(0x1234));
      }
    } else {
      EXPECT_EQ(out, sentinel) << "out is not written on failure";
    }
    if (made != nullptr) {
      // A failing Init is not tried again.
      EXPECT_EQ(isGraphics ? graphics->initCalls : inputRecord.initCalls, 1);
    }

    // A manager left attached is released by the core's destructor with one
    // reference: the one the failed creation never handed out.
    log.Clear();
    // After a success the caller owns the only reference, so this destroys the manager and
    // detaches it before the core goes. After a failed Init there is no pointer to release, and
    // the manager is left to the core.
    if (c.result == 0) made->Release();
    ReleaseCore();
    const char* notDetached =
        c.kind == Kind::Graphics ? "IGraphics not detached ! nRef=1\"" : "IInput not detached ! nRef=1\"";
    EXPECT_EQ(log.Contains(notDetached), c.attached && c.result != 0) << log.Text();
    // The two messages exclude each other: a shutdown that found a manager still attached must not
    // be called correct.
    EXPECT_EQ(log.Contains("[TSCore::Destructor()] Tessaront Engine correctly shutdown\n"),
              !(c.attached && c.result != 0));
    if (made != nullptr) {
      // The graphics fake is read after its last release, so its memory has to outlast its
      // destruction. The input manager leaves its traces in a separate record.
      EXPECT_TRUE(isGraphics ? graphics->destroyed : inputRecord.destroyed);
    }
  }
}

TEST_F(TSCoreRegistryTest, AnInstanceOfNullIsTheProgramsOwnModule) {
  ASSERT_EQ(core->Init(nullptr, "Own module", 640, 480), 0);
  IInput* made = nullptr;
  ASSERT_EQ(core->CreateInput(&made), 0);
  EXPECT_EQ(inputRecord.instance, GetModuleHandleA(nullptr));
  // Without this, two null handles would satisfy the comparison above.
  EXPECT_NE(inputRecord.instance, nullptr);
  made->Release();
}

TEST_F(TSCoreRegistryTest, DetachForgetsOnlyTheAttachedManagers) {
  ASSERT_EQ(InitCore(), 0);
  AttachManagers(true);
  FakeObject font("Font");
  log.Clear();
  // An object that is not attached gives E_FAIL and an entry with its class name, while a null
  // pointer is an invalid call and gives TSE_SUBFUNCTION.
  EXPECT_EQ(core->DetachManager(&font), E_FAIL);
  EXPECT_TRUE(log.Contains("[TSCore::DetachManager()] Error : \"Unknow manager : Font\"")) << log.Text();
  EXPECT_EQ(core->DetachManager(nullptr), TSE_SUBFUNCTION);
  EXPECT_TRUE(log.Contains("Msg : 'Invalid Call/Param'"));

  // Destroying a manager detaches it and gives back its core reference.
  EXPECT_EQ(Core()->GetRefCount(), 3u);
  // The count of 3 is the test's own reference and one for each manager; this release brings it
  // down to 2.
  input->Release();
  EXPECT_TRUE(inputRecord.destroyed);
  EXPECT_EQ(Core()->GetRefCount(), 2u);

  graphics->Release();
  log.Clear();
  ReleaseCore();
  EXPECT_FALSE(log.Contains("not detached"));
  EXPECT_TRUE(log.Contains("Tessaront Engine correctly shutdown"));
}

TEST_F(TSCoreRegistryTest, ASecondGraphicsManagerReplacesTheFirst) {
  ASSERT_EQ(InitCore(), 0);
  IGraphics* first = nullptr;
  ASSERT_EQ(core->CreateGraphics(&first), 0);
  // Kept because graphics points to the second fake after the next creation.
  FakeGraphics* firstFake = graphics;
  IGraphics* second = nullptr;
  ASSERT_EQ(core->CreateGraphics(&second), 0);
  EXPECT_NE(first, second);
  log.Clear();
  // The first one is forgotten: its own detach is an unknown manager.
  first->Release();
  EXPECT_TRUE(firstFake->destroyed);
  EXPECT_TRUE(log.Contains("Unknow manager : FakeGraphics")) << log.Text();
  second->Release();
  EXPECT_TRUE(graphics->destroyed);
  // Both managers have given back their reference on the core, also the first one, whose detach
  // was refused.
  EXPECT_EQ(Core()->GetRefCount(), 1u);
}

// The core's destructor has to drop every reference left on an attached manager, report the number
// it found, and cope with a manager that detaches itself in the middle of this.
TEST_F(TSCoreRegistryTest, TheDestructorReleasesManagersStillAttached) {
  struct Case {
    const char* name;
    unsigned graphicsRefs;  // 0: none attached
    unsigned inputRefs;
    // When false, the fake does not call DetachManager while being destroyed, so the core cannot
    // rely on that call to forget it.
    bool graphicsDetaches;
  };
  const Case cases[] = {
      {"graphics held twice", 2, 0, true},
      {"input held once", 0, 1, true},
      {"both", 3, 2, true},
      {"a manager that does not detach itself", 1, 0, false},
      {"none", 0, 0, true},
  };
  ReleaseCore();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedWindow fresh;
    graphics = nullptr;
    inputRecord = ManagerRecord();
    ASSERT_EQ(CreateCore(&core), 0);
    ASSERT_EQ(InitCore(), 0);
    if (c.graphicsRefs > 0) {
      IGraphics* made = nullptr;
      ASSERT_EQ(core->CreateGraphics(&made), 0);
      graphics->detachOnDestroy = c.graphicsDetaches;
      // Starts at 1 because CreateGraphics has already handed out the first reference: for
      // graphicsRefs 3, two more are added.
      for (unsigned i = 1; i < c.graphicsRefs; ++i) made->AddRef();
    }
    if (c.inputRefs > 0) {
      IInput* made = nullptr;
      ASSERT_EQ(core->CreateInput(&made), 0);
      for (unsigned i = 1; i < c.inputRefs; ++i) made->AddRef();
    }
    log.Clear();
    // Released until its count is 0, as the application does; each manager
    // holds one reference on it.
    ReleaseCore();
    std::string text = log.Text();
    std::string graphicsEntry =
        "[TSCore::Destructor()] Error : \"IGraphics not detached ! nRef=" + std::to_string(c.graphicsRefs) + "\"";
    std::string inputEntry =
        "[TSCore::Destructor()] Error : \"IInput not detached ! nRef=" + std::to_string(c.inputRefs) + "\"";
    EXPECT_EQ(log.Contains(graphicsEntry), c.graphicsRefs > 0) << text;
    EXPECT_EQ(log.Contains(inputEntry), c.inputRefs > 0) << text;
    // One entry for each manager, not one for each reference released: the case with 3 and 2
    // references expects exactly two.
    EXPECT_EQ(log.Count("not detached"), (c.graphicsRefs > 0 ? 1 : 0) + (c.inputRefs > 0 ? 1 : 0));
    // Cases without a graphics manager leave the pointer null, which has to count as not
    // destroyed.
    EXPECT_EQ(graphics != nullptr && graphics->destroyed, c.graphicsRefs > 0);
    EXPECT_EQ(inputRecord.destroyed, c.inputRefs > 0);
    // A shutdown that had to release a manager is not a correct one.
    const bool correct = c.graphicsRefs == 0 && c.inputRefs == 0;
    EXPECT_EQ(log.Count("[TSCore::Destructor()] Tessaront Engine correctly shutdown\n"), correct ? 1 : 0) << text;
  }
}

TEST_F(TSCoreRegistryTest, TheWindowProcedureOutlivesTheCore) {
  ASSERT_EQ(InitCore(), 0);
  // Fetched while the core still exists, because the messages below are sent after it is gone.
  HWND window = Window();
  ReleaseCore();
  // Without a core every message gets default handling only.
  EXPECT_EQ(TSCore::WindowProc(window, WM_SYSCOMMAND, SC_KEYMENU, 0), 0);
  // The default handling of WM_CLOSE destroys the window, which the last check confirms.
  EXPECT_EQ(TSCore::WindowProc(window, WM_CLOSE, 0, 0), 0);
  EXPECT_TRUE(scripted.IsDestroyed(window));
}

}  // namespace
