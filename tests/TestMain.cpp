// Every test program runs in a fresh temporary directory of its own, so the
// log.txt it writes and the files it makes never meet another test's.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/d3d9/D3D9TestControl.h"
#include "support/TempDir.h"

// The OpenGL error check of the Direct3D layer. Programs that do not link the
// layer (the base, window, input and 3DS reader tests) draw nothing and have
// neither function: weak references then stay NULL.
namespace d3d9test {
[[gnu::weak]] void EnableGlErrorCheck(bool enable);
[[gnu::weak]] std::vector<std::string> TakeGlErrors();
}  // namespace d3d9test

namespace {

// Fails the test during which the layer's draws or clears raised an OpenGL error.
class GlErrorListener : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { d3d9test::TakeGlErrors(); }
  void OnTestEnd(const testing::TestInfo&) override {
    for (const std::string& error : d3d9test::TakeGlErrors()) ADD_FAILURE() << "OpenGL error after " << error;
  }
};

// The OpenGL driver is unloaded when the last context goes; its allocations
// then show up at exit as leaks in an unknown module, which no suppression
// can name. Keeping the driver loaded lets the leak checker see (and the
// suppression file skip) them, while the engine's own leaks still count.
void KeepOpenGlDriverLoaded() {
  const char* libraries[] = {"libEGL.so.1", "libEGL_mesa.so.0", "libGLX_mesa.so.0", "libglapi.so.0", TS_DRI_DRIVER};
  for (const char* library : libraries) {
    if (library[0] != 0) dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
  }
}

}  // namespace

#ifdef __SANITIZE_ADDRESS__
// The leak checker takes a dynamic TLS block that its own allocator placed 16
// bytes into a page for one of glibc's, reads a size from the "header" before
// it and crashes while it stops the threads. LLVM, which the OpenGL driver
// runs on the test's thread, keeps such blocks; which address they get moves
// with every allocation before them. Dynamic TLS blocks are heap blocks here
// all the same, so the leak check still sees what they point to.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

// What every test expects unless the caller says otherwise: no display, no
// sound, and the data the build made.
void SetDefaultEnvironment() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("TS_DATA_DIR", TS_BUILD_DIR "/data", 0);
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  SetDefaultEnvironment();
  KeepOpenGlDriverLoaded();
  if (d3d9test::EnableGlErrorCheck != nullptr) {
    d3d9test::EnableGlErrorCheck(true);
    testing::UnitTest::GetInstance()->listeners().Append(new GlErrorListener);
  }
  TempDir workingDirectory;
  workingDirectory.Enter();
  return RUN_ALL_TESTS();
}
