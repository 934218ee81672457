// The graphics manager's destructor: reports and force-releases what is still
// alive, releases the device and the Direct3D object, detaches from the core.
#include "core/ICore.h"
#include "core/IGeometry.h"
#include "core/LogScope.h"
#include "graphics/TSGraphics.h"

namespace {
constexpr char kLogSource[] = "tsgraphics";

// Releases every element from the newest index down until each is gone; an
// element leaves its list when its count reaches 0.
template <typename T, typename GetObject>
void ReleaseAll(List<T>& list, GetObject object) {
  for (unsigned i = list.GetCount(); i-- > 0;) {
    while (i < list.GetCount() && object(list.Get(i))->Release() > 0) {
    }
  }
}

// Geometries are released the same way, but an object registered twice takes
// only one entry with it when it goes: its other entries are cleared, so they
// are reported as left behind instead of being released again in freed memory.
void ReleaseGeometries(List<IGeometry*>& geometries) {
  for (unsigned i = geometries.GetCount(); i-- > 0;) {
    while (i < geometries.GetCount()) {
      IGeometry* geometry = *geometries.Get(i);
      if (geometry == nullptr) break;
      if (geometry->Release() > 0) continue;
      for (unsigned j = 0; j < geometries.GetCount(); ++j) {
        if (*geometries.Get(j) == geometry) *geometries.Get(j) = nullptr;
      }
      break;
    }
  }
}

template <typename T>
bool ReportLeaks(LogScope& scope, List<T>& list, const char* what, const char* source, unsigned line) {
  if (list.GetCount() == 0) return false;
  String message;
  message.AppendNumber(list.GetCount()).Append(what);
  scope.Log(LogType::Warning, message, source, line);
  return true;
}
}  // namespace

TSGraphics::~TSGraphics() {
  LogScope scope(this, "Destructor()");
  const unsigned liveGeometries = geometries.GetCount();
  if (liveGeometries > 0) {
    ReportLeaks(scope, geometries, " geometrie(s) still alive (or dead but not removed => Access Violation) !", TS_AT);
    ReleaseGeometries(geometries);
    ReportLeaks(scope, geometries, " geometrie(s) don't call RemoveGeometry() in their destructor !", TS_AT);
  }
  if (inFrame && device) device->EndScene();
  delete[] positionScratch;
  positionScratch = nullptr;
  positionScratchCapacity = 0;
  if (shadowVolumeVB) {
    shadowVolumeVB->Release();
    shadowVolumeVB = nullptr;
  }
  if (device) {
    for (DWORD stage = 0; stage < caps.MaxSimultaneousTextures; ++stage) device->SetTexture(stage, nullptr);
    for (DWORD stream = 0; stream < caps.MaxStreams; ++stream) device->SetStreamSource(stream, nullptr, 0, 0);
    device->SetIndices(nullptr);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
  }
  if (ReportLeaks(scope, vertexBuffers, " VB(s) not released !", TS_AT)) {
    ReleaseAll(vertexBuffers, [](VB* vb) { return vb; });
  }
  if (ReportLeaks(scope, indexBuffers, " IB(s) not released !", TS_AT)) {
    ReleaseAll(indexBuffers, [](IB* ib) { return ib; });
  }
  if (ReportLeaks(scope, textures, " Texture(s) not released !", TS_AT)) {
    ReleaseAll(textures, [](Texture* texture) { return texture; });
  }

  ULONG deviceCount = 0;
  if (device) {
    deviceCount = device->Release();
    if (deviceCount != 0) {
      String message("d3dDevice9 Interface (count==");
      message.AppendNumber(unsigned(deviceCount)).Append(") !");
      scope.Log(LogType::Warning, message, TS_AT);
      while (device->Release() != 0) {
      }
    }
    device = nullptr;
  }
  ULONG d3dCount = 0;
  if (d3d) {
    d3dCount = d3d->Release();
    if (d3dCount != 0) {
      String message("D3D9 Interface (count==");
      message.AppendNumber(unsigned(d3dCount)).Append(") !");
      scope.Log(LogType::Warning, message, TS_AT);
      while (d3d->Release() != 0) {
      }
    }
    d3d = nullptr;
  }
  if (liveGeometries == 0 && vertexBuffers.GetCount() == 0 && indexBuffers.GetCount() == 0 &&
      textures.GetCount() == 0 && deviceCount == 0 && d3dCount == 0) {
    scope.Log(LogType::Info, "Graphics Engine correctly shutdown", TS_AT);
  }
  if (core) {
    core->DetachManager(this);
    core->Release();
    core = nullptr;
  }
}
