// Fault injection and the call log. Process-wide: the layer runs on one thread.
#include "platform/d3d9/D3D9Hooks.h"

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace {

// One armed fault. With skip = 2 and times = 1, the first two calls to Take return S_OK, the third
// returns the result and disarms the countdown, and later ones return S_OK again.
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
    // The times > 0 test comes first so that 0 is never decremented: the unsigned value would
    // wrap, and "forever" would become a very long count. The call that brings times to zero still
    // returns the failure.
    if (times > 0 && --times == 0) active = false;
    return result;
  }
};

struct Hooks {
  std::map<d3d9test::Call, Countdown> calls;
  std::map<D3DRENDERSTATETYPE, Countdown> renderStates;
  // Plain results without a countdown: an armed pair fails on each attempt until ResetTestControl.
  std::map<std::pair<D3DDEVTYPE, DWORD>, HRESULT> devices;
  DWORD validatePasses = 1;
  int glMajor = 0;  // 0: the driver's own version
  int glMinor = 0;
  std::set<std::string> hiddenGlExtensions;
  bool offscreenBackBuffer = false;
  bool fillDiscarded = false;
  bool logEnabled = false;
  std::vector<d3d9test::CallRecord> log;
};

Hooks& TheHooks() {
  static Hooks* hooks = new Hooks;  // outlives every static object that may still hold a device
  return *hooks;
}

Countdown MakeCountdown(HRESULT result, unsigned skip, unsigned times) {
  Countdown countdown;
  countdown.result = result;
  countdown.skip = skip;
  countdown.times = times;
  countdown.active = true;
  return countdown;
}

}  // namespace

namespace d3d9hooks {

// Uses find rather than operator[], so asking about a call that was never armed adds no entry.
// Take runs on the stored countdown itself, which is how the counts carry over from one call to
// the next.
HRESULT TakeFault(d3d9test::Call call) {
  auto found = TheHooks().calls.find(call);
  return found == TheHooks().calls.end() ? S_OK : found->second.Take();
}

HRESULT TakeRenderStateFault(D3DRENDERSTATETYPE state) {
  auto found = TheHooks().renderStates.find(state);
  return found == TheHooks().renderStates.end() ? S_OK : found->second.Take();
}

HRESULT CreateDeviceFault(D3DDEVTYPE type, DWORD behaviorFlags) {
  auto found = TheHooks().devices.find({type, behaviorFlags});
  return found == TheHooks().devices.end() ? S_OK : found->second;
}

DWORD ValidatePasses() { return TheHooks().validatePasses; }
bool OffscreenBackBufferForced() { return TheHooks().offscreenBackBuffer; }
bool DiscardedBuffersFilled() { return TheHooks().fillDiscarded; }

// Can lower the reported version but never raise it. With a limit of 2.1, "3.3.0" becomes "2.1",
// while "1.5" and "2.1.2" stay whole. A string that does not start with two numbers around a dot
// is left alone.
void ApplyGlPretence(std::string* version, std::string* extensions) {
  const Hooks& hooks = TheHooks();
  int major = 0;
  int minor = 0;
  if (hooks.glMajor != 0 && std::sscanf(version->c_str(), "%d.%d", &major, &minor) == 2 &&
      (major > hooks.glMajor || (major == hooks.glMajor && minor > hooks.glMinor))) {
    *version = std::to_string(hooks.glMajor) + "." + std::to_string(hooks.glMinor);
  }
  if (hooks.hiddenGlExtensions.empty()) return;
  std::istringstream names(*extensions);
  std::string kept;
  for (std::string name; names >> name;) {
    // Compares whole names, so hiding one extension does not hide a longer name that starts with
    // it.
    if (hooks.hiddenGlExtensions.count(name) == 0) kept += (kept.empty() ? "" : " ") + name;
  }
  *extensions = kept;
}

void LogCall(d3d9test::Call call, std::initializer_list<uint64_t> args, HRESULT result) {
  if (!TheHooks().logEnabled) return;
  // The arguments are copied into a vector because an initializer_list's array does not outlive
  // the caller's expression.
  TheHooks().log.push_back({call, std::vector<uint64_t>(args), result});
}

}  // namespace d3d9hooks

namespace d3d9test {

// Arming a call again replaces its countdown, including whatever was left of the old counts.
void FailCall(Call call, HRESULT result, unsigned skip, unsigned times) {
  TheHooks().calls[call] = MakeCountdown(result, skip, times);
}

void FailRenderState(D3DRENDERSTATETYPE state, HRESULT result, unsigned skip, unsigned times) {
  TheHooks().renderStates[state] = MakeCountdown(result, skip, times);
}

void FailCreateDevice(D3DDEVTYPE type, DWORD behaviorFlags, HRESULT result) {
  TheHooks().devices[{type, behaviorFlags}] = result;
}

void SetValidatePasses(DWORD passes) { TheHooks().validatePasses = passes; }
void ForceOffscreenBackBuffer(bool force) { TheHooks().offscreenBackBuffer = force; }
void FillDiscardedBuffers(bool fill) { TheHooks().fillDiscarded = fill; }

void LimitGlVersion(int major, int minor) {
  TheHooks().glMajor = major;
  TheHooks().glMinor = minor;
}

void HideGlExtension(const std::string& name) { TheHooks().hiddenGlExtensions.insert(name); }

// The Hooks object lives as long as the process, so this is the one way back to the defaults. A
// field added to Hooks needs a line here too, or its setting leaks into the next test.
void ResetTestControl() {
  Hooks& hooks = TheHooks();
  hooks.glMajor = hooks.glMinor = 0;
  hooks.hiddenGlExtensions.clear();
  hooks.calls.clear();
  hooks.renderStates.clear();
  hooks.devices.clear();
  hooks.validatePasses = 1;
  hooks.offscreenBackBuffer = false;
  hooks.fillDiscarded = false;
  hooks.logEnabled = false;
  hooks.log.clear();
}

void EnableCallLog(bool enable) { TheHooks().logEnabled = enable; }

// Refers to the live log, not a snapshot: later calls append to it and may move its records, and
// ClearCallLog empties it.
const std::vector<CallRecord>& GetCallLog() { return TheHooks().log; }

void ClearCallLog() { TheHooks().log.clear(); }

}  // namespace d3d9test
