// The seams behind the test controls: injected faults, driver pretences,
// switches, the call log and the OpenGL error check. They are installed in the
// layer only while one of them differs from the shipping default.
#include <GL/gl.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "platform/d3d9/D3D9Hooks.h"
#include "platform/d3d9/D3D9TestControl.h"

namespace {

// One injected fault: lets skip calls through, then returns result for the next times calls. With
// skip 2 and times 1, the first two calls get S_OK, the third gets result, and later ones get S_OK
// again.
struct Countdown {
  HRESULT result = S_OK;
  unsigned skip = 0;
  unsigned times = 0;  // 0: fails forever once the skipped calls have passed
  bool active = false;

  HRESULT Take() {
    if (!active) return S_OK;
    if (skip > 0) {
      --skip;
      return S_OK;
    }
    // The test for times > 0 comes first so that 0 is not decremented and keeps failing. The call
    // that uses up the count still returns result.
    if (times > 0 && --times == 0) active = false;
    return result;
  }
};

Countdown MakeCountdown(HRESULT result, unsigned skip, unsigned times) {
  Countdown countdown;
  countdown.result = result;
  countdown.skip = skip;
  countdown.times = times;
  countdown.active = true;
  return countdown;
}

// Null for a code not listed here; CheckGlError then writes the number instead.
const char* ErrorName(GLenum error) {
  switch (error) {
    case GL_INVALID_ENUM:
      return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
      return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
      return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW:
      return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW:
      return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY:
      return "GL_OUT_OF_MEMORY";
    default:
      return nullptr;
  }
}

// Holds the settings of the test controls and answers the layer's questions from them. Its fields
// are public because the functions in d3d9test write them directly, through Arm when a change can
// affect whether the seams are installed.
class TestSeams final : public D3D9Seams {
 public:
  // A countdown that has run out stays in the map and answers S_OK. The map is then still not
  // empty, so the seams stay installed until ResetTestControl clears it.
  HRESULT TakeFault(D3D9Call call) override {
    auto found = calls.find(call);
    return found == calls.end() ? S_OK : found->second.Take();
  }

  HRESULT TakeRenderStateFault(D3DRENDERSTATETYPE state) override {
    auto found = renderStates.find(state);
    return found == renderStates.end() ? S_OK : found->second.Take();
  }

  // Matches the device type and the complete flag word exactly, and has no countdown: the pair
  // gets this result until the entry is replaced or cleared.
  HRESULT CreateDeviceFault(D3DDEVTYPE type, DWORD behaviorFlags) override {
    auto found = devices.find({type, behaviorFlags});
    return found == devices.end() ? S_OK : found->second;
  }

  DWORD ValidatePasses() override { return validatePasses; }
  bool OffscreenBackBufferForced() override { return offscreenBackBuffer; }
  bool DiscardedBuffersFilled() override { return fillDiscarded; }

  void ApplyGlPretence(std::string* version, std::string* extensions) override {
    int major = 0;
    int minor = 0;
    // Only ever lowers the version. With a limit of 2.1, a text starting 4.6 becomes 2.1, while
    // 1.4 or a text without two leading numbers is kept.
    if (glMajor != 0 && std::sscanf(version->c_str(), "%d.%d", &major, &minor) == 2 &&
        (major > glMajor || (major == glMajor && minor > glMinor))) {
      *version = std::to_string(glMajor) + "." + std::to_string(glMinor);
    }
    // With nothing hidden the text stays exactly as it was; otherwise it is rebuilt with single
    // spaces between the kept names. Names are compared whole, so hiding one does not drop longer
    // names that contain it.
    if (hiddenGlExtensions.empty()) return;
    std::istringstream names(*extensions);
    std::string kept;
    for (std::string name; names >> name;) {
      if (hiddenGlExtensions.count(name) == 0) kept += (kept.empty() ? "" : " ") + name;
    }
    *extensions = kept;
  }

  void LogCall(D3D9Call call, std::initializer_list<uint64_t> args, HRESULT result) override {
    // The arguments are copied into a vector because the initializer list's storage does not
    // outlive the call.
    if (logEnabled) log.push_back({call, std::vector<uint64_t>(args), result});
  }

  void CheckGlError(const char* where) override {
    if (!glErrorCheck) return;
    // Each flag is cleared as it is read; a lost context would raise GL_CONTEXT_LOST for ever.
    for (int read = 0; read < 16; ++read) {
      const GLenum error = glGetError();
      if (error == GL_NO_ERROR) return;
      const char* name = ErrorName(error);
      // Declared inside the loop, so name may point into it only until the message is built below.
      char text[64];
      if (name == nullptr) {
        std::snprintf(text, sizeof(text), "0x%04X", error);
        name = text;
      }
      glErrors.push_back(std::string(where) + ": " + name);
    }
  }

  // Installs the seams while any of them differs from the shipping path, and takes them out after.
  void Rearm() {
    // Compares each setting with its default. Recorded calls and collected errors are results
    // rather than settings, so they don't keep the seams installed.
    const bool armed = !calls.empty() || !renderStates.empty() || !devices.empty() || validatePasses != 1 ||
                       glMajor != 0 || !hiddenGlExtensions.empty() || offscreenBackBuffer || fillDiscarded ||
                       logEnabled || glErrorCheck;
    d3d9hooks::installed = armed ? this : nullptr;
  }

  std::map<D3D9Call, Countdown> calls;
  std::map<D3DRENDERSTATETYPE, Countdown> renderStates;
  std::map<std::pair<D3DDEVTYPE, DWORD>, HRESULT> devices;
  // 1 is the unarmed value, which Rearm compares against.
  DWORD validatePasses = 1;
  int glMajor = 0;  // 0: the driver's own version
  int glMinor = 0;
  std::set<std::string> hiddenGlExtensions;
  bool offscreenBackBuffer = false;
  bool fillDiscarded = false;
  bool logEnabled = false;
  std::vector<d3d9test::CallRecord> log;
  bool glErrorCheck = false;
  std::vector<std::string> glErrors;
};

TestSeams& TheSeams() {
  static TestSeams* seams = new TestSeams;  // outlives every static object that may still hold a device
  return *seams;
}

// Runs a change to the seams and installs or removes them as it leaves them.
template <class Change>
void Arm(Change change) {
  TestSeams& seams = TheSeams();
  change(seams);
  seams.Rearm();
}

}  // namespace

namespace d3d9test {

bool SeamsArmed() { return d3d9hooks::installed != nullptr; }

// A second call for the same entry point replaces its countdown, progress included, so skip counts
// from now.
void FailCall(Call call, HRESULT result, unsigned skip, unsigned times) {
  Arm([&](TestSeams& seams) { seams.calls[call] = MakeCountdown(result, skip, times); });
}

void FailRenderState(D3DRENDERSTATETYPE state, HRESULT result, unsigned skip, unsigned times) {
  Arm([&](TestSeams& seams) { seams.renderStates[state] = MakeCountdown(result, skip, times); });
}

void FailCreateDevice(D3DDEVTYPE type, DWORD behaviorFlags, HRESULT result) {
  Arm([&](TestSeams& seams) { seams.devices[{type, behaviorFlags}] = result; });
}

void SetValidatePasses(DWORD passes) {
  Arm([&](TestSeams& seams) { seams.validatePasses = passes; });
}

void ForceOffscreenBackBuffer(bool force) {
  Arm([&](TestSeams& seams) { seams.offscreenBackBuffer = force; });
}

void FillDiscardedBuffers(bool fill) {
  Arm([&](TestSeams& seams) { seams.fillDiscarded = fill; });
}

// A major of 0 lifts the limit, whatever minor is.
void LimitGlVersion(int major, int minor) {
  Arm([&](TestSeams& seams) {
    seams.glMajor = major;
    seams.glMinor = minor;
  });
}

void HideGlExtension(const std::string& name) {
  Arm([&](TestSeams& seams) { seams.hiddenGlExtensions.insert(name); });
}

// The OpenGL error check keeps its setting and its collected errors, so with it on the seams stay
// installed after a reset.
void ResetTestControl() {
  Arm([](TestSeams& seams) {
    seams.glMajor = seams.glMinor = 0;
    seams.hiddenGlExtensions.clear();
    seams.calls.clear();
    seams.renderStates.clear();
    seams.devices.clear();
    seams.validatePasses = 1;
    seams.offscreenBackBuffer = false;
    seams.fillDiscarded = false;
    seams.logEnabled = false;
    seams.log.clear();
  });
}

// Turning the log off keeps the records made so far.
void EnableCallLog(bool enable) {
  Arm([&](TestSeams& seams) { seams.logEnabled = enable; });
}

// Returns the live log, not a copy: later calls append to it, which can invalidate iterators and
// references to its records.
const std::vector<CallRecord>& GetCallLog() { return TheSeams().log; }

// Needs no Arm, since the log's contents have no part in whether the seams are installed.
void ClearCallLog() { TheSeams().log.clear(); }

void EnableGlErrorCheck(bool enable) {
  Arm([&](TestSeams& seams) { seams.glErrorCheck = enable; });
}

std::vector<std::string> TakeGlErrors() {
  std::vector<std::string> errors;
  // The swap hands over the collected errors and leaves the list empty, so each error is reported
  // once.
  errors.swap(TheSeams().glErrors);
  return errors;
}

}  // namespace d3d9test
